#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "engine/entry/engine_main.h"
#include "engine/entry/post_status.h"
#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "engine/upcalls.h"
#include "engine/values/callbacks.h"
#include "engine/values/config_routing.h"
#include "engine/values/form_browser.h"
#include "engine/values/form_updates.h"
#include "engine/values/variable_cache.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/entry.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/popups/popups.h"
#include "guisetup/screens/advanced_page.h"
#include "guisetup/screens/easy_page.h"
#include "guisetup/screens/favorites.h"
#include "guisetup/screens/front_panel.h"
#include "guisetup/screens/search.h"
#include "guisetup/upcalls.h"
#include "platform/graphics/theme.h"
#include "platform/hardware/clock.h"
#include "platform/protocols/image_package.h"
#include "platform/protocols/platform_hooks.h"
#include "platform/protocols/pointer_device.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "platform/uefi/graphics_output.h"
#include "postboot/boot/boot_menu.h"
#include "postboot/handshake/handshake.h"
#include "postboot/post/logo.h"
#include "postboot/upcalls.h"
#include "strings/foyer.h"
#include "widgets/controls/applet_host.h"
#include "widgets/controls/tooltip.h"
#include "widgets/core/application.h"
#include "widgets/core/compositor.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/pointer_dispatcher.h"
#include "widgets/core/ui_scale.h"
#include "widgets/core/view.h"
#include "widgets/media/ui_fonts.h"

namespace foyer {
namespace gui {
namespace {

constexpr Guid ConsoleOutDeviceGuid = "C9A2603A-D5D6-4B64-832B-1A0CB2419669"_guid;
constexpr Guid ColdResetGuid = "8731BF4A-654D-4AF8-B9A2-2115C8070CF9"_guid;
constexpr VariableName kQuickUpdateVariable{u"EnterQikUpdate", "96569704-FCF8-4D11-9972-95C0E1FF65B7"_guid};
constexpr int32_t kLayoutWidth = 1024, kLayoutHeight = 768;
// The black page is taller than the screen, so that no row of the layout shows below it.
constexpr int32_t kBlankPageHeight = 786;
constexpr uint32_t kBlankPageObject = 4352;
constexpr uint32_t kBlack = 0xFF000000;
constexpr StringId kBootMenuTitle = 78, kBootMenuLegend = 82, kEnterSetupText = 83;
constexpr uint16_t kBootMenuNoChoice = 16;

GuiRun* current = nullptr;
GraphicsOutputProtocol* display = nullptr;
PointerDeviceProtocol* pointer = nullptr;
// The board's pointer as the application reads it, for one run.
class SetupPointer final : public CPointerDeviceSource {
 public:
  using CPointerDeviceSource::CPointerDeviceSource;
};
std::optional<SetupPointer> pointerSource;
bool imagePackageOpen = false;
int32_t screenWidth = kLayoutWidth, screenHeight = kLayoutHeight;

GraphicsOutputProtocol* FindConsoleDisplay() {
  for (const Handle handle : LocateHandles<GraphicsOutputProtocol>()) {
    if (HandleProtocol<void>(handle, ConsoleOutDeviceGuid) == nullptr) continue;
    if (auto* found = HandleProtocol<GraphicsOutputProtocol>(handle)) return found;
  }
  return LocateProtocol<GraphicsOutputProtocol>();
}

// A key's way to the screen: from its reading to the end of the first frame that shows what it did, or to the
// moment nothing is left to draw for a key that changed nothing, in the debug log, where the speed figures take it
// from. An animation that the frame starts, a tab's slide, runs on after it and is not counted.
void NoteKeyToPixels() {
  static uint64_t noted = 0;
  const CApplication& application = CApplication::Instance();
  const uint64_t key = application.LastKeyTime();
  const bool drawn = application.LastComposeTime() >= key;
  if (key == 0 || key == noted || (!drawn && application.FramePending())) return;
  noted = key;
  const uint64_t end = drawn ? application.LastComposeTime() : NowMicroseconds();
  DebugPrint(u"key to pixels %ld us", static_cast<int64_t>(end - key));
}

// Pages whose questions a driver's refresh event read again, since the last pass.
std::vector<uint16_t> refreshedPages;

// Forms that drivers changed while setup runs are taken in on every pass, with a popup open or inside a driver's
// callback too; only a configuration call made from inside a notification pass leaves them, since it finds the
// lists half rebuilt. The engine takes them at the application's level only, never inside an event.
void TakeFormUpdates(GuiRun& run) {
  if (HiiNotificationsPending() && !(ConfigCallActive && HiiNotificationPassActive()) &&
      CurrentTpl() == TPL_APPLICATION) {
    ProcessHiiNotifications();
  }
  // The pages of forms that went are destroyed, and the form shown read again, only where no popup and no handler
  // of a row runs: the widget that opened a popup, or called a driver, is still on the way back.
  if (PopupDialog::AnyOpen() || CallbackActive || ConfigCallActive) return;
  if (HasRetiredFormPages()) DestroyRetiredFormPages();
  const std::vector<uint16_t> pages = std::exchange(refreshedPages, {});
  if (run.currentFormPage != nullptr &&
      std::find(pages.begin(), pages.end(), run.currentFormPageNumber) != pages.end()) {
    NodeTreeSyncValues(run.currentFormPage);
    NodeTreeRefresh(run.currentFormPage);
  }
}

// The extra steps of the setup's pass of the loop.
void SetupPass() {
  NoteKeyToPixels();
  if (current == nullptr) return;
  GuiRun& run = *current;
  if (run.advancedRefreshRequest) {
    run.advancedRefreshRequest = false;
    GuiShowPage(run.advancedPage, std::exchange(run.advancedRefreshFocus, nullptr));
  }
  TakeFormUpdates(run);
  if (CApplication::Instance().QuitFlag()) CApplication::Instance().SetModalDone();
}

std::unique_ptr<GuiNode> BuildBlankPage() {
  auto node = NewRootNode(NewCustomItem(0));
  node->kind = kPageNode;
  node->objectId = kBlankPageObject;
  node->dirty = kDirtyValue;
  static constexpr GuiPropertyRecord kBlankTable[] = {
      Prop(kBlankPageObject, kPropX, 0),
      Prop(kBlankPageObject, kPropY, 0),
      Prop(kBlankPageObject, kPropWidth, kLayoutWidth),
      Prop(kBlankPageObject, kPropHeight, kBlankPageHeight),
      Prop(kBlankPageObject, kPropBackColor, kBlack),
      Prop(kBlankPageObject, kPropFill, 0),
      Prop(kBlankPageObject, kPropBorder, 0),
      EndOf(kBlankPageObject),
      kEndOfTable,
  };
  ApplyPropertyTable(node.get(), kBlankTable);
  return node;
}

// Everything the run built goes, views first, and nothing is left pointing into it.
void EndRun(GuiRun& run) {
  CApplication& application = CApplication::Instance();
  application.CancelPointerCaptures();
  application.ClearFocusChain();
  application.ResetPointerHover();
  ResetAdvancedPageState();
  ResetEasyPageState();
  ResetSearchState();
  ResetFavoritesPageState();
  ResetFrontPanelState();
  ResetBindingState();
  for (auto it = run.trees.rbegin(); it != run.trees.rend(); ++it) NodeTreeDestroyWidgets(it->get());
  run.trees.clear();
  FocusedView = nullptr;
}

void TearDownScreen() {
  CGuiRoot& root = CGuiRoot::Instance();
  CPointerDispatcher::Instance().ClearHitRoots();
  CCompositor::Instance().Detach();
  if (root.screenView != nullptr) {
    CView* screen = root.screenView;
    root.screenView = nullptr;
    root.tooltipWidget = nullptr;
    root.cursorWidget = nullptr;
    screen->Release();
  }
}

void ClearScreen() {
  if (display == nullptr) return;
  std::vector<BltPixel> black;
  const size_t pixels = static_cast<size_t>(screenWidth) * static_cast<size_t>(screenHeight);
  black.resize(pixels);
  display->Blt(display, black.data(), BltOperation::BufferToVideo, 0, 0, 0, 0, static_cast<size_t>(screenWidth),
               static_cast<size_t>(screenHeight), static_cast<size_t>(screenWidth) * sizeof(BltPixel));
}

// What must not outlive the outermost run: the pointer, another driver's input applet and the fonts.
void GuiShutdown() {
  if (pointer != nullptr) pointer->Release(pointer);
  DisconnectApplet();
  CApplication::Instance().SetPointerSource(nullptr);
  pointerSource.reset();
  pointer = nullptr;
  ReleaseUiFonts();
}

void GuiMainLoop(GuiRun& run) {
  CApplication& application = CApplication::Instance();
  CGuiRoot& root = CGuiRoot::Instance();
  if (!run.nested || root.screenView == nullptr) root.Build(screenWidth, screenHeight);
  BuildFixedPopups(run);
  run.blankPage = run.Keep(BuildBlankPage());
  // A nested run keeps the fonts of the run it is inside.
  if (!run.nested) LoadUiFonts();
  if (!run.nested) LendPopupsToPost();
  if (GetPostStatus() == PostStatus::POST_STATUS_ENTER_SETUP) {
    SetupRequested = false;
    GuiBootOverridePopup();
    SetupRequested = true;
  }
  SetPostStatus(PostStatus::POST_STATUS_GRAPHICAL_SETUP);
  // A flash-update or recovery start opens the update utility in place of setup, behind the same password; the utility
  // belongs to the board tools, which this image may lack.
  const uint32_t bootMode = CurrentBootMode();
  if ((bootMode == kBootOnFlashUpdate || bootMode == kBootInRecoveryMode) && StartFlashUtility != nullptr) {
    // The setup-entered signal, and with it the setup password, as entering setup would give them.
    foyer::SignalSetupEntered();
    StartFlashUtility();
    // The utility opened in place of setup's first page: leaving it, the user comes to that page.
    if (run.basePage == nullptr) EnterGraphicalSetup();
  } else {
    EnterGraphicalSetup();
  }
  if (!run.entryFailed) {
    // A request that an operating system could have written, with runtime access, opens nothing.
    uint32_t quickAttributes = 0;
    if (auto quick = ReadVariableAs<uint8_t>(kQuickUpdateVariable, &quickAttributes);
        quick && *quick == 1 && (quickAttributes & EFI_VARIABLE_RUNTIME_ACCESS) == 0 && StartFlashUtility != nullptr) {
      StartFlashUtility();
    }
    application.SetQuitFlag(false);
    // The first complete frame: everything of the page rendered and on the screen.
    CCompositor::Instance().Flush();
    DebugPrint(u"setup shown");
    // The unit of the speed figures: one whole-screen Blt of this display, of the frame just shown.
    CCompositor& compositor = CCompositor::Instance();
    if (const gfx::Bitmap* frame = compositor.BackBuffer()) {
      const uint64_t start = NowMicroseconds();
      CGopBlitter::Instance().BlitRects(1, &compositor.ScreenRect(), *frame);
      DebugPrint(u"full-screen blt %ld us", static_cast<int64_t>(NowMicroseconds() - start));
    }
    application.SetPassHook(&SetupPass);
    application.Run();
    // The run around a nested one goes on with the same pass.
    if (!run.nested) application.SetPassHook(nullptr);
  }
  application.SetQuitFlag(false);
  if (!run.nested) ReturnPopupsToPost();
}

}  // namespace

GuiNode* GuiRun::Keep(std::unique_ptr<GuiNode> tree) {
  GuiNode* kept = tree.get();
  if (tree != nullptr) trees.push_back(std::move(tree));
  return kept;
}

GuiRun& CurrentRun() {
  static GuiRun outside;  // what a call outside any run sees: nothing built
  return current != nullptr ? *current : outside;
}

bool InsideRun() { return current != nullptr; }
int32_t ScreenWidth() { return screenWidth; }
int32_t ScreenHeight() { return screenHeight; }
bool PointerHoldsRefreshes() {
  return pointerSource.has_value() && pointer != nullptr && pointer->Busy != nullptr && pointer->Busy(pointer) != 0;
}

void SetEnterSetupFlag(bool on) { SetupRequested = on; }

GuiNode* BlankPageNode() { return CurrentRun().blankPage; }

void QuitSetup(bool reset) {
  if (reset) ResetRequiredFlag = true;
  CApplication::Instance().SetQuitFlag(true);
}

void GuiBootOverridePopup() {
  // The booted program may leave another mode; setup's comes back before its screen does.
  const size_t width = display != nullptr ? display->mode->info->width : 0;
  const size_t height = display != nullptr ? display->mode->info->height : 0;
  CGopBlitter::Instance().SaveScreen();
  BuildBootPopupList();
  const auto count = static_cast<uint16_t>(BootPopupEntryCount);
  std::vector<PostMenuItem> items(count + size_t{1});
  for (uint16_t i = 0; i < count; ++i) {
    const String* name = GetPopupEntryName(i);
    if (IsPopupEntryHidden(i, EntryWalk::List, false) || name == nullptr) {
      items[i].text = PostMenuItem::kHiddenText;
    } else {
      items[i].text = NewStringAllLanguages(EngineHiiHandle, *name);
    }
  }
  items[count].text = kEnterSetupText;
  ChosenBootEntry = 0;
  GuiShowPage(BlankPageNode());
  uint16_t selection = kBootMenuNoChoice;
  const Status answer =
      GuiPostMenu(EngineHiiHandle, kBootMenuTitle, kBootMenuLegend, items.data(), count + 1, &selection);
  if (answer == EFI_ABORTED) RunHook(HOOK_BEFORE_BOOT_OPTION);
  if (Succeeded(answer) && selection == count) {
    SetupRequested = true;
  } else if (Succeeded(answer) && selection < count) {
    ChosenBootEntry = selection;
  } else {
    // A cancel boots as the machine would have: the first active, shown option of "BootOrder", or none.
    ChooseDefaultBootEntry();
  }
  if (pointer != nullptr) {
    pointer->Suspend(pointer);
    pointer->Release(pointer);
  }
  RunHook(HOOK_BOOT_POPUP_SELECTED);
  if (pointer != nullptr) {
    pointer->SetMode(pointer, PointerDeviceProtocol::kAbsolute);
    pointer->Resume(pointer);
  }
  if (display != nullptr) SetBestGraphicsMode(width, height);
  CGopBlitter::Instance().RestoreScreen();
}

void GuiOnGraphicsOutputReady() {
  auto* found = LocateProtocol<GraphicsOutputProtocol>();
  if (found == nullptr || !InsideRun()) return;
  display = found;
  CGopBlitter::Instance().Attach(display, static_cast<uint32_t>(screenWidth), static_cast<uint32_t>(screenHeight));
  GuiRun& run = CurrentRun();
  if (run.basePage == nullptr) {
    EnterGraphicalSetup();
    return;
  }
  CGopBlitter::Instance().RestoreScreen();
  GuiSyncAllPages();
  NodeTreeRefresh(run.basePage);
  run.basePage->dirty = kDirtyValue;
  GuiShowPage(run.basePage);
}

Status GuiStart() {
  DebugPrint(u"setup requested");
  // A call nested in a setup that is not one of ours, or made while a run is still loading the engine's data,
  // finds the engine's lists in its caller's hands: no setup can start on them.
  if ((current == nullptr && SetupContextDepth() != 0) || (current != nullptr && current->loading)) {
    return EFI_NOT_READY;
  }
  const bool nested = current != nullptr;
  Event outputWatch;
  if (!nested) {
    display = FindConsoleDisplay();
    if (display == nullptr) return EFI_NOT_FOUND;
    SelectGraphicsMode1024(display);
    screenWidth = static_cast<int32_t>(display->mode->info->width);
    screenHeight = static_cast<int32_t>(display->mode->info->height);
    // Both factors come from this start's mode, whatever an earlier run in another mode left.
    UiScaleX = static_cast<float>(screenWidth) * (1.0f / kLayoutWidth);
    UiScaleY = static_cast<float>(screenHeight) / static_cast<float>(kLayoutHeight);
    CGopBlitter::Instance().Attach(display, static_cast<uint32_t>(screenWidth), static_cast<uint32_t>(screenHeight));
    // The watch lives as long as this call, whichever way it ends.
    auto watch =
        Event::OnProtocol(GraphicsOutputProtocol::kGuid, Efi([](EventHandle, void*) { GuiOnGraphicsOutputReady(); }));
    if (!watch) return watch.status();
    outputWatch = std::move(*watch);
    pointer = LocateProtocol<PointerDeviceProtocol>();
    if (pointer == nullptr) return EFI_NOT_FOUND;
    pointer->SetArea(pointer, 0, 0, screenWidth, screenHeight);
    pointer->SetMode(pointer, PointerDeviceProtocol::kAbsolute);
    pointer->SetQueueMode(pointer, PointerDeviceProtocol::kReportsQueued);
    // The end of an earlier run let the device go: this run takes its reports again.
    pointer->Resume(pointer);
    pointerSource.emplace(pointer, screenWidth, screenHeight);
    CApplication::Instance().SetPointerSource(&*pointerSource);
    if (auto* images = LocateProtocol<ImagePackageProtocol>()) {
      imagePackageOpen = Succeeded(images->OpenImagePackage(&ImagePackageProtocol::kToolkitPackage));
    }
  }

  GuiRun run;
  run.outer = current;
  run.nested = nested;
  run.sendForm = !ShownHandleList().empty();
  GuiNode* outerShown = nested ? current->shownPage : nullptr;
  CView* outerFocus = FocusedView;
  if (nested && outerShown != nullptr && outerShown->View() != nullptr) outerShown->View()->SetVisible(false);
  current = &run;
  GuiMainLoop(run);
  EndRun(run);
  current = run.outer;

  if (nested) {
    // The outer run goes on where it was, with its fonts, pictures and pointer still in service.
    if (current->shownPage != nullptr) {
      GuiShowPage(current->shownPage);
      if (outerFocus != nullptr && current->shownPage->View() != nullptr &&
          current->shownPage->View()->IsAncestorOf(outerFocus)) {
        CApplication::Instance().SetFocusView(outerFocus);
      }
    }
    if (run.setupDataLoaded) ShutdownSetupData();
    return EFI_SUCCESS;
  }

  if (imagePackageOpen) {
    if (auto* images = LocateProtocol<ImagePackageProtocol>())
      images->CloseImagePackage(&ImagePackageProtocol::kToolkitPackage);
    imagePackageOpen = false;
  }
  ClearScreen();
  TearDownScreen();
  GuiShutdown();
  if (run.setupDataLoaded) ShutdownEngine(EFI_SUCCESS);
  if (ResetRequiredFlag && !run.sendForm) {
    RunHook(HOOK_BEFORE_RESET);
    if (LocateProtocol<void>(ColdResetGuid) != nullptr) ResetSystem(ResetType::Cold);
    ResetSystem(ResetType::Warm);
  }
  return EFI_SUCCESS;
}

}  // namespace gui

// What the engine's SendForm and the POST handshake call.
Status GuiStart() { return gui::GuiStart(); }

// A driver's refresh event runs between the loop's steps: the page is drawn again by the next pass.
void OnFormRefreshed(uint16_t page) {
  if (gui::InsideRun()) gui::refreshedPages.push_back(page);
}

}  // namespace foyer
