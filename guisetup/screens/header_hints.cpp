// The help of the page: the help line under the form, the hints that the header's and the bottom row's buttons show
// while the pointer is on them, and those buttons' handlers.

#include <algorithm>
#include <cstring>

#include "engine/strings/strings.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/screens/advanced_internal.h"
#include "guisetup/screens/easy_page.h"
#include "guisetup/screens/favorites.h"
#include "guisetup/screens/header_popups.h"
#include "guisetup/screens/hot_keys.h"
#include "guisetup/screens/screen_kit.h"
#include "platform/services/status_code.h"
#include "strings/foyer/setup.h"
#include "widgets/controls/label.h"
#include "widgets/controls/static_text.h"
#include "widgets/controls/tooltip.h"
#include "widgets/controls/value_button.h"
#include "widgets/core/application.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/ui_scale.h"

namespace foyer::gui {

using namespace advanced;

namespace advanced {

void ShowHelpOf(const ControlRecord* control) {
  GuiRun& run = CurrentRun();
  GuiNode* line = NodeFindByObjectId(run.advancedPage, object::kHelpLine);
  if (line == nullptr || line->widget == nullptr) return;
  String text;
  if (control != nullptr && control->help != kInvalidStringId && control->help != 0) {
    text = HiiText(reinterpret_cast<HiiHandle>(control->handle), control->help);
  }
  auto* shown = static_cast<CStaticText*>(line->widget);
  shown->SetValueType(kValueText);
  shown->SetValue(BoundText(text));
  // A static text keeps its label's last text for an empty value, and the line is as high as the panel: it is
  // emptied here, or a row without help would go on showing the help of the row or the page before it.
  if (text.empty()) shown->Label()->SetText(u"");
}

}  // namespace advanced

namespace {

enum class ButtonEvent : uint8_t { kClick, kPointerIn, kPointerOut };
constexpr int32_t kHintWidth = 296;

ButtonEvent EventOf(const void* value) {
  if (value == nullptr) return ButtonEvent::kClick;
  uint32_t code = 0;
  std::memcpy(&code, value, sizeof(code));
  return code == 0 ? ButtonEvent::kPointerIn : ButtonEvent::kPointerOut;
}

const CView* HeaderButton(uint32_t button) {
  GuiNode* node = NodeFindByObjectId(CurrentRun().advancedPage, button);
  return node != nullptr ? node->View() : nullptr;
}

// Where a header button's hint goes. The box is at least 115 x 25 and grows to its text; it always stays on the
// screen.
enum class HintPlace : uint8_t {
  kBelowWhenRoom,   // 32 below the button's top, and only where the screen has room for it there
  kBelowOrAtRight,  // the same, at the screen's right edge where the box would reach it, and above the button
                    // where the screen ends below it (the bottom row)
  kLeftBelow,       // 300 to the left of the button, 3 under it, 295 wide: a long text by the screen's right edge
};
constexpr int32_t kHintBelow = 32, kHintRoomX = 115, kHintRoomY = 57, kHintAtRight = 125;
constexpr int32_t kHintLeastWidth = 115, kHintLeastHeight = 25;
constexpr int32_t kWideHintLeft = 300, kWideHintGap = 3, kWideHintWidth = 295, kWideHintMostHeight = 200;
// The least room a hint's box keeps from the screen's left and right edges.
constexpr int32_t kHintScreenMargin = 8;

int32_t ScaledX(int32_t value) { return static_cast<int32_t>(static_cast<float>(value) * UiScaleX); }
int32_t ScaledY(int32_t value) { return static_cast<int32_t>(static_cast<float>(value) * UiScaleY); }

void ShowHeaderHint(const CView* button, StringId text, HintPlace place) {
  CToolTip* tip = CGuiRoot::Instance().tooltipWidget;
  if (tip == nullptr || button == nullptr) return;
  const int32_t screenWidth = ScreenWidth(), screenHeight = ScreenHeight();
  int32_t x = button->ScreenX(), y = button->ScreenY() + ScaledY(kHintBelow);
  const bool roomRight = x + ScaledX(kHintRoomX) < screenWidth;
  const bool roomBelow = button->ScreenY() + ScaledY(kHintRoomY) < screenHeight;
  int32_t wrap = ScaledX(kHintWidth);
  switch (place) {
    case HintPlace::kBelowWhenRoom:
      if (!roomRight || !roomBelow) return;
      break;
    case HintPlace::kBelowOrAtRight:
      if (!roomRight) x = screenWidth - ScaledX(kHintAtRight);
      break;
    case HintPlace::kLeftBelow:
      x = button->ScreenX() - ScaledX(kWideHintLeft);
      y = button->ScreenY() + button->GetHeight() + ScaledY(kWideHintGap);
      wrap = ScaledX(kWideHintWidth) - CToolTip::kFrame;
      break;
  }
  CView* box = tip->GetView();
  const String hint = OwnText(text);
  box->SetWidth(wrap + CToolTip::kFrame);
  tip->SetText(hint);
  if (place != HintPlace::kLeftBelow) {
    // As wide as its one line, where that is narrower than the widest hint.
    if (const auto line = static_cast<int32_t>(tip->Label()->MeasureWidth()) + 2; line < wrap) {
      box->SetWidth(line + CToolTip::kFrame);
      tip->SetText(hint);
    }
    box->SetWidth(std::max(box->GetWidth(), ScaledX(kHintLeastWidth)));
    box->SetHeight(std::max(box->GetHeight(), ScaledY(kHintLeastHeight)));
  } else {
    box->SetHeight(std::min(box->GetHeight(), ScaledY(kWideHintMostHeight)));
  }
  if (place == HintPlace::kBelowOrAtRight && !roomBelow)
    y = button->ScreenY() - box->GetHeight() - ScaledY(kWideHintGap);
  // The screen's sides keep a margin; a hint of the bottom row keeps its place under the button.
  const int32_t margin = ScaledX(kHintScreenMargin);
  box->SetX(std::clamp(x, margin, std::max(margin, screenWidth - box->GetWidth() - margin)));
  box->SetY(std::clamp(y, 0, std::max(0, screenHeight - box->GetHeight())));
  box->SetVisible(true);
  box->BringToFront();
}

// The hinted button last clicked: its hint waits until the pointer has left the button and comes back, since
// closing its popup may tell the button again that the pointer is on it.
const CView* hintHeldBack = nullptr;

bool PointerOn(const CView* view) {
  const CApplication& app = CApplication::Instance();
  const int32_t x = app.PointerX() - view->ScreenX(), y = app.PointerY() - view->ScreenY();
  return x >= 0 && y >= 0 && x < view->GetWidth() && y < view->GetHeight();
}

void HoldHintBack(const CView* button) { hintHeldBack = button; }

bool HintHeldBack(const CView* button) { return button != nullptr && button == hintHeldBack && PointerOn(button); }

void LetHintBack(const CView* button) {
  if (button == hintHeldBack && (button == nullptr || !PointerOn(button))) hintHeldBack = nullptr;
}

int64_t HintedButton(const void* value, uint32_t button, StringId hint, HintPlace place, void (*action)()) {
  switch (EventOf(value)) {
    case ButtonEvent::kClick:
      // The popup covers what the hint speaks of; once it has closed, the hint would only hang over the page, so it
      // waits until the pointer has left the button and come back.
      HideButtonHint();
      HoldHintBack(HeaderButton(button));
      action();
      HideButtonHint();
      break;
    case ButtonEvent::kPointerIn:
      if (!HintHeldBack(HeaderButton(button))) ShowHeaderHint(HeaderButton(button), hint, place);
      break;
    case ButtonEvent::kPointerOut:
      LetHintBack(HeaderButton(button));
      HideButtonHint();
      break;
  }
  return 0;
}

}  // namespace

void HideButtonHint() {
  if (CToolTip* tip = CGuiRoot::Instance().tooltipWidget) tip->GetView()->SetVisible(false);
}

// A button's hint, in the tooltip box beside it and inside the screen: below the button when there is room, else
// above it.
void ShowHintBeside(const CView* view, StringId text) {
  CToolTip* tip = CGuiRoot::Instance().tooltipWidget;
  if (tip == nullptr || view == nullptr) return;
  CView* box = tip->GetView();
  // As wide as its one line, up to the widest hint; a longer text wraps.
  const String hint = OwnText(text);
  const auto widest = static_cast<int32_t>(kHintWidth * UiScaleX);
  box->SetWidth(widest + CToolTip::kFrame);
  tip->SetText(hint);
  if (const auto line = static_cast<int32_t>(tip->Label()->MeasureWidth()) + 2; line < widest) {
    box->SetWidth(line + CToolTip::kFrame);
    tip->SetText(hint);
  }
  const auto gap = static_cast<int32_t>(4 * UiScaleY);
  const int32_t margin = ScaledX(kHintScreenMargin);
  const int32_t x = std::clamp(view->ScreenX(), margin, std::max(margin, ScreenWidth() - box->GetWidth() - margin));
  int32_t y = view->ScreenY() + view->GetHeight() + gap;
  if (y + box->GetHeight() > ScreenHeight()) y = std::max(0, view->ScreenY() - box->GetHeight() - gap);
  box->SetX(x);
  box->SetY(y);
  box->SetVisible(true);
  box->BringToFront();
}

int64_t RunHintedButton(const void* value, const CView* button, StringId hint, void (*action)()) {
  switch (EventOf(value)) {
    case ButtonEvent::kClick:
      // The popup covers what the hint speaks of; once it has closed, the hint would only hang over the page, so it
      // waits until the pointer has left the button and come back.
      HideButtonHint();
      HoldHintBack(button);
      action();
      HideButtonHint();
      break;
    case ButtonEvent::kPointerIn:
      if (!HintHeldBack(button)) ShowHintBeside(button, hint);
      break;
    case ButtonEvent::kPointerOut:
      LetHintBack(button);
      HideButtonHint();
      break;
  }
  return 0;
}

int64_t OnHotKeysButton(GuiItem*, const void* value) {
  return HintedButton(value, kHotKeysObject, str::kHotKeysTip, HintPlace::kBelowOrAtRight, &OnHotkeyHelp);
}

int64_t OnShortlistButton(GuiItem*, const void* value) {
  return HintedButton(value, kShortlistObject, str::kShortlistTip, HintPlace::kBelowWhenRoom, &OnHotkeyShortlist);
}

int64_t OnLanguageButton(GuiItem*, const void* value) {
  return HintedButton(value, kLanguageObject, str::kLanguageTip, HintPlace::kBelowWhenRoom,
                      [] { OpenLanguagePopup(HeaderButton(kLanguageObject)); });
}

int64_t OnResizeBarButton(GuiItem*, const void* value) {
  return HintedButton(value, kResizeBarObject, str::kResizeBarTip, HintPlace::kLeftBelow,
                      [] { OpenResizeBarPopup(HeaderButton(kResizeBarObject)); });
}

int64_t OnQikModeButton(GuiItem*, const void*) {
  OnHotkeyModeToggle();
  return 0;
}

int64_t ShowRowHelp(GuiItem* item, const void* value) {
  if (item == nullptr || !item->IsQuestion()) return 0;
  if (value != nullptr) {
    ShowHelpOf(nullptr);
    return 0;
  }
  ShowHelpOf(item->control);
  // The debug log follows the focus by the rows' texts, a status in the value column after five blanks.
  String text = HiiText(reinterpret_cast<HiiHandle>(item->control->handle), item->control->prompt);
  if (item->copy != nullptr && !item->copy->rowStatus.empty()) text += u"     " + item->copy->rowStatus;
  DebugPrint(u"setup row %s", text);
  GuiRun& run = CurrentRun();
  if (run.currentFormPage != nullptr && HasItem(*run.currentFormPage)) {
    // The rows that one question stands for (the form sets of other drivers, boot options) share its keys: which of
    // them it was goes with them.
    uint64_t before = 0;
    bool reached = false;
    ForEachNode(NodeFindActiveSubpage(run.currentFormPage), [&](GuiNode* each) {
      if (reached || !HasItem(*each) || each->item->kind != item_kind::kRowGroup) return;
      if (each->item == item) {
        reached = true;
        return;
      }
      const ControlRecord* control = each->item->control;
      if (control != nullptr && control->sequence == item->control->sequence &&
          control->formSetIndex == item->control->formSetIndex)
        ++before;
    });
    run.currentFormPage->item->rememberedKeys = {item->control->sequence,
                                                 item->control->formSetIndex | before << kRememberedCopyShift};
  }
  return 0;
}

}  // namespace foyer::gui
