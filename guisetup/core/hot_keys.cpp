#include "guisetup/core/hot_keys.h"

#include "guisetup/core/gui_setup.h"
#include "guisetup/screens/hot_keys.h"
#include "platform/uefi/console.h"

namespace foyer::gui {

bool RunHotkeyHandler(const KeyRecord& key) {
  // Esc closes a popup of the run's own trees; every other key goes to the table.
  if (key.character == 0 && key.scanCode == SCAN_ESC && ModalOpen()) {
    EndModal(0);
    return true;
  }
  return RunSetupHotkeys(key);
}

}  // namespace foyer::gui
