#pragma once

// The message box of the graphical setup: a title, a message and Ok, Ok and Cancel, or Yes and No. It stands in for
// the POST protocol's text message box while the graphical setup runs. A type is the POST protocol's button type
// (kOkButton, kOkCancelButtons, kYesNoButtons): its low nibble picks the buttons, the high nibble is the body's
// alignment, which the graphical box does not use.

#include "platform/base/text.h"
#include "platform/protocols/post_messages.h"
#include "platform/uefi/types.h"

namespace foyer::gui {

uint8_t ShowMessageBox(StringView title, StringView message, uint8_t type);
Status ShowMessageBoxTexts(const char16_t* title, const char16_t* message, uint8_t type, uint8_t* answer);
Status ShowMessageBoxIds(StringId title, StringId message, uint8_t type, uint8_t* answer);
// A title of our own strings over a message made at the call.
Status ShowMessageBoxIdText(StringId title, StringView message, uint8_t type, uint8_t* answer);

// The POST protocol's message-box member while the graphical setup runs.
Status EFIAPI GuiPostMessageBox(const char16_t* title, const char16_t* text, uint8_t buttonType, uint8_t* answer);

}  // namespace foyer::gui
