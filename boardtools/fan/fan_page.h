#pragma once

// The fan control page, which F6 opens from the advanced or the easy page: the five fans in a list, the chosen
// fan's curve in an editor, its profile, DC or PWM control and "Fan off", the profile given to all chassis fans at
// once, and the fan tuning of another driver. Every choice reaches the fan at once and the engine's cached fan
// settings, so it is saved or discarded with the rest of the setup.

#include "guisetup/core/gui_node.h"

namespace foyer::tools {

// The setup opens the page through its OpenAiroPage and OnHotkeyAiro upcalls (guisetup/upcalls.h).

// The tree of the page on view, or null; for tests and the easy page.
gui::GuiNode* FanPageRoot();

}  // namespace foyer::tools
