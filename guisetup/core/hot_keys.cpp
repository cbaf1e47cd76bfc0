#include "guisetup/core/hot_keys.h"

#include "engine/values/save.h"
#include "engine/values/variable_cache.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/upcalls.h"
#include "platform/uefi/console.h"

namespace foyer::gui {

bool RunHotkeyHandler(const KeyRecord& key) {
  if (key.character != 0 || (key.shiftState & ~uint32_t{EFI_SHIFT_STATE_VALID}) != 0) return false;
  if (key.scanCode == SCAN_F10) {
    if (SaveChangesWithoutConfirm()) QuitSetup(true);
  } else if (key.scanCode == SCAN_F12) {
    if (&OnHotkeyScreenCapture != nullptr) OnHotkeyScreenCapture();
  } else if (key.scanCode == SCAN_ESC) {
    if (ModalOpen()) {
      EndModal(0);
    } else {
      DiscardChanges(false);
      QuitSetup(false);
    }
  }
  return false;
}

}  // namespace foyer::gui
