#pragma once

// The setup passwords: the variable that holds them, which of them are set, and their encoding, which every
// compare and store goes through.

#include <optional>

#include "platform/protocols/board_settings.h"
#include "platform/services/pool.h"
#include "platform/services/variable.h"

namespace foyer {

inline constexpr size_t kPasswordCharacters = 20;
inline constexpr size_t kPasswordFieldSize = kPasswordCharacters * sizeof(char16_t);
inline constexpr size_t kFirstPasswordOffset = 0;
inline constexpr size_t kSecondPasswordOffset = 40;

enum PasswordInstalled : uint8_t { kFirstPasswordSet = 0x01, kSecondPasswordSet = 0x02 };

// The variable as the current values hold it, else as stored. The caller owns the copy.
Bytes ReadPasswordVariable();
uint8_t GetPasswordInstalledState();

// A typed password in its stored form, a field of `size` bytes that it fills without a terminator when it is
// long enough. An empty text is no password: nothing is encoded. EFI_BUFFER_TOO_SMALL when it does not fit.
class EncodedPassword {
 public:
  EncodedPassword() = default;
  EncodedPassword(EncodedPassword&&) noexcept = default;
  EncodedPassword& operator=(EncodedPassword&&) noexcept = default;
  ~EncodedPassword() { Wipe(MutableBytesAt(field_.data(), field_.size())); }

  bool Empty() const { return field_.empty(); }
  ByteSpan Field() const { return {field_.data(), field_.size()}; }

 private:
  friend Result<EncodedPassword> EncodePassword(StringView text, size_t size);
  Bytes field_;
};
Result<EncodedPassword> EncodePassword(StringView text, size_t size);

// The hook's default: each character XOR the low 16 bits of its position (from 1) times the board's multiplier.
void EncodePasswordDefault(std::span<char16_t> field);

// Whether a typed text is the stored one; the stored field of `characters` characters is compared whole.
// `encode` says whether the stored form is encoded. A text longer than the field never matches.
bool PasswordMatches(ByteSpan stored, StringView typed, size_t characters, bool encode);

}  // namespace foyer
