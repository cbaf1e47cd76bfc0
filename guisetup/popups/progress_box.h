#pragma once

// The progress box of the graphical setup: a title, a message, a bar and "Progress: n%". It serves the POST
// protocol's progress member while the graphical setup runs; each call draws once and returns, so that the caller
// keeps working.

#include "platform/base/text.h"
#include "platform/uefi/types.h"
#include "textui/dialogs/post_dialog_types.h"

namespace foyer::gui {

// "Progress: n%": 99 stands for anything from 99 up, and at 100 or more dots (0 to 3, one more each update) show
// that the work goes on.
String ProgressText(uint8_t percent, uint8_t& dots);

Status ShowProgressBox(ProgressOperation operation, StringView title, StringView message, uint8_t percent, void** box);

// An update that only draws: no key or click is read, so it may come from a timer while other work runs.
Status DrawProgressBoxUpdate(StringView title, StringView message, uint8_t percent, void* box);

}  // namespace foyer::gui
