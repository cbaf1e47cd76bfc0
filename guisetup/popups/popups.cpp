#include "guisetup/popups/popups.h"

#include "guisetup/core/gui_setup.h"

namespace foyer::gui {

void BuildFixedPopups(GuiRun&) {}

void LendPopupsToPost() {}
void ReturnPopupsToPost() {}

Status GuiPostMenu(HiiHandle, StringId, StringId, PostMenuItem*, uint16_t, uint16_t*) { return EFI_UNSUPPORTED; }

}  // namespace foyer::gui
