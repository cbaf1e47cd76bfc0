#pragma once

// The framed password box of the POST screen, which the setup password and the drive unlock prompts share.

#include "platform/base/text.h"
#include "platform/uefi/types.h"

namespace foyer {

inline constexpr uint8_t kPasswordBoxAttribute = 0x1F;
inline constexpr uint8_t kPasswordFieldAttribute = 0x71;

struct CellPosition {
  size_t column = 0;
  size_t row = 0;
};

// Clears the screen to text, draws the box titled " title " (our string `title`; none for kInvalidStringId) with
// room for `width` cells, and gives where the input line starts. The logo is being covered, so the boot logo table
// says so.
CellPosition OpenPasswordBox(StringId title, size_t width);

// One line of our string `text` inside the box; with `wait` it stays until Enter and is then blanked.
void ShowPasswordBoxMessage(size_t width, StringId text, CellPosition at, bool wait);

// A password of at most `maximum` printable characters, echoed as '*'. Enter gives success; Esc gives EFI_ABORTED
// with the text empty. The text is the caller's to wipe.
Status ReadMaskedPassword(String& text, size_t maximum, CellPosition at);

// Overwrites a text's characters before it is let go.
void WipeText(String& text);

}  // namespace foyer
