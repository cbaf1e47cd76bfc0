#pragma once

// What the engine needs of the layers above it. The engine only declares these; the layer named defines each.

#include "platform/base/text.h"
#include "platform/uefi/types.h"

namespace foyer {

// postboot: the modal message box of the POST protocol, which the graphical setup draws while it runs. Gives the
// chosen button, 0 for the first, or kNoAnswer when no box could be shown.
inline constexpr uint8_t kNoAnswer = 0xFF;
uint8_t ShowEngineMessageBox(StringView title, StringView text, uint8_t buttonType);

// Button sets of that box.
inline constexpr uint8_t kOkButton = 1;
inline constexpr uint8_t kYesNoButtons = 3;

// guisetup: runs the whole graphical setup over the engine's parsed forms. Absent until a layer shows setup.
[[gnu::weak]] Status GuiStart();

}  // namespace foyer
