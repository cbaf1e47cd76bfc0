#pragma once

// The BBS menu: a full-screen page, reached from the front panel, that lists every bootable device as a button.
// A button boots its device at once; the exit button and Esc ask "Save & Exit Setup".

namespace foyer::gui {

// Builds the run's BBS menu (GuiRun::popups.bbsMenu) from the boot options as they stand. Devices of hidden or
// nameless options get no button.
void BuildBbsMenuPopup();

// Shows the BBS menu, focused on its first device; nothing happens before it is built.
void ShowBbsMenuPopup();

}  // namespace foyer::gui
