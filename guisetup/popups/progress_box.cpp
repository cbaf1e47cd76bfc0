#include "guisetup/popups/progress_box.h"

#include "engine/strings/strings.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/popups/popup_host.h"
#include "platform/base/format.h"
#include "platform/base/scope.h"
#include "platform/graphics/theme.h"
#include "platform/protocols/pointer_device.h"
#include "platform/services/protocol.h"
#include "strings/foyer/popups.h"
#include "widgets/controls/numeric_bar.h"
#include "widgets/core/application.h"
#include "widgets/core/compositor.h"
#include "widgets/core/ui_scale.h"

namespace foyer::gui {
namespace {

constexpr uint8_t kShownMaximum = 99;
constexpr uint8_t kFull = 100;
constexpr uint8_t kDotStates = 4;

struct ProgressState {
  PopupDialog dialog;
  CNumericBar* bar = nullptr;
  CLabel* text = nullptr;
  uint8_t dots = 0;
  String title, message;
};

ProgressState* progress = nullptr;
// What a caller gets as the box's handle, and gives back.
uint8_t progressHandle = 0;

void Draw(bool readInput) {
  if (!readInput) {
    CApplication::Instance().DrawPass();
    return;
  }
  // One pass of the loop puts the box on the screen; the caller keeps running.
  const ScopedValue single(SinglePassMode, uint8_t{1});
  CApplication::Instance().Run();
}

// The band, with the progress text and the bar under the message; a long message moves them down.
const BandLayout kProgressBand{.top = 229,
                               .height = 350,
                               .title = {225, 254, 600},
                               .titleSize = theme::kHeading,
                               .message = {225, 304, 600},
                               .messageSize = theme::kBody,
                               .lowerTop = 404};
constexpr BandLayout::Box kProgressText{300, 404, 400};
constexpr BandLayout::Box kProgressBar{300, 450, 400, 30};

void BuildProgressPopup(StringView title, StringView message) {
  ProgressState& state = *progress;
  state.title = String(title);
  state.message = String(message);
  PopupDialog& dialog = state.dialog;
  dialog.OpenBand(kProgressBand, title, message, {});
  state.bar = Adopt(new CNumericBar(dialog.Panel()));
  CView* bar = state.bar->GetView();
  bar->SetX(PopupDialog::BandX(kProgressBar.x));
  bar->SetY(dialog.LowerY(kProgressBar.y));
  bar->SetWidth(PopupDialog::BandX(kProgressBar.width));
  bar->SetHeight(static_cast<int32_t>(static_cast<float>(kProgressBar.height) * UiScaleY));
  state.bar->SetValueType(kValueU32);
  state.bar->minimum = 0;
  state.bar->maximum = kFull;
  state.bar->SetState(kStateNormal);
  state.text = Adopt(new CLabel(dialog.Panel()));
  state.text->textSize = static_cast<int32_t>(theme::kBody * UiScaleY);
  state.text->verticalAlign = kLabelStart;
  CView* text = state.text->GetView();
  text->SetX(PopupDialog::BandX(kProgressText.x));
  text->SetY(dialog.LowerY(kProgressText.y));
  text->SetWidth(PopupDialog::BandX(kProgressText.width));
  text->SetAutoHeight(true);
  text->SetColor(theme::kMutedText);
}

}  // namespace

String ProgressText(uint8_t percent, uint8_t& dots) {
  String text = OwnText(str::kProgressText) + Format(u"%d%%", std::min(percent, kShownMaximum));
  if (percent >= kFull) {
    text.append(dots, u'.');
    dots = static_cast<uint8_t>((dots + 1) % kDotStates);
  }
  return text;
}

namespace {

// While the box shows, the pointer's reports are not queued: nothing under the box may be clicked.
constexpr uint32_t kPointerReportsDropped = 0;

void SetPointerQueueMode(uint32_t mode) {
  if (auto* pointer = LocateProtocol<PointerDeviceProtocol>(); pointer != nullptr && pointer->SetQueueMode != nullptr) {
    pointer->SetQueueMode(pointer, mode);
  }
}

Status Show(ProgressOperation operation, StringView title, StringView message, uint8_t percent, void** box,
            bool readInput) {
  switch (operation) {
    case ProgressOperation::kOpen:
      delete progress;
      progress = new ProgressState;
      BuildProgressPopup(title, message);
      if (box != nullptr) *box = &progressHandle;
      if (CView* cursor = CCompositor::Instance().CursorView()) cursor->SetVisible(false);
      SetPointerQueueMode(kPointerReportsDropped);
      break;
    case ProgressOperation::kUpdate:
      if (progress == nullptr || box == nullptr || *box != &progressHandle) return EFI_UNSUPPORTED;
      if (title != StringView(progress->title) || message != StringView(progress->message)) {
        const uint8_t dots = progress->dots;
        BuildProgressPopup(title, message);
        progress->dots = dots;
      }
      break;
    case ProgressOperation::kClose:
      delete progress;
      progress = nullptr;
      SetPointerQueueMode(PointerDeviceProtocol::kReportsQueued);
      if (CView* cursor = CCompositor::Instance().CursorView()) cursor->SetVisible(true);
      ShowBasePageAgain();
      return EFI_SUCCESS;
    default: return EFI_SUCCESS;
  }
  progress->bar->SetValue(BoundInteger(std::min(percent, kFull), sizeof(uint32_t)), kFull);
  progress->text->SetText(ProgressText(percent, progress->dots));
  const ScopedValue engine(EnginePopupActive, true);
  Draw(readInput);
  return EFI_SUCCESS;
}

}  // namespace

Status ShowProgressBox(ProgressOperation operation, StringView title, StringView message, uint8_t percent, void** box) {
  return Show(operation, title, message, percent, box, true);
}

Status DrawProgressBoxUpdate(StringView title, StringView message, uint8_t percent, void* box) {
  return Show(ProgressOperation::kUpdate, title, message, percent, &box, false);
}

}  // namespace foyer::gui
