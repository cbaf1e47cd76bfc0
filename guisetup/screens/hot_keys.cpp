#include "guisetup/screens/hot_keys.h"

#include "engine/strings/strings.h"
#include "guisetup/popups/boot_menu.h"
#include "guisetup/popups/popup_host.h"
#include "guisetup/screens/confirm_dialog.h"
#include "guisetup/screens/easy_page.h"
#include "guisetup/screens/favorites.h"
#include "guisetup/screens/search.h"
#include "guisetup/upcalls.h"
#include "platform/uefi/console.h"
#include "textui/upcalls.h"

namespace foyer::gui {

HotkeyContext GuiHotkeys;

namespace {

HotkeyPage Shown() { return GuiHotkeys.shownPage != nullptr ? GuiHotkeys.shownPage() : HotkeyPage::kOther; }
bool OnSetupPage() { return Shown() == HotkeyPage::kAdvanced || Shown() == HotkeyPage::kEasy; }

void OnHotkeyPreviousValues() {
  if (Shown() == HotkeyPage::kAdvanced) ConfirmLoadPreviousValues();
}

void OnHotkeyLoadDefaults() {
  if (OnSetupPage()) ConfirmLoadDefaults();
}

void OnHotkeyBootMenu() {
  if (Shown() == HotkeyPage::kEasy && GuiHotkeys.bootMenuAllowed != nullptr && GuiHotkeys.bootMenuAllowed()) {
    OpenBootMenuPopup();
  }
}

// The fan page belongs to the board tools, which this image may lack.
void OnFanPage() {
  if (OnSetupPage() && &OnHotkeyAiro != nullptr) OnHotkeyAiro();
}

void OnHotkeySaveAndReset() {
  // On any page the order dragged on the easy page goes into the cache; only the setup pages ask to save.
  CopyBootOrderToCache();
  if (!OnSetupPage()) return;
  if (GuiHotkeys.saveAndReset != nullptr) {
    GuiHotkeys.saveAndReset();
  } else {
    RunConfirmDialog(ConfirmDialogType::kSaveAndReset);
  }
}

void OnHotkeyEscape() {
  if (SearchShown()) {
    CloseSearchPopup();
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
constexpr Hotkey HotkeyTable[] = {
    {SCAN_F3, OnHotkeyShortlist},     {SCAN_F7, OnHotkeyModeToggle},     {SCAN_F8, OnHotkeyBootMenu},
    {SCAN_F9, OnHotkeySearch},        {SCAN_F12, OnScreenCapture},       {SCAN_F6, OnFanPage},
    {SCAN_F10, OnHotkeySaveAndReset}, {SCAN_F2, OnHotkeyPreviousValues}, {SCAN_F5, OnHotkeyLoadDefaults},
    {SCAN_F1, OnHotkeyHelp},          {SCAN_ESC, OnHotkeyEscape},        {SCAN_F11, DoNothing},
};

}  // namespace

void OnHotkeyHelp() {
  if (Shown() == HotkeyPage::kAdvanced) RunConfirmDialog(ConfirmDialogType::kHelp);
}

}  // namespace foyer::gui

namespace foyer {

bool RunHotkeyHandler(const KeyRecord& pressed) {
  // A handler may run a popup whose keys replace the application's last key: the table is matched against the key
  // that was pressed, so that the Esc that closed a popup is not taken for a second hot key.
  const KeyRecord key = pressed;
  if (key.character != 0 || !MatchKeyShiftState(key.shiftState, 0)) return false;
  bool ran = false;
  for (const gui::Hotkey& hotkey : gui::HotkeyTable) {
    if (hotkey.scanCode != key.scanCode) continue;
    hotkey.handler();
    ran = true;
  }
  return ran;
}

}  // namespace foyer
