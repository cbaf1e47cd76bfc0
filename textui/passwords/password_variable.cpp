#include "textui/passwords/password_variable.h"

#include <algorithm>
#include <cstring>

#include "engine/hooks/hooks.h"
#include "engine/values/variable_storage.h"
#include "platform/hardware/access.h"
#include "platform/protocols/board_settings.h"

namespace foyer {
namespace {

// Used when the board does not set one; it is part of the stored form and never changes.
constexpr uint16_t kBuildPasswordMultiplier = 0x9E3B;

bool AllZero(ByteSpan bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t byte) { return byte == 0; });
}

}  // namespace

Bytes ReadPasswordVariable() {
  RefreshVariable(kPasswordVariable);
  Bytes copy;
  if (VariableCount() > kPasswordVariable) copy = CopyCachedVariable(kPasswordVariable);
  if (copy.size() != kPasswordVariableSize) copy = ReadVariableByIndex(kPasswordVariable);
  if (copy.size() != kPasswordVariableSize) {
    if (Result<Bytes> stored = ReadVariableAlloc(kPasswordVariableName)) copy = std::move(*stored);
  }
  return copy;
}

uint8_t GetPasswordInstalledState() {
  Bytes value = ReadPasswordVariable();
  uint8_t state = 0;
  if (value.size() == kPasswordVariableSize) {
    const ByteSpan bytes(value.data(), value.size());
    if (!AllZero(bytes.subspan(kFirstPasswordOffset, kPasswordFieldSize))) state |= kFirstPasswordSet;
    if (!AllZero(bytes.subspan(kSecondPasswordOffset, kPasswordFieldSize))) state |= kSecondPasswordSet;
  }
  Wipe(MutableBytesAt(value.data(), value.size()));
  return state;
}

Result<EncodedPassword> EncodePassword(StringView text, size_t size) {
  EncodedPassword encoded;
  if (text.empty()) return encoded;
  if (text.size() > size / sizeof(char16_t)) return EFI_BUFFER_TOO_SMALL;
  encoded.field_ = TRY(Bytes::Allocate(size));
  auto* characters = reinterpret_cast<char16_t*>(encoded.field_.data());
  std::copy(text.begin(), text.end(), characters);
  RunHook(HOOK_ENCODE_PASSWORD, std::span<char16_t>(characters, size / sizeof(char16_t)));
  return encoded;
}

void EncodePasswordDefault(std::span<char16_t> field) {
  uint16_t multiplier = hw::ReadPcd<uint16_t>(kPasswordMultiplierPcd);
  if (multiplier < kLowestPasswordMultiplier) multiplier = kBuildPasswordMultiplier;
  for (size_t position = 1; position <= field.size(); ++position) {
    field[position - 1] = static_cast<char16_t>(field[position - 1] ^ static_cast<uint16_t>(position * multiplier));
  }
}

bool PasswordMatches(ByteSpan stored, StringView typed, size_t characters, bool encode) {
  const size_t size = characters * sizeof(char16_t);
  if (typed.size() > characters || stored.size() < size) return false;
  Bytes candidate = Bytes::Allocate(size).ValueOr(Bytes());
  if (candidate.size() != size) return false;
  std::memcpy(candidate.data(), typed.data(), typed.size() * sizeof(char16_t));
  if (encode)
    RunHook(HOOK_ENCODE_PASSWORD, std::span<char16_t>(reinterpret_cast<char16_t*>(candidate.data()), characters));
  const bool equal = std::memcmp(candidate.data(), stored.data(), size) == 0;
  Wipe(MutableBytesAt(candidate.data(), candidate.size()));
  return equal;
}

}  // namespace foyer
