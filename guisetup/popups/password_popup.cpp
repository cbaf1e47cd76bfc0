#include "guisetup/popups/password_popup.h"

#include <cstring>

#include "engine/forms/questions.h"
#include "engine/strings/strings.h"
#include "engine/values/callbacks.h"
#include "engine/values/control_values.h"
#include "engine/values/variable_cache.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/popups/popup_host.h"
#include "guisetup/screens/confirm_dialog.h"
#include "platform/graphics/theme.h"
#include "postboot/security/drive_security.h"
#include "strings/foyer/popups.h"
#include "strings/foyer/textconsole.h"
#include "strings/foyer/values.h"
#include "textui/passwords/password_variable.h"
#include "widgets/controls/edit_box.h"
#include "widgets/core/application.h"
#include "widgets/core/ui_scale.h"

namespace foyer::gui {
namespace {

// The password questions of the drive page, which the drive itself checks and keeps.
bool IsDrivePassword(const ControlRecord& question) { return question.variable == kDriveSecurityVariable; }

struct Storage {
  uint32_t variable;
  uint32_t offset;
  uint32_t width;
  size_t characters;
  uint64_t minimum, maximum;
};

Storage StorageOf(const ControlRecord& question) {
  const ByteSpan opcode = OpcodeOf(question);
  Storage storage{question.variable,          GetQuestionStorageOffset(question), GetQuestionStorageWidth(opcode), 0,
                  GetQuestionMinimum(opcode), GetQuestionMaximum(opcode)};
  storage.characters = storage.width / sizeof(char16_t);
  if (storage.maximum == 0 || storage.maximum > storage.characters) storage.maximum = storage.characters;
  return storage;
}

Bytes ReadStored(const Storage& storage) {
  Bytes stored = Bytes::Allocate(storage.width).ValueOr(Bytes());
  if (stored.size() == storage.width) GetVariableValue(storage.variable, storage.offset, storage.width, stored.data());
  return stored;
}

void WipeBytes(Bytes& bytes) { Wipe(MutableBytesAt(bytes.data(), bytes.size())); }

bool LengthAllowed(const Storage& storage, size_t length) {
  return length >= storage.minimum && length <= storage.maximum;
}

// Writes the new value; an interactive question's driver hears of it, and a driver that refuses gets the old value
// back.
bool Store(const ControlRecord& question, const Storage& storage, StringView text) {
  Bytes value = Bytes::Allocate(storage.width).ValueOr(Bytes());
  if (value.size() != storage.width) return false;
  const bool drive = IsDrivePassword(question);
  if (drive) {
    // The drive keeps its password; the page keeps none of it, only the state that the drive reports.
    if (Failed(HddPasswordValueCallback(static_cast<uint16_t>(storage.variable), static_cast<uint16_t>(storage.offset),
                                        text))) {
      return false;
    }
  } else if (!text.empty()) {
    if (IsSetupPasswordControl(question)) {
      auto encoded = EncodePassword(text, storage.width);
      if (!encoded) {
        WipeBytes(value);
        return false;
      }
      std::memcpy(value.data(), encoded->Field().data(), std::min(value.size(), encoded->Field().size()));
    } else {
      std::memcpy(value.data(), text.data(), std::min(value.size(), text.size() * sizeof(char16_t)));
    }
  }
  Bytes old = ReadStored(storage);
  CapturePendingText(&question, text);
  CapturePendingValue(&question);
  const Status written = SetVariableValue(storage.variable, storage.offset, storage.width, value.data());
  bool stored = Succeeded(written);
  if (stored && (question.flags & control_flag::kCallback) != 0) {
    const Status status = InvokeQuestionCallback(question, question.questionId, EngineAction::Changed);
    if (Failed(status) && status != EFI_UNSUPPORTED) {
      SetVariableValueNoHook(storage.variable, storage.offset, storage.width, old.data());
      stored = false;
    }
  }
  WipeBytes(value);
  WipeBytes(old);
  if (drive) RefreshHddSecurityPage();
  return stored;
}

}  // namespace

void TypedPasswords::Wipe() {
  ZeroAndFreeString(current);
  ZeroAndFreeString(fresh);
  ZeroAndFreeString(confirmation);
}

bool IsPasswordSet(const ControlRecord& question) {
  const Storage storage = StorageOf(question);
  if (IsDrivePassword(question))
    return Succeeded(HddPasswordControlCallback(static_cast<uint16_t>(storage.offset), {}, false));
  Bytes stored = ReadStored(storage);
  const bool set = stored.size() >= sizeof(char16_t) && (stored[0] != 0 || stored[1] != 0);
  WipeBytes(stored);
  return set;
}

PasswordResult ValidatePasswordFields(const ControlRecord& question, const TypedPasswords& typed) {
  const Storage storage = StorageOf(question);
  const bool set = IsPasswordSet(question);
  const bool drive = IsDrivePassword(question);
  if (!typed.current.empty()) {
    bool matches = false;
    if (drive) {
      matches = Succeeded(HddPasswordControlCallback(static_cast<uint16_t>(storage.offset), typed.current, true));
    } else {
      Bytes stored = ReadStored(storage);
      matches = PasswordMatches(ByteSpan(stored.data(), stored.size()), typed.current, storage.characters,
                                IsSetupPasswordControl(question));
      WipeBytes(stored);
    }
    if (!matches) return PasswordResult::kWrongCurrent;
    if (!drive && typed.fresh.empty() && typed.confirmation.empty()) return PasswordResult::kAskClear;
  } else if (set) {
    return PasswordResult::kInvalid;
  }
  if (!LengthAllowed(storage, typed.fresh.size()) || !LengthAllowed(storage, typed.confirmation.size()) ||
      typed.fresh != typed.confirmation) {
    return PasswordResult::kInvalid;
  }
  return Store(question, storage, typed.confirmation) ? PasswordResult::kChanged : PasswordResult::kInvalid;
}

Status ClearPassword(const ControlRecord& question) {
  return Store(question, StorageOf(question), {}) ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}

namespace {

constexpr size_t kFields = 3;
// The band, on the 1024 x 768 grid: the title, a column of rows of a label and its field, and "Ok" and "Cancel".
constexpr int32_t kRowsTop = 300;
constexpr int32_t kRowHeight = 50;
constexpr int32_t kLabelX = 200;
constexpr int32_t kFieldX = 544;
constexpr int32_t kFieldWidth = 280;
constexpr int32_t kFieldHeight = 30;
constexpr float kTitleSize = 25;
const BandLayout kPasswordBand{.top = 229,
                               .height = 350,
                               .title = {200, 244, 624},
                               .titleSize = kTitleSize,
                               .message = {200, 244, 624},
                               .messageSize = theme::kBody,
                               .lowerTop = kRowsTop,
                               .buttons = {{500, 526, 100, 36}, {636, 526, 100, 36}}};

class PasswordPopup {
 public:
  explicit PasswordPopup(const ControlRecord& question) : question_(question), storage_(StorageOf(question)) {}
  ~PasswordPopup() { ClearPasswordFields(); }

  std::optional<PasswordResult> Run() {
    BuildPasswordPopup();
    const int32_t answer = dialog_.RunModal();
    return answer == 0 ? OnPasswordPopupOk() : OnPasswordPopupCancel();
  }

 private:
  // The current password's field only while one is set, then the new one and its confirmation.
  void BuildPasswordPopup() {
    const bool set = IsPasswordSet(question_);
    const size_t first = set ? 0 : 1;
    dialog_.OpenBand(kPasswordBand, OwnText(str::kEnterPasswordTitle), {}, {OwnText(str::kOk), OwnText(str::kCancel)});
    const StringId labels[kFields] = {str::kEnterCurrentPassword, str::kCreateNewPassword, str::kConfirmNewPassword};
    const int32_t fieldX = PopupDialog::BandX(kFieldX), fieldWidth = PopupDialog::BandX(kFieldWidth);
    const int32_t fieldHeight = static_cast<int32_t>(kFieldHeight * UiScaleY);
    // A row that is not shown leaves no gap: the rows under it move up, as in a column.
    int32_t rowY = kRowsTop;
    for (size_t i = first; i < kFields; ++i, rowY += kRowHeight) {
      const int32_t y = dialog_.LowerY(rowY);
      CLabel* label = Adopt(new CLabel(dialog_.Panel()));
      label->textSize = static_cast<int32_t>(theme::kDialogText * UiScaleY);
      CView* labelView = label->GetView();
      labelView->SetX(PopupDialog::BandX(kLabelX));
      labelView->SetY(y);
      labelView->SetWidth(fieldX - PopupDialog::BandX(kLabelX + 8));
      labelView->SetHeight(fieldHeight);
      labelView->SetColor(theme::kText);
      label->SetText(OwnText(labels[i]));

      CEditBox* field = Adopt(new CEditBox(dialog_.Panel()));
      CView* view = field->GetView();
      view->SetX(fieldX);
      view->SetY(y);
      view->SetWidth(fieldWidth);
      view->SetHeight(fieldHeight);
      PopupDialog::StyleField(field, theme::kFieldText);
      field->SetValueType(kValuePassword);
      field->SetEditorType(kEditorText);
      field->SetOptions(new TextEditor{{kEditorText}, 0, static_cast<uint16_t>(storage_.maximum)});
      field->SetValue(BoundText(u""));
      field->SetBoundItem(this);
      field->SetChangeCallback(&PasswordPopup::OnField);
      field->SetState(kStateNormal);
      field->reportPasswordOnEnter = i == kFields - 1;
      fields_[i] = field;
      dialog_.AddFocusable(field);
    }
    CApplication::Instance().SetFocusView(fields_[first]->GetView());
  }

  std::optional<PasswordResult> OnPasswordPopupCancel() {
    ClearPasswordFields();
    dialog_.Close();
    return std::nullopt;
  }

  // The typed texts are checked and stored, and wiped whatever came of it.
  std::optional<PasswordResult> OnPasswordPopupOk() {
    TypedPasswords typed;
    const auto take = [&](size_t i, String& out) {
      if (fields_[i] != nullptr && fields_[i]->EditBuffer()) out = *fields_[i]->EditBuffer();
    };
    take(0, typed.current);
    take(1, typed.fresh);
    take(2, typed.confirmation);
    ClearPasswordFields();
    dialog_.Close();
    return ValidatePasswordFields(question_, typed);
  }

  // The fields keep nothing of what was typed: setting a value wipes a password field's buffers.
  void ClearPasswordFields() {
    for (CEditBox*& field : fields_) {
      if (field != nullptr) field->SetValue(BoundText(u""));
      field = nullptr;
    }
  }

  static int64_t OnField(void* item, const ControlEvent& event, const void*) {
    auto& self = *static_cast<PasswordPopup*>(item);
    // Only the last field reports Enter, which answers as "Ok" would.
    if (event.code == kEventActivated) self.dialog_.Answer(0);
    return 0;
  }

  const ControlRecord& question_;
  Storage storage_;
  PopupDialog dialog_;
  CEditBox* fields_[kFields] = {};
};

}  // namespace

std::optional<PasswordResult> RunPasswordPopup(const ControlRecord& question) {
  while (true) {
    PasswordPopup popup(question);
    const std::optional<PasswordResult> result = popup.Run();
    if (!result) {
      ShowBasePageAgain();
      return result;
    }
    switch (*result) {
      case PasswordResult::kChanged: ShowBasePageAgain(); return result;
      case PasswordResult::kAskClear:
        if (RunConfirmDialog(ConfirmDialogType::kClearPassword)) {
          if (Failed(ClearPassword(question))) RunConfirmDialog(ConfirmDialogType::kPasswordError);
          ShowBasePageAgain();
          return result;
        }
        continue;  // Cancel asks for the passwords again
      case PasswordResult::kInvalid:
        if (!RunConfirmDialog(ConfirmDialogType::kPasswordError)) return result;
        continue;
      case PasswordResult::kWrongCurrent:
        if (!RunConfirmDialog(ConfirmDialogType::kPasswordError, OwnText(str::kInvalidCurrentPassword))) {
          return result;
        }
        continue;
    }
  }
}

}  // namespace foyer::gui
