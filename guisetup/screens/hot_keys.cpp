#include "guisetup/screens/hot_keys.h"

#include "engine/strings/strings.h"
#include "guisetup/popups/boot_menu.h"
#include "guisetup/popups/popup_host.h"
#include "guisetup/screens/confirm_dialog.h"
#include "guisetup/screens/search.h"
#include "guisetup/upcalls.h"
#include "platform/uefi/console.h"
#include "textui/upcalls.h"

namespace foyer::gui {

HotkeyContext GuiHotkeys;

namespace {

HotkeyPage Shown() { return GuiHotkeys.shownPage != nullptr ? GuiHotkeys.shownPage() : HotkeyPage::kOther; }
bool OnSetupPage() { return Shown() == HotkeyPage::kAdvanced || Shown() == HotkeyPage::kEasy; }

void OnHelp() {
  if (Shown() == HotkeyPage::kAdvanced) RunConfirmDialog(ConfirmDialogType::kHelp);
}

void OnPreviousValues() {
  if (Shown() == HotkeyPage::kAdvanced) ConfirmLoadPreviousValues();
}

void OnLoadDefaults() {
  if (OnSetupPage()) ConfirmLoadDefaults();
}

void OnModeToggle() {
  if (OnSetupPage() && GuiHotkeys.toggleMode != nullptr) GuiHotkeys.toggleMode();
}

void OnBootMenu() {
  if (Shown() == HotkeyPage::kEasy && GuiHotkeys.bootMenuAllowed != nullptr && GuiHotkeys.bootMenuAllowed()) {
    OpenBootMenuPopup();
  }
}

void OnShortlist() {
  if (Shown() == HotkeyPage::kAdvanced && GuiHotkeys.shortlist != nullptr) GuiHotkeys.shortlist();
}

void OnFanPage() {
  if (OnSetupPage() && GuiHotkeys.fanPage != nullptr) GuiHotkeys.fanPage();
}

void OnSearch() {
  if (OnSetupPage() && GuiHotkeys.search != nullptr) GuiHotkeys.search();
}

void OnSaveAndReset() {
  if (!OnSetupPage()) return;
  if (GuiHotkeys.saveAndReset != nullptr) {
    GuiHotkeys.saveAndReset();
  } else {
    RunConfirmDialog(ConfirmDialogType::kSaveAndReset);
  }
}

void OnEscape() {
  if (SearchShown()) {
    CloseSearch();
  } else if (Shown() == HotkeyPage::kAdvanced) {
    RunConfirmDialog(ConfirmDialogType::kExitPage);
  } else {
    ShowBasePageAgain();
  }
}

void DoNothing() {}

void OnScreenCapture() {
  if (&OnHotkeyScreenCapture != nullptr) OnHotkeyScreenCapture();
}

struct Hotkey {
  uint16_t scanCode;
  void (*handler)();
};

// In table order; a key may match more than one record.
constexpr Hotkey kHotkeys[] = {
    {SCAN_F3, OnShortlist},      {SCAN_F7, OnModeToggle}, {SCAN_F8, OnBootMenu},      {SCAN_F9, OnSearch},
    {SCAN_F12, OnScreenCapture}, {SCAN_F6, OnFanPage},    {SCAN_F10, OnSaveAndReset}, {SCAN_F2, OnPreviousValues},
    {SCAN_F5, OnLoadDefaults},   {SCAN_F1, OnHelp},       {SCAN_ESC, OnEscape},       {SCAN_F11, DoNothing},
};

}  // namespace

bool RunSetupHotkeys(const KeyRecord& pressed) {
  // A handler may run a popup whose keys replace the application's last key: the table is matched against the key
  // that was pressed, so that the Esc that closed a popup is not taken for a second hot key.
  const KeyRecord key = pressed;
  if (key.character != 0 || !MatchKeyShiftState(key.shiftState, 0)) return false;
  bool ran = false;
  for (const Hotkey& hotkey : kHotkeys) {
    if (hotkey.scanCode != key.scanCode) continue;
    hotkey.handler();
    ran = true;
  }
  return ran;
}

}  // namespace foyer::gui

namespace foyer {

void RunSetupHotkey(uint16_t scanCode) {
  KeyRecord key{};
  key.scanCode = scanCode;
  gui::RunSetupHotkeys(key);
}

}  // namespace foyer
