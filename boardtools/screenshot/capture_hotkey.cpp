// F12 in the graphical setup: the screen as it stands is kept at once, the user picks a USB drive, and a message
// tells where the picture went or why it did not.

#include "boardtools/screenshot/capture.h"
#include "engine/strings/strings.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/popups/selection_list.h"
#include "guisetup/upcalls.h"
#include "platform/services/system.h"
#include "strings/foyer/boardtools.h"
#include "widgets/core/compositor.h"

namespace foyer {
namespace {

bool captureBusy = false;

void ShowFailure(StringId text) { ShowEngineMessageBox(OwnText(str::kCaptureFailed), OwnText(text), kOkButton); }

// The capture's popup: the prompt and a row per USB drive. The chosen row; none after ESC or "Cancel".
std::optional<size_t> BuildCapturePopup(const std::vector<String>& texts) {
  return gui::RunSelectionPopup(OwnText(str::kCaptureChooseDrive), {}, texts);
}

// A drive chosen: the picture goes to its root, and a message says where or why not.
void OnCaptureTargetSelected(tools::ScreenCaptureSession& session, size_t row) {
  Time time{};
  Runtime().GetTime(&time, nullptr);
  String path;
  switch (session.Save(row, time, &path)) {
    case tools::CaptureOutcome::kSaved:
      ShowEngineMessageBox(OwnText(str::kCaptureSaved), OwnText(str::kCaptureSavedIn) + u" " + path, kOkButton);
      break;
    case tools::CaptureOutcome::kCannotCreate: ShowFailure(str::kCaptureNtfs); break;
    case tools::CaptureOutcome::kOutOfResources: ShowFailure(str::kCaptureOutOfSpace); break;
  }
}

// The shared volume list goes back to how F12 found it, and F12 is taken again.
void ResetScreenCaptureState(tools::ScreenCaptureSession& session) {
  session.End();
  captureBusy = false;
}

// The page on the screen at F12 and its focused item, which the capture's message boxes may have replaced.
struct RememberedPage {
  gui::GuiNode* page = nullptr;
  gui::GuiItem* item = nullptr;
};

RememberedPage RememberShownPage() {
  if (!gui::InsideRun()) return {};
  const gui::GuiRun& run = gui::CurrentRun();
  return {run.shownPage, run.currentItem};
}

// The popup and the message boxes drew over the page without its knowledge: the page as it was comes back whole,
// and the page that was on the screen is shown again. A popup interrupted by F12 still owns the screen then.
void CloseScreenCapturePopup(tools::ScreenCaptureSession& session, const RememberedPage& remembered) {
  if (remembered.page != nullptr && !gui::PopupDialog::AnyOpen() && gui::InsideRun() &&
      gui::CurrentRun().shownPage != remembered.page) {
    gui::GuiShowPage(remembered.page, remembered.item);
  }
  CCompositor& compositor = CCompositor::Instance();
  if (CView* root = compositor.RootView()) compositor.InvalidateView(root);
  compositor.Flush();
  ResetScreenCaptureState(session);
}

}  // namespace

void OnHotkeyScreenCapture() { tools::TakeScreenCapture(); }

void tools::TakeScreenCapture() {
  gfx::Bitmap* screen = CCompositor::Instance().BackBuffer();
  if (captureBusy || screen == nullptr) return;
  captureBusy = true;
  const RememberedPage remembered = RememberShownPage();
  tools::ScreenCaptureSession session;
  const auto start = session.Begin(*screen);
  switch (start) {
    case tools::ScreenCaptureSession::Start::kNoDrive: ShowFailure(str::kCaptureNoDrive); break;
    case tools::ScreenCaptureSession::Start::kOutOfResources: ShowFailure(str::kCaptureOutOfSpace); break;
    case tools::ScreenCaptureSession::Start::kChooseDrive: {
      if (const std::optional<size_t> chosen = BuildCapturePopup(session.DriveTexts()))
        OnCaptureTargetSelected(session, *chosen);
      break;
    }
  }
  CloseScreenCapturePopup(session, remembered);
}

}  // namespace foyer
