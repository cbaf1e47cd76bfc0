#pragma once

// What the popups need of the graphical setup's run: putting the page the user is in back on view when a popup
// closes. The run loop fills these in; without it a popup just leaves the screen.

namespace foyer::gui {

struct PopupHost {
  // Shows the base page again with the focus on the current item.
  void (*showBasePage)() = nullptr;
  // Reads every page's values and conditions again, after a whole-setup change (defaults, discard).
  void (*syncAllPages)() = nullptr;
  // Whether the base page is the easy page, and what it applies before a save (tuning mode, boot order).
  bool (*onEasyPage)() = nullptr;
  void (*beforeSave)() = nullptr;
  // Called with true before a device boots from setup (save the screen, quiet the pointer) and with false after.
  void (*aroundBoot)(bool starting) = nullptr;
  // The password popup asked again for the question it was opened for (after a refused password).
  void (*reopenPasswordPopup)() = nullptr;
  // After a save that went through, before the reset: what the screens keep outside the settings (the front
  // panel's order, the favourites) is written.
  void (*afterSave)() = nullptr;
};

extern PopupHost GuiPopupHost;

// The engine-popup flag: set while a popup answers the engine, the POST protocol or another driver.
extern bool EnginePopupActive;

// Nothing happens while another popup is still open: that one gets the screen back.
void ShowBasePageAgain();

inline void SyncAllPages() {
  if (GuiPopupHost.syncAllPages != nullptr) GuiPopupHost.syncAllPages();
}

// Ends the main loop, and with it the run of the graphical setup; a popup's own loop ends too.
void RequestSetupExit();

}  // namespace foyer::gui
