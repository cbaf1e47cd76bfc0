#include "guisetup/popups/popups.h"

#include "guisetup/core/binding.h"
#include "guisetup/core/entry.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/popups/message_box.h"
#include "guisetup/popups/popup_host.h"
#include "guisetup/popups/progress_box.h"
#include "guisetup/screens/advanced_page.h"
#include "guisetup/screens/bbs_menu.h"
#include "guisetup/screens/change_log.h"
#include "guisetup/screens/front_panel.h"
#include "guisetup/screens/hot_keys.h"
#include "guisetup/screens/item_actions.h"
#include "guisetup/upcalls.h"
#include "platform/protocols/pointer_device.h"
#include "platform/services/protocol.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "postboot/post/logo.h"
#include "postboot/post/post_protocol.h"
#include "widgets/core/application.h"
#include "widgets/core/compositor.h"
#include "widgets/core/focus_manager.h"

namespace foyer::gui {
namespace {

constexpr size_t kBoardItemBootMenuByte = 1;

// The POST protocol's own members, while ours stand in for them.
struct LentMembers {
  PostInterface* post = nullptr;
  decltype(PostInterface::MessageBox) messageBox = nullptr;
  decltype(PostInterface::InitProgressBar) initProgressBar = nullptr;
  decltype(PostInterface::AdvanceProgressBar) advanceProgressBar = nullptr;
  decltype(PostInterface::DisplayMenu) displayMenu = nullptr;
  decltype(PostInterface::DisplayProgress) displayProgress = nullptr;
};
LentMembers lent;

Status EFIAPI PostMenu(HiiHandle hii, StringId title, StringId legend, PostMenuItem* items, uint16_t count,
                       uint16_t* selection) {
  return GuiPostMenu(hii, title, legend, items, count, selection);
}

Status EFIAPI PostProgressBarNothing(size_t, size_t, size_t, size_t, size_t) { return EFI_SUCCESS; }
Status EFIAPI PostAdvanceNothing() { return EFI_SUCCESS; }

Status EFIAPI GuiPostProgressBox(ProgressOperation operation, const char16_t* title, const char16_t* text,
                                 const char16_t*, uint8_t percentage, void** box, PostKeyListEntry*) {
  if (System().conOut == nullptr) return EFI_NOT_READY;
  return ShowProgressBox(operation, title != nullptr ? StringView(title) : StringView(),
                         text != nullptr ? StringView(text) : StringView(), percentage, box);
}

// The page the user is in, with the focus on the item that had it.
void ShowBasePage() {
  if (!InsideRun()) return;
  GuiRun& run = CurrentRun();
  GuiNode* page = run.basePage;
  if (page == nullptr || CApplication::Instance().QuitFlag()) return;
  GuiShowPage(page);
  CApplication& application = CApplication::Instance();
  // A popup had the keyboard: every control of the page takes part again.
  application.ClearFocusChain();
  ForEachNode(page, [](GuiNode* each) {
    if (each->widget != nullptr && each->View() != nullptr && each->View()->GetVisible()) each->widget->RegisterFocus();
  });
  // The control that had the focus before the popup, when the page still holds it; else the current item's.
  CView* before = PopupDialog::FocusBeforePopups();
  CView* target = nullptr;
  ForEachNode(page, [&](GuiNode* each) {
    if (target == nullptr && before != nullptr && each->View() == before && each->widget != nullptr) target = before;
  });
  if (target == nullptr && run.currentItem != nullptr) {
    if (GuiNode* node = NodeFindByItem(run.currentItem, page)) target = node->View();
  }
  if (target == nullptr || !target->GetFocusable()) {
    if (CView* row = RowToFocusAgain(page)) target = row;
  }
  if (target != nullptr && target->GetFocusable() && target->GetVisible()) {
    application.SetFocusView(target);
  } else {
    application.FocusFirst();
  }
}

void SyncPages() {
  if (!InsideRun()) return;
  GuiSyncAllPages();
  if (CurrentRun().basePage != nullptr) NodeTreeRefresh(CurrentRun().basePage);
}

// The mode that setup drew in before a boot from it; the booted program may leave another.
struct {
  size_t width = 0, height = 0;
} ModeBeforeBoot;

void AroundBoot(bool starting) {
  auto* pointer = LocateProtocol<PointerDeviceProtocol>();
  auto* display = LocateProtocol<GraphicsOutputProtocol>();
  if (starting) {
    if (display != nullptr) ModeBeforeBoot = {display->mode->info->width, display->mode->info->height};
    CGopBlitter::Instance().SaveScreen();
    if (pointer != nullptr) {
      pointer->Suspend(pointer);
      pointer->Release(pointer);
    }
    return;
  }
  if (pointer != nullptr) {
    pointer->SetMode(pointer, PointerDeviceProtocol::kAbsolute);
    pointer->Resume(pointer);
  }
  if (display != nullptr && ModeBeforeBoot.width != 0) SetBestGraphicsMode(ModeBeforeBoot.width, ModeBeforeBoot.height);
  CGopBlitter::Instance().RestoreScreen();
}

}  // namespace

void BuildFixedPopups(GuiRun&) {
  BuildFrontPanel();
  BuildBootOrderPanel();
  BuildBbsMenuPopup();
  GuiPopupHost.showBasePage = &ShowBasePage;
  GuiPopupHost.syncAllPages = &SyncPages;
  GuiPopupHost.aroundBoot = &AroundBoot;
  GuiHotkeys.shownPage = [] {
    if (!InsideRun()) return HotkeyPage::kOther;
    const GuiRun& run = CurrentRun();
    if (run.shownPage == nullptr) return HotkeyPage::kOther;
    if (run.shownPage == run.advancedPage) return HotkeyPage::kAdvanced;
    return run.shownPage == run.easyPage ? HotkeyPage::kEasy : HotkeyPage::kOther;
  };
  GuiHotkeys.bootMenuAllowed = [] {
    // Read at every press: the board may change it while setup runs.
    const auto board = ReadVariableAlloc(kBoardItemVariable);
    return board && board->size() >= kBoardItemSize && (*board)[kBoardItemBootMenuByte] != 0;
  };
  GuiHotkeys.saveAndReset = [] { ConfirmSaveAndReset(&SetupEntrySnapshot); };
  SaveAndResetRequest = GuiHotkeys.saveAndReset;
}

void LendPopupsToPost() {
  auto* post = LocateProtocol<PostInterface>();
  if (post == nullptr) return;
  lent = {post,
          post->MessageBox,
          post->InitProgressBar,
          post->AdvanceProgressBar,
          post->DisplayMenu,
          post->DisplayProgress};
  post->MessageBox = &GuiPostMessageBox;
  post->InitProgressBar = &PostProgressBarNothing;
  post->AdvanceProgressBar = &PostAdvanceNothing;
  post->DisplayMenu = &PostMenu;
  post->DisplayProgress = &GuiPostProgressBox;
}

void ReturnPopupsToPost() {
  if (lent.post == nullptr) return;
  lent.post->MessageBox = lent.messageBox;
  lent.post->InitProgressBar = lent.initProgressBar;
  lent.post->AdvanceProgressBar = lent.advanceProgressBar;
  lent.post->DisplayMenu = lent.displayMenu;
  lent.post->DisplayProgress = lent.displayProgress;
  lent = {};
}

}  // namespace foyer::gui
