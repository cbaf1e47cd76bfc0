#include "widgets/controls/edit_box.h"

#include <algorithm>
#include <cstring>

#include "engine/strings/strings.h"
#include "platform/graphics/theme.h"
#include "platform/services/protocol.h"
#include "postboot/post/post_protocol.h"
#include "strings/foyer/controls.h"
#include "strings/foyer/textconsole.h"
#include "widgets/controls/applet_host.h"
#include "widgets/controls/applet_window.h"
#include "widgets/controls/control_support.h"

namespace foyer {

uint64_t EditStateWord = 0;

namespace {

constexpr char16_t kSpace = u' ';
constexpr char16_t kRefusedSpace = 0x2000;

void AskPostMessageBox(void*, StringId title, StringId text) {
  auto* post = LocateProtocol<PostInterface>();
  if (post == nullptr || post->MessageBox == nullptr) return;
  const String titleText = OwnText(title), bodyText = OwnText(text);
  uint8_t answer = 0;
  post->MessageBox(titleText.c_str(), bodyText.c_str(), kOkButton, &answer);
}

template <typename T>
void Load(const EditorRecord* record, int64_t& minimum, int64_t& maximum, uint64_t& step, uint8_t& flags) {
  const auto* numeric = static_cast<const NumericEditor<T>*>(record);
  minimum = static_cast<int64_t>(numeric->minimum);
  maximum = static_cast<int64_t>(numeric->maximum);
  step = static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(numeric->step));
  flags = numeric->displayFlags;
}

int64_t IntegerOf(const BoundValue& value) {
  int64_t number = 0;
  std::memcpy(&number, value.data(), std::min(value.size(), sizeof(number)));
  return number;
}

BoundValue IntegerValue(int64_t number) {
  BoundValue value(sizeof(number));
  std::memcpy(value.data(), &number, sizeof(number));
  return value;
}

}  // namespace

void (*EditBoxRangeNotice)(void* boundItem, StringId title, StringId text) = AskPostMessageBox;

CEditBox::CEditBox(CView* parent) : CControl(parent) {
  view_->SetFill(true);
  view_->SetBorder(true);
  view_->SetShadow(true);
  fillColor = theme::kControlFill;
  borderColor = colors.border.normal;
  label_ = Adopt(new CLabel(contentView));
  label_->textSize = ScaledY(theme::kControlValue);
  label_->horizontalAlign = kLabelStart;
  label_->multiLine = false;
  view_->SetFocusable(true);
}

CEditBox::~CEditBox() { ClearBuffers(); }

bool CEditBox::IsNumber() const {
  return (valueType >= kValueU8 && valueType <= kValueU64) || (valueType >= kValueI8 && valueType <= kValueI64);
}

bool CEditBox::LoneZero() const { return IsNumber() && edit_ && *edit_ == u"0"; }

bool CEditBox::IsUnsigned() const { return valueType >= kValueU8 && valueType <= kValueU64; }

void CEditBox::ClearBuffers() {
  // A password leaves nothing of itself behind in freed memory.
  if (IsPassword()) {
    if (edit_) ZeroAndFreeString(*edit_);
    ZeroAndFreeString(mask_);
    ZeroAndFreeString(currentText_);
  }
  edit_.reset();
  mask_.clear();
}

void CEditBox::ReadLimits() {
  if (options == nullptr) return;
  if (IsText() || IsPassword()) {
    if (options->type != kEditorText) return;
    const auto* text = static_cast<const TextEditor*>(options);
    minimumLength_ = text->minimumLength;
    maximumLength_ = text->maximumLength;
    return;
  }
  if (!IsNumber()) return;
  Limits limits;
  uint8_t flags = 0;
  switch (options->type) {
    case kEditorSigned8: Load<int8_t>(options, limits.minimum, limits.maximum, limits.step, flags); break;
    case kEditorSigned16: Load<int16_t>(options, limits.minimum, limits.maximum, limits.step, flags); break;
    case kEditorSigned32: Load<int32_t>(options, limits.minimum, limits.maximum, limits.step, flags); break;
    case kEditorSigned64: Load<int64_t>(options, limits.minimum, limits.maximum, limits.step, flags); break;
    case kEditorUnsigned8: Load<uint8_t>(options, limits.minimum, limits.maximum, limits.step, flags); break;
    case kEditorUnsigned16: Load<uint16_t>(options, limits.minimum, limits.maximum, limits.step, flags); break;
    case kEditorUnsigned32: Load<uint32_t>(options, limits.minimum, limits.maximum, limits.step, flags); break;
    case kEditorUnsigned64: Load<uint64_t>(options, limits.minimum, limits.maximum, limits.step, flags); break;
    default: return;
  }
  limits_ = limits;
  displayFormat_ = flags;
  if (flags != kDisplaySigned && flags != kDisplayUnsigned && flags != kDisplayHex) return;
  const size_t low = CountValueDigits(limits.minimum, flags, valueType);
  const size_t high = CountValueDigits(limits.maximum, flags, valueType);
  // The longest of the two ends fits, and a negative range still takes a single digit.
  maximumLength_ = static_cast<uint16_t>(std::max(low, high));
  minimumLength_ = !IsUnsigned() && limits.minimum < 0 ? 1 : static_cast<uint16_t>(low);
}

void CEditBox::SetValueType(int32_t type) {
  CControl::SetValueType(type);
  ReadLimits();
}

void CEditBox::SetOptions(EditorRecord* record) {
  CControl::SetOptions(record);
  ReadLimits();
}

void CEditBox::Show() {
  if (edit_ && edit_->size() > maximumLength_) edit_->resize(maximumLength_);
  if (IsPassword()) {
    mask_.assign(edit_ ? edit_->size() : 0, maskCharacter);
    label_->SetText(mask_);
  } else {
    label_->SetText(edit_ ? StringView(*edit_) : StringView(currentText_));
  }
  label_->caretPosition = static_cast<uint16_t>(edit_ ? edit_->size() : 0);
  label_->Redraw();
}

void CEditBox::Restore() {
  if (!edit_) return;
  edit_->assign(currentText_, 0, maximumLength_);  // into the buffer's own room
}

void CEditBox::SetValue(std::optional<BoundValue> newValue) {
  CControl::SetValue(std::move(newValue));
  ClearBuffers();
  editing_ = false;
  if (!value) return;
  if (IsPassword()) ZeroAndFreeString(currentText_);
  currentText_ = FormatBoundValue(*value, valueType, displayFormat_).value_or(String());
  if (IsNumber() && !currentText_.empty() && currentText_.size() < minimumDigits) {
    currentText_.insert(0, minimumDigits - currentText_.size(), u'0');
  }
  if (maximumLength_ != 0) {
    // Room for the longest entry from the start, so that typing never moves a password and leaves a copy behind.
    String buffer;
    buffer.reserve(maximumLength_ + 1u);
    buffer.assign(currentText_, 0, maximumLength_);
    edit_ = std::move(buffer);
  }
  if (IsPassword()) {
    mask_.assign(edit_ ? edit_->size() : 0, maskCharacter);
    label_->SetText(mask_);
  } else {
    label_->SetText(currentText_);
  }
  label_->caretPosition = static_cast<uint16_t>(edit_ ? edit_->size() : 0);
  if (label_->GetView()->GetAutoHeight()) view_->SetHeight(label_->GetView()->GetHeight() + 2 * contentPaddingY);
  FitWidthToLabel(label_->GetView());
}

bool CEditBox::InRange(int64_t number) const {
  if (IsUnsigned()) {
    const auto n = static_cast<uint64_t>(number);
    return n >= static_cast<uint64_t>(limits_.minimum) && n <= static_cast<uint64_t>(limits_.maximum);
  }
  return number >= limits_.minimum && number <= limits_.maximum;
}

std::optional<String> CEditBox::FormatNumber(int64_t number) const {
  return FormatBoundValue(IntegerValue(number), IsUnsigned() ? kValueU64 : kValueI64, displayFormat_);
}

void CEditBox::EnterNumber() {
  BoundValue parsed;
  const ParseResult result = ParseBoundValue(*edit_, valueType, displayFormat_, parsed);
  const size_t length = edit_->size();
  int64_t number = result == ParseResult::kValue ? IntegerOf(parsed) : 0;
  if (result != ParseResult::kValue || length < minimumLength_ || !InRange(number)) {
    editing_ = false;
    void* item = boundItem;
    EditBoxRangeNotice(item, str::kErrorTitle, str::kInvalidInputRange);
    Restore();
    return;
  }
  const uint64_t offset = IsUnsigned() ? static_cast<uint64_t>(number) - static_cast<uint64_t>(limits_.minimum)
                                       : static_cast<uint64_t>(number - limits_.minimum);
  if (limits_.step != 0 && offset % limits_.step != 0) {
    number = static_cast<int64_t>(static_cast<uint64_t>(number) - offset % limits_.step);
    if (const auto text = FormatNumber(number); text && text->size() <= maximumLength_) {
      currentText_ = *text;
      *edit_ = *text;
      Show();
    }
  }
  editing_ = false;
  if (changeCallback != nullptr && view_->GetFocusable()) {
    // The owner may set a new value, or rebuild the page, before this returns: it gets a copy.
    const BoundValue reported = IntegerValue(number);
    Report(kEventActivated, reported.data());
    if (edit_) currentText_ = *edit_;
  }
}

bool CEditBox::Enter(bool fromNavigation) {
  if (!edit_) return false;
  const DispatchScope keepAlive;
  if (IsPassword()) {
    if (!fromNavigation) {
      for (CView* up = view_->GetParent(); up != nullptr; up = up->GetParent()) {
        if (up->GetOwner() != nullptr && up->HandleKey(ActionCode::kDown)) break;
      }
    }
    if (reportPasswordOnEnter && edit_) {
      BoundValue typed = BoundText(*edit_);
      editing_ = false;
      Report(kEventActivated, typed.data());
      Wipe(MutableBytesAt(typed.data(), typed.size()));
    }
  } else if (IsText()) {
    if (edit_->size() < minimumLength_ || edit_->size() > maximumLength_) {
      // A text too short for its question is not taken; the user is told, and the old text comes back.
      if (edit_->size() < minimumLength_) {
        editing_ = false;
        void* item = boundItem;
        EditBoxRangeNotice(item, str::kErrorTitle, str::kTextTooShort);
      }
      Restore();
    } else {
      const BoundValue typed = BoundText(*edit_);
      editing_ = false;
      Report(kEventActivated, typed.data());
    }
  } else {
    EnterNumber();
  }
  DeactivateApplet();
  editing_ = false;
  if (edit_) Show();
  return true;
}

bool CEditBox::Step(bool up) {
  BoundValue parsed;
  if (ParseBoundValue(currentText_, valueType, displayFormat_, parsed) != ParseResult::kValue) return false;
  Report(kEventPartChanged);
  int64_t number = IntegerOf(parsed);
  const uint64_t step = limits_.step;
  if (IsUnsigned()) {
    const auto n = static_cast<uint64_t>(number);
    const auto maximum = static_cast<uint64_t>(limits_.maximum), minimum = static_cast<uint64_t>(limits_.minimum);
    // No step goes past the ends, nor wraps around 64 bits on its way there.
    if (up && n <= maximum && step <= maximum - n) number = static_cast<int64_t>(n + step);
    if (!up && n >= minimum && step <= n - minimum) number = static_cast<int64_t>(n - step);
  } else {
    const auto span = [](int64_t from, int64_t to) { return static_cast<uint64_t>(to) - static_cast<uint64_t>(from); };
    if (up && number <= limits_.maximum && step <= span(number, limits_.maximum)) {
      number = static_cast<int64_t>(static_cast<uint64_t>(number) + step);
    }
    if (!up && number >= limits_.minimum && step <= span(limits_.minimum, number)) {
      number = static_cast<int64_t>(static_cast<uint64_t>(number) - step);
    }
  }
  if (const auto text = FormatNumber(number); text && text->size() <= maximumLength_) {
    currentText_ = *text;
    if (edit_) *edit_ = *text;
    Show();
  }
  if (commitOnLeave) Enter(false);
  return false;
}

bool CEditBox::Type(ActionCode action, char16_t character) {
  if (character == 0) return false;
  if (IsNumber()) {
    const bool formatKnown =
        displayFormat_ == kDisplaySigned || displayFormat_ == kDisplayUnsigned || displayFormat_ == kDisplayHex;
    const bool hexLetter = displayFormat_ == kDisplayHex && HexDigitValue(character) >= 10;
    if (!formatKnown || (!IsDigit(character) && !hexLetter)) return true;  // refused, and nothing changes
    character = ToUpperAscii(character);
  }
  Report(kEventPartChanged);
  if (IsPassword()) {
    // The owner may refuse the key; a refused key changes nothing, like a refused digit.
    char16_t offered = character;
    OfferKey(action, &offered);
    if (offered == 0 || offered == kRefusedSpace) return false;
    character = offered;
  }
  if (!editing_ && commitOnLeave) edit_->clear();  // the first key replaces the old text
  if (LoneZero()) edit_->clear();                  // a number's leading zero gives way to the digit typed
  editing_ = true;
  if (!edit_ || edit_->size() >= maximumLength_) return true;
  edit_->push_back(character);
  Show();
  return true;
}

bool CEditBox::HandleKey(ActionCode action) {
  const DispatchScope keepAlive;
  const bool printable = GetLastScanCode() == 0;
  switch (action) {
    case ActionCode::kLeft:
    case ActionCode::kRight:
    case ActionCode::kUp:
    case ActionCode::kDown:
    case ActionCode::kTab:
      if (editing_) Enter(true);
      return CControl::HandleKey(action);
    case ActionCode::kEnter: return Enter(false);
    case ActionCode::kEscape:
      // Esc while a number is typed gives up the typing, not the page.
      if (!editing_ || !IsNumber()) break;
      editing_ = false;
      Restore();
      Show();
      return true;
    case ActionCode::kPlus:
    case ActionCode::kMinus:
      if (IsPassword()) {
        if (printable && edit_ && edit_->size() < maximumLength_) {
          char16_t offered = GetLastKeyChar();
          OfferKey(action, &offered);
          if (offered != 0 && offered != kRefusedSpace) {
            edit_->push_back(offered);
            Show();
          }
        }
        return true;
      }
      if (IsNumber()) {
        if (!currentText_.empty()) Step(action == ActionCode::kPlus);
        return false;
      }
      if (IsText()) {
        if (!commitOnLeave) {
          if (printable && edit_ && edit_->size() < maximumLength_) Type(ActionCode::kLetter, GetLastKeyChar());
        } else {
          const uint64_t bit = action == ActionCode::kPlus ? kEditStatePlus : kEditStateMinus;
          EditStateWord |= bit;
          Enter(false);
          EditStateWord &= ~bit;
        }
      }
      return false;
    case ActionCode::kBackspace: {
      if (!edit_ || edit_->empty()) return false;
      if (!editing_) Report(kEventPartChanged);
      edit_->pop_back();
      editing_ = true;
      if (IsPassword()) {
        char16_t typed = GetLastKeyChar();
        OfferKey(ActionCode::kBackspace, &typed);
      }
      Show();
      return true;
    }
    case ActionCode::kSpace:
      if (!IsText() || !edit_ || edit_->size() >= maximumLength_) return false;
      editing_ = true;
      edit_->push_back(kSpace);
      Show();
      return true;
    default: break;
  }
  const bool typable = IsNumber() || IsText() || IsPassword();
  if (typable && printable && edit_ && ((!editing_ && commitOnLeave) || edit_->size() < maximumLength_ || LoneZero())) {
    return Type(action, GetLastKeyChar());
  }
  return CControl::HandleKey(action);
}

void CEditBox::OpenApplet() {
  InputAppletMode mode = InputAppletMode::kClosed;
  if (IsText() || IsPassword() || displayFormat_ == kDisplayHex) {
    mode = InputAppletMode::kFullKeyboard;
  } else if (displayFormat_ == kDisplaySigned || displayFormat_ == kDisplayUnsigned) {
    mode = InputAppletMode::kDigits;
  }
  if (Failed(ConnectApplet())) return;
  InputAppletProtocol* applet = ConnectedApplet();
  if (mode != InputAppletMode::kClosed) applet->SetMode(applet, mode);
  if (applet->active == 0) {
    ShowAppletWindow();
    if (CAppletWindow* window = AppletWindow()) window->GetView()->BringToFront();
  }
  AppletOpenedByEditBox = true;
}

void CEditBox::OnClick(int32_t, int32_t, uint32_t, CView*) {
  if (state != kStateNormal) return;
  OpenApplet();
  UpdateStateColors();
}

void CEditBox::OnClickOutside(int32_t, int32_t, uint32_t, CView* hit) {
  if (state != kStateNormal) return;
  const DispatchScope keepAlive;
  CAppletWindow* window = AppletWindow();
  const bool onApplet = window != nullptr && hit != nullptr && window->GetView()->IsAncestorOf(hit);
  if (!onApplet) DeactivateApplet();
  if (commitOnLeave && editing_) {
    Enter(false);
    editing_ = false;
  }
  UpdateStateColors();
}

void CEditBox::OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (state != kStateNormal || hovered != 0) return;
  CControl::OnPointerEnter(x, y, buttons, hit);
  UpdateStateColors();
}

void CEditBox::OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (state != kStateNormal) return;
  CControl::OnPointerLeave(x, y, buttons, hit);
  UpdateStateColors();
}

void CEditBox::SetFocus() {
  CControl::SetFocus();
  label_->caretShown = true;
  label_->Redraw();
  UpdateStateColors();
}

void CEditBox::KillFocus() {
  const DispatchScope keepAlive;
  CControl::KillFocus();
  if (edit_ && edit_->empty() && !currentText_.empty()) {
    Restore();
    Show();
  }
  if (commitOnLeave && editing_) {
    Enter(true);
    editing_ = false;
  }
  label_->caretShown = false;
  label_->Redraw();
  UpdateStateColors();
  DeactivateApplet();
}

void CEditBox::OnContentWidthChanged() {
  if (!label_->GetView()->GetAutoWidth()) label_->GetView()->SetWidth(contentView->GetWidth());
}

void CEditBox::OnContentHeightChanged() {
  if (!label_->GetView()->GetAutoHeight()) label_->GetView()->SetHeight(contentView->GetHeight());
}

void CEditBox::SetProperties(const GuiPropertyList* list) {
  CControl::SetProperties(list);
  bool backgroundGiven = false;
  ForEachProperty(list, [&](const GuiPropertyEntry& entry) {
    switch (entry.id) {
      case kPropTextAlign:
        label_->horizontalAlign = entry.value[0];
        label_->Redraw();
        break;
      case kPropTextX: label_->GetView()->SetX(static_cast<int32_t>(entry.Number())); break;
      case kPropCommitOnLeave: commitOnLeave = true; break;
      case kPropBackColor: backgroundGiven = true; break;
      default: break;
    }
  });
  if (const auto font = FontOf(*this)) label_->SetFont(&*font);
  if (textSize != 0) label_->textSize = static_cast<int32_t>(textSize);
  ForEachProperty(list, [&](const GuiPropertyEntry& entry) {
    if (entry.id == kPropTextColor) label_->GetView()->SetColor(entry.Number());
  });
  if (!backgroundGiven) colors.back.normal = view_->GetBackgroundColor();
}

void CEditBox::SetState(int32_t newState) {
  CControl::SetState(newState);
  if (newState != kStateHidden) UpdateStateColors();
}

void CEditBox::ShowLook(ControlLook look) {
  ApplyColor(label_->GetView(), colors.text.For(look));
  ApplyBackground(view_, colors.back.For(look), true);
}

}  // namespace foyer
