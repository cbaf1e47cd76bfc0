#include "guisetup/popups/boot_menu.h"

#include "engine/strings/strings.h"
#include "guisetup/popups/message_box.h"
#include "guisetup/popups/popup_host.h"
#include "guisetup/popups/selection_list.h"
#include "postboot/boot/boot_menu.h"
#include "postboot/handshake/handshake.h"
#include "strings/foyer/boot.h"
#include "strings/foyer/popups.h"

namespace foyer::gui {
namespace {

void AroundBoot(bool starting) {
  if (GuiPopupHost.aroundBoot != nullptr) GuiPopupHost.aroundBoot(starting);
}

// The rows of the boot popup entries that can be booted: hidden and nameless entries get none.
std::vector<String> BuildBootMenuPopup() {
  // The list alone: reading the values again would throw away what the user has changed.
  ListBootPopupItems();
  std::vector<String> rows;
  for (const BootPopupItem& item : BootPopupItems) rows.push_back(item.name);
  return rows;
}

// The row chosen, or none for a cancel: boots the entry that the row stands for.
void OnBootMenuList(std::optional<size_t> row) {
  if (!row || *row >= BootPopupItems.size()) {
    ShowBasePageAgain();
    return;
  }
  BootNowFromSetup(BootPopupItems[*row].entry);
}

}  // namespace

bool BootingBlocked() { return StayInSetup; }

void OpenBootMenuPopup() {
  const std::vector<String> rows = BuildBootMenuPopup();
  if (rows.empty()) {
    ShowMessageBoxIds(str::kBootMenuPopupTitle, str::kNoBootableDevice, kOkButton, nullptr);
    return;
  }
  OnBootMenuList(RunSelectionPopup(OwnText(str::kBootMenuPopupTitle), {}, rows, 0, nullptr, SelectionLook::kBootMenu));
}

void BootNowFromSetup(uint16_t entry) {
  if (!BootingBlocked()) {
    AroundBoot(true);
    ChosenBootEntry = entry;
    BootPopupEntry(entry);
    AroundBoot(false);
  }
  ShowBasePageAgain();
}

}  // namespace foyer::gui
