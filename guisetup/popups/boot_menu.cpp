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

}  // namespace

bool BootingBlocked() { return StayInSetup; }

void OpenBootMenuPopup() {
  // The list alone: reading the values again would throw away what the user has changed.
  ListBootPopupItems();
  if (BootPopupItems.empty()) {
    ShowMessageBoxIds(str::kBootMenuPopupTitle, str::kNoBootableDevice, kMessageOk, nullptr);
    return;
  }
  std::vector<String> rows;
  for (const BootPopupItem& item : BootPopupItems) rows.push_back(item.name);
  const std::optional<size_t> row = RunSelectionList(OwnText(str::kBootMenuPopupTitle), {}, rows, 0);
  if (!row || *row >= BootPopupItems.size()) {
    ShowBasePageAgain();
    return;
  }
  // The entry that the row stands for: rows skip hidden and nameless entries.
  BootNowFromSetup(BootPopupItems[*row].entry);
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
