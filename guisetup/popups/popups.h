#pragma once

// The popups of the graphical setup that the rest of the layer calls: built once per run, lent to the POST
// protocol while setup runs, and the menu that the boot override list is shown in.

#include "platform/uefi/types.h"
#include "textui/dialogs/post_dialog_types.h"

namespace foyer {
namespace gui {

struct GuiRun;

// Builds the run's fixed popups and panels (GuiRun::popups), each with its widgets and properties.
void BuildFixedPopups(GuiRun& run);

// Puts the graphical menu, message box and progress box in the POST protocol's place while setup runs, and gives
// the protocol its own members back.
void LendPopupsToPost();
void ReturnPopupsToPost();

// Modal text entry into the buffer, titled and prompted by two of our own strings; only "Ok" changes the buffer.
// The engine's edit-box service is the same box, for other drivers' strings.
void ShowTextEntry(StringId title, StringId prompt, char16_t* buffer, size_t maximum);

// The graphical selection menu of the POST protocol. The chosen index goes to `selection`; EFI_UNSUPPORTED for a
// cancel or a menu with nothing to choose, which leaves the selection unchanged.
Status GuiPostMenu(HiiHandle strings, StringId title, StringId legend, PostMenuItem* items, uint16_t count,
                   uint16_t* selection);

}  // namespace gui
}  // namespace foyer
