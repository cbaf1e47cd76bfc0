#include "guisetup/popups/dialog.h"

#include <algorithm>
#include <utility>

#include "guisetup/popups/popup_host.h"
#include "guisetup/upcalls.h"
#include "platform/graphics/theme.h"
#include "platform/uefi/console.h"
#include "textui/upcalls.h"
#include "widgets/controls/control_support.h"
#include "widgets/core/application.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/pointer_dispatcher.h"
#include "widgets/core/ui_scale.h"

namespace foyer::gui {

PopupHost GuiPopupHost;
bool EnginePopupActive = false;

namespace {

constexpr int32_t kAccentBarHeight = 3;
constexpr int32_t kTitleGap = 12;
constexpr int32_t kButtonTextPadding = 32;
// Between the lines of a message.
constexpr float kMessageLineGap = 6.0f;
// The text of the popups' buttons and lists: lit in the accent while focused, greyed while disabled.
constexpr StateColors kLitText{.normal = theme::kText,
                               .focused = theme::kAccent,
                               .disabled = theme::kMutedText,
                               .hovered = theme::kText,
                               .hoveredFocused = theme::kAccent};
// The line around the popups' buttons and fields: the accent while focused, the muted text colour under the pointer
// alone.
constexpr StateColors kBoxLine{.normal = theme::kLine,
                               .focused = theme::kAccent,
                               .disabled = theme::kLine,
                               .hovered = theme::kMutedText,
                               .hoveredFocused = theme::kAccent};

int32_t Sx(int32_t value) { return static_cast<int32_t>(static_cast<float>(value) * UiScaleX); }
int32_t Sy(int32_t value) { return static_cast<int32_t>(static_cast<float>(value) * UiScaleY); }
int32_t TextSize(float size) { return static_cast<int32_t>(size * UiScaleY); }

CLabel* MakeText(CView* parent, int32_t x, int32_t y, int32_t width, float size, gfx::Color colour) {
  CLabel* label = Adopt(new CLabel(parent));
  label->textSize = TextSize(size);
  label->verticalAlign = kLabelStart;
  CView* view = label->GetView();
  view->SetX(x);
  view->SetY(y);
  view->SetWidth(width);
  view->SetAutoHeight(true);
  view->SetColor(colour);
  return label;
}

}  // namespace

const BandLayout& ConfirmBand(size_t buttons) {
  static const BandLayout kTwo{.top = 229,
                               .height = 350,
                               .title = {225, 239, 600},
                               .titleSize = theme::kHeading,
                               .message = {225, 279, 600},
                               .messageSize = theme::kBody,
                               .lowerTop = 534,
                               .buttons = {{520, 534, 130, 35}, {660, 534, 130, 35}}};
  static const BandLayout kOne = [] {
    BandLayout one = kTwo;
    one.buttons = {{480, 534, 130, 35}};
    return one;
  }();
  return buttons == 1 ? kOne : kTwo;
}

void ShowBasePageAgain() {
  if (!PopupDialog::AnyOpen() && GuiPopupHost.showBasePage != nullptr) GuiPopupHost.showBasePage();
}

void RequestSetupExit() {
  CApplication& application = CApplication::Instance();
  application.SetQuitFlag(true);
  application.SetModalDone();
}

PopupDialog::~PopupDialog() { Close(); }

void PopupDialog::StyleButton(CValueButton* button, StringView text, int32_t width, int32_t height) {
  CView* view = button->GetView();
  button->contentPaddingX = button->contentPaddingY = 0;
  button->Label()->textSize = TextSize(theme::kDialogText);
  button->colors = {
      .text = kLitText,
      .back = {.normal = theme::kLine,
               .focused = theme::kFocusFill,
               .disabled = theme::kPanel,
               .hovered = theme::kFocusFill,
               .hoveredFocused = theme::kFocusFill},
      .border = kBoxLine,
      .fill = {},
  };
  button->boxInset = 0;
  button->cornerRadius = 0;
  view->SetBorder(true);
  view->SetWidth(width);
  view->SetHeight(height);
  CView* label = button->Label()->GetView();
  label->SetHAlign(kAlignCenter);
  label->SetVAlign(kAlignCenter);
  button->SetText(text);
  button->SetState(kStateNormal);
}

CLabel* PopupDialog::AddText(int32_t x, int32_t y, int32_t width, float size, gfx::Color colour, StringView text) {
  CLabel* label =
      MakeText(panel_, ContentX() + ScaledX(static_cast<float>(x)), ContentY() + ScaledY(static_cast<float>(y)),
               ScaledX(static_cast<float>(width)), size, colour);
  label->SetText(text);
  return label;
}

void PopupDialog::StyleList(COptionList* list, float textSize) {
  list->borderColor = theme::kLine;
  list->fillColor = theme::kGround;
  list->colors = {
      .text = kLitText,
      .back = {.normal = theme::kGround,
               .focused = theme::kFocusFill,
               .hovered = theme::kLine,
               .hoveredFocused = theme::kFocusFill},
      .border = {.normal = theme::kLine,
                 .focused = theme::kAccent,
                 .disabled = theme::kLine,
                 .hovered = theme::kLine,
                 .hoveredFocused = theme::kAccent},
      .fill = {.normal = theme::kGround,
               .focused = theme::kGround,
               .disabled = theme::kGround,
               .hovered = theme::kGround,
               .hoveredFocused = theme::kGround},
  };
  list->boxInset = 0;
  list->GetView()->SetShadow(false);
  list->textSize = static_cast<uint32_t>(textSize * UiScaleY);
}

void PopupDialog::StyleField(CEditBox* field, float textSize) {
  constexpr int32_t kTextInset = 8;
  CView* view = field->GetView();
  view->SetShadow(false);
  view->SetFill(false);
  view->SetBorder(true);
  field->boxInset = 1;
  field->cornerRadius = 0;
  field->colors = {
      .text = {.normal = theme::kText, .focused = theme::kText, .disabled = theme::kMutedText, .hovered = theme::kText},
      .back = {.normal = theme::kGround,
               .focused = theme::kGround,
               .disabled = theme::kPanel,
               .hovered = theme::kGround},
      .border = kBoxLine,
      .fill = {},
  };
  field->borderColor = theme::kLine;
  field->contentPaddingX = Sx(kTextInset);
  field->ContentView()->SetX(field->contentPaddingX);
  field->Label()->textSize = TextSize(textSize);
  field->Label()->verticalAlign = kLabelCenter;
  field->Label()->GetView()->SetColor(theme::kText);
  field->OnWidthChanged();  // the inner part and its text follow the inset just set
  field->UpdateStateColors();
}

void PopupDialog::Open(StringView title, StringView message, const std::vector<String>& buttons, size_t focus,
                       int32_t contentHeight, int32_t panelWidth) {
  OpenPanel(title, message, buttons, focus, contentHeight, panelWidth, false);
}

void PopupDialog::OpenFullScreen(StringView title, StringView message, const std::vector<String>& buttons,
                                 size_t focus) {
  OpenPanel(title, message, buttons, focus, 0, 0, true);
}

void PopupDialog::OpenRoot(gfx::Color dimColour) {
  Close();
  if (openDialogs_.empty()) SaveFocusChain();
  answer_.reset();
  lowerShift_ = 0;
  const CGuiRoot& gui = CGuiRoot::Instance();
  const int32_t screenWidth = gui.screenWidth, screenHeight = gui.screenHeight;

  root_ = Adopt(new CPopupContainer(gui.PageLayer()));
  CView* rootView = root_->GetView();
  rootView->SetWidth(screenWidth);
  rootView->SetHeight(screenHeight);
  root_->SetBoundItem(this);
  root_->SetChangeCallback(&PopupDialog::OnRoot);
  root_->SetState(kStateNormal);

  // The dimmed page takes the pointer, so that nothing under the popup can be clicked.
  auto* dim = new CView(root_->ContentView());
  dim->SetWidth(screenWidth);
  dim->SetHeight(screenHeight);
  dim->SetBackgroundColor(dimColour);
  dim->SetInteractive(true);

  panel_ = new CView(root_->ContentView());
  panel_->SetInteractive(true);
}

void PopupDialog::MakeButtons(const std::vector<String>& buttons) {
  buttons_.clear();
  slots_.clear();
  slots_.reserve(buttons.size());
  for (size_t i = 0; i < buttons.size(); ++i) {
    auto* button = Adopt(new CValueButton(panel_));
    StyleButton(button, buttons[i], Sx(kButtonMinimumWidth), Sy(kButtonHeight));
    slots_.push_back({this, static_cast<int32_t>(i)});
    button->SetBoundItem(&slots_.back());
    button->SetChangeCallback(&PopupDialog::OnButton);
    buttons_.push_back(button);
  }
}

void PopupDialog::Activate(size_t focus, CView* focusBelow) {
  content_.clear();
  RegisterFocusOrder();
  if (!buttons_.empty())
    CApplication::Instance().SetFocusView(buttons_[std::min(focus, buttons_.size() - 1)]->GetView());
  root_->GetView()->BringToFront();
  // Only the popup answers the pointer while it is open.
  CPointerDispatcher::Instance().PushHitRoot(root_->GetView());
  if (!openDialogs_.empty()) openDialogs_.back()->focusBeforeInner_ = focusBelow;
  openDialogs_.push_back(this);
}

void PopupDialog::OpenPanel(StringView title, StringView message, const std::vector<String>& buttons, size_t focus,
                            int32_t contentHeight, int32_t panelWidth, bool fullScreen) {
  // The keyboard's focus in the dialog below, before this one takes it; FocusedView may name only a container.
  CView* const focusBelow = CPointerDispatcher::Instance().FocusManager().CurrentView();
  OpenRoot(theme::kDim);
  const CGuiRoot& gui = CGuiRoot::Instance();
  const int32_t screenWidth = gui.screenWidth, screenHeight = gui.screenHeight;

  padding_ = Sx(kPadding);
  const int32_t width = fullScreen ? screenWidth : std::min(Sx(panelWidth), screenWidth - 2 * padding_);
  contentWidth_ = width - 2 * padding_;
  panel_->SetWidth(width);
  panel_->SetBackgroundColor(theme::kPanel);
  auto* bar = new CView(panel_);
  bar->SetWidth(width);
  bar->SetHeight(Sy(kAccentBarHeight));
  bar->SetBackgroundColor(theme::kAccent);

  int32_t y = padding_;
  title_ = MakeText(panel_, padding_, y, contentWidth_, theme::kHeading, theme::kText);
  title_->SetText(title);
  y += title_->GetView()->GetHeight() + Sy(kTitleGap);
  message_ = MakeText(panel_, padding_, y, contentWidth_, theme::kDialogText, theme::kText);
  message_->lineSpacingAdd = kMessageLineGap;
  message_->SetText(message);
  if (!message.empty()) y += message_->GetView()->GetHeight() + Sy(kGap);
  contentY_ = y;
  y += contentHeight;
  if (contentHeight > 0) y += Sy(kGap);

  // The buttons stand right-aligned in one row, the first on the left.
  const int32_t buttonHeight = Sy(kButtonHeight);
  if (fullScreen) y = std::max(y, screenHeight - padding_ - buttonHeight);
  MakeButtons(buttons);
  std::vector<int32_t> widths(buttons_.size());
  int32_t total = 0;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    CValueButton* button = buttons_[i];
    const int32_t needed = static_cast<int32_t>(button->Label()->MeasureWidth()) + Sx(kButtonTextPadding);
    if (needed > button->GetView()->GetWidth()) button->GetView()->SetWidth(needed);
    widths[i] = button->GetView()->GetWidth();
    total += widths[i];
  }
  total += Sx(kGap) * static_cast<int32_t>(buttons_.empty() ? 0 : buttons_.size() - 1);
  int32_t x = width - padding_ - total;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->GetView()->SetX(x);
    buttons_[i]->GetView()->SetY(y);
    x += widths[i] + Sx(kGap);
  }
  if (!buttons_.empty()) y += buttonHeight;
  y += padding_;
  panel_->SetHeight(y);
  panel_->SetX((screenWidth - width) / 2);
  panel_->SetY(std::max(0, (screenHeight - y) / 2));
  Activate(focus, focusBelow);
}

int32_t PopupDialog::BandX(int32_t x) { return Sx(x); }

int32_t PopupDialog::LowerY(int32_t y) const { return Sy(y) - bandTop_ + lowerShift_; }

void PopupDialog::OpenBand(const BandLayout& layout, StringView title, StringView message,
                           const std::vector<String>& buttons, size_t focus, int32_t contentHeight) {
  CView* const focusBelow = CPointerDispatcher::Instance().FocusManager().CurrentView();
  OpenRoot(theme::kPopupDim);
  const CGuiRoot& gui = CGuiRoot::Instance();
  const int32_t screenWidth = gui.screenWidth, screenHeight = gui.screenHeight;
  bandTop_ = Sy(layout.top);
  // Positions inside the band: the grid's, less the band's own y, so that each part lands where the grid puts it.
  const auto inBand = [this](int32_t y) { return Sy(y) - bandTop_; };
  panel_->SetWidth(screenWidth);
  panel_->SetBackgroundColor(theme::kPopupBand);
  padding_ = Sx(layout.message.x);
  contentWidth_ = Sx(layout.message.width);

  title_ = MakeText(panel_, Sx(layout.title.x), inBand(layout.title.y), Sx(layout.title.width), layout.titleSize,
                    theme::kPopupTitle);
  title_->SetText(title);
  const int32_t titleBottom = title_->GetView()->GetY() + (title.empty() ? 0 : title_->GetView()->GetHeight());
  // A title of more lines than the grid leaves it pushes the message down.
  const int32_t messageY = std::max(inBand(layout.message.y), title.empty() ? 0 : titleBottom + Sy(kTitleGap) / 2);
  message_ = MakeText(panel_, padding_, messageY, contentWidth_, layout.messageSize, theme::kText);
  message_->lineSpacingAdd = kMessageLineGap;
  message_->SetText(message);
  const int32_t textBottom = message.empty() ? titleBottom : messageY + message_->GetView()->GetHeight();
  const int32_t lowerTop = inBand(layout.lowerTop);
  const int32_t gap = Sy(layout.lowerGap);
  if (contentHeight > 0) {
    contentY_ = textBottom + gap;
    lowerShift_ = std::max(0, contentY_ + contentHeight + gap - lowerTop);
  } else {
    lowerShift_ = layout.stacked ? textBottom + gap - lowerTop : std::max(0, textBottom + gap - lowerTop);
    contentY_ = lowerTop + lowerShift_;
  }

  // The buttons stand where the grid puts them; one whose text needs more room grows, and those after it move on.
  MakeButtons(buttons);
  int32_t pushed = 0;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    CView* view = buttons_[i]->GetView();
    const BandLayout::Box box = i < layout.buttons.size() ? layout.buttons[i] : BandLayout::Box{};
    const int32_t needed = static_cast<int32_t>(buttons_[i]->Label()->MeasureWidth()) + Sx(kButtonTextPadding);
    const int32_t width = std::max(Sx(box.width), needed);
    view->SetWidth(width);
    view->SetHeight(Sy(box.height));
    view->SetX(Sx(box.x) + pushed);
    view->SetY(LowerY(box.y));
    pushed += width - Sx(box.width);
  }
  // The band grows down with its lower part; only where the screen ends does it move up to stay whole.
  const int32_t height = Sy(layout.top + layout.height) - bandTop_ + lowerShift_;
  panel_->SetHeight(height);
  panel_->SetX(0);
  panel_->SetY(std::max(0, std::min(bandTop_, screenHeight - height)));
  Activate(focus, focusBelow);
}

void PopupDialog::SaveFocusChain() {
  CFocusManager& chain = CPointerDispatcher::Instance().FocusManager();
  savedChain_.clear();
  for (CView* view : chain.Views()) savedChain_.emplace_back(view, view->GetEnabled());
  focusBeforePopups_ = chain.CurrentView();
}

void PopupDialog::RestoreFocusChain() {
  // Views of the page may have gone while the popup was open (a page rebuilt after defaults): only those that are
  // still in the tree come back.
  std::vector<CView*> alive;
  const auto collect = [&alive](auto& self, CView* view) -> void {
    alive.push_back(view);
    for (CView* child = view->GetFirstChild(); child != nullptr; child = child->GetNext()) self(self, child);
  };
  if (CView* layer = CGuiRoot::Instance().PageLayer()) collect(collect, layer);
  const auto isAlive = [&alive](const CView* view) {
    return std::find(alive.begin(), alive.end(), view) != alive.end();
  };
  CFocusManager& chain = CPointerDispatcher::Instance().FocusManager();
  chain.Clear();
  for (const auto& [view, enabled] : savedChain_) {
    if (isAlive(view)) chain.AddEntry(view, enabled);
  }
  if (focusBeforePopups_ != nullptr && isAlive(focusBeforePopups_)) {
    CApplication::Instance().SetFocusView(focusBeforePopups_);
  } else {
    focusBeforePopups_ = nullptr;
  }
  savedChain_.clear();
}

void PopupDialog::Reactivate() {
  if (root_ == nullptr) return;
  CView* focus = std::exchange(focusBeforeInner_, nullptr);
  RegisterFocusOrder();
  root_->GetView()->BringToFront();
  // The focus may have been on a part of a control, such as a list's row.
  bool found = false;
  for (CControl* control : content_) found |= focus != nullptr && control->GetView()->IsAncestorOf(focus);
  for (CValueButton* button : buttons_) found |= focus != nullptr && button->GetView()->IsAncestorOf(focus);
  if (found) {
    CApplication::Instance().SetFocusView(focus);
  } else if (!buttons_.empty()) {
    CApplication::Instance().SetFocusView(buttons_.front()->GetView());
  }
}

void PopupDialog::RegisterFocusOrder() {
  CApplication& application = CApplication::Instance();
  application.ClearFocusChain();
  const auto add = [](CControl* control) {
    control->GetView()->SetFocusable(control->GetState() != kStateHidden);
    control->RegisterFocus();
  };
  for (CControl* control : content_) add(control);
  for (CValueButton* button : buttons_) add(button);
}

void PopupDialog::AddFocusable(CControl* control) {
  content_.push_back(control);
  // The keyboard's focus, which stays where it was; FocusedView may name a container of the popup instead.
  CView* focused = CPointerDispatcher::Instance().FocusManager().CurrentView();
  RegisterFocusOrder();
  if (focused != nullptr && root_ != nullptr && root_->GetView()->IsAncestorOf(focused)) {
    CApplication::Instance().SetFocusView(focused);
  }
}

void PopupDialog::Close() {
  if (root_ == nullptr) return;
  CView* view = root_->GetView();
  root_ = nullptr;
  panel_ = nullptr;
  title_ = message_ = nullptr;
  buttons_.clear();
  content_.clear();
  CPointerDispatcher::Instance().PopHitRoot();
  CApplication::Instance().ClearFocusChain();
  if (CView* parent = view->GetParent()) parent->RemoveChild(view);
  if (modal_) CApplication::Instance().SetModalDone();
  std::erase(openDialogs_, this);
  if (!openDialogs_.empty()) {
    openDialogs_.back()->Reactivate();
  } else {
    RestoreFocusChain();
  }
}

void PopupDialog::Answer(int32_t answer) {
  answer_ = answer;
  if (onAnswer && !onAnswer(answer)) {
    answer_.reset();
    return;
  }
  if (modal_) CApplication::Instance().SetModalDone();
}

int32_t PopupDialog::RunModal() {
  answer_.reset();
  modal_ = true;
  while (!answer_ && root_ != nullptr) CApplication::Instance().Run();
  modal_ = false;
  return answer_.value_or(kEscape);
}

int64_t PopupDialog::OnButton(void* item, const ControlEvent& event, const void*) {
  if (event.code != kEventActivated) return 0;
  const Slot slot = *static_cast<Slot*>(item);
  slot.dialog->Answer(slot.index);
  return 0;
}

int64_t PopupDialog::OnRoot(void* item, const ControlEvent& event, const void* value) {
  if (event.code != kEventKeyOffered) return 0;
  auto& dialog = *static_cast<PopupDialog*>(item);
  const ActionCode action = event.OfferedKey();
  bool handled = false;
  if (dialog.onKey) handled = dialog.onKey(action);
  // F12 pictures the screen with the popup on it, which stays open and modal afterwards.
  const KeyRecord& key = CApplication::Instance().LastKey();
  if (!handled && key.character == 0 && key.scanCode == SCAN_F12 && MatchKeyShiftState(key.shiftState, 0) &&
      &OnHotkeyScreenCapture != nullptr) {
    OnHotkeyScreenCapture();
    handled = true;
  }
  if (!handled && action == ActionCode::kEscape) {
    dialog.Answer(kEscape);
    handled = true;
  }
  // The container asks with a byte whether the key was taken.
  if (value != nullptr && handled) *static_cast<uint8_t*>(const_cast<void*>(value)) = 1;
  return 0;
}

}  // namespace foyer::gui
