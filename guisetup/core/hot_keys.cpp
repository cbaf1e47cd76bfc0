#include "guisetup/core/hot_keys.h"

#include "guisetup/screens/hot_keys.h"

namespace foyer::gui {

bool RunHotkeyHandler(const KeyRecord& key) { return RunSetupHotkeys(key); }

}  // namespace foyer::gui
