#include "textui/passwords/password_control.h"

#include <algorithm>

#include "engine/expressions/expression.h"
#include "engine/forms/questions.h"
#include "engine/strings/strings.h"
#include "engine/strings/text_width.h"
#include "engine/values/callbacks.h"
#include "engine/values/variable_cache.h"
#include "platform/services/protocol.h"
#include "platform/services/system.h"
#include "strings/foyer/textconsole.h"
#include "textui/dialogs/edit_popup.h"
#include "textui/dialogs/message_box.h"
#include "textui/objects/action_source.h"
#include "textui/objects/colors.h"
#include "textui/objects/statement.h"
#include "textui/passwords/password_variable.h"

namespace foyer {
namespace {

constexpr uint8_t kGreyForeground = 0x08;
constexpr uint32_t kFirmwareWithUnavailableAnswer = 0x20032;
constexpr Status kNotAvailableYet = static_cast<Status>(0xA000000000000002);
constexpr Guid kPasswordAbandonedGroup = "5B5D1D38-1FA9-433B-97D6-F82677AB3FE4"_guid;

bool IsSetupPasswordControl(const Control& control) { return control.record.variable == kPasswordVariable; }
bool IsInteractive(const Control& control) { return (control.record.flags & control_flag::kCallback) != 0; }

size_t StoredCharacters(const Control& control) {
  return IsSetupPasswordControl(control) ? kPasswordCharacters : StatementMaximum(control.record);
}

// The stored text of the question, in a zeroed buffer one character longer than the field.
std::vector<char16_t> ReadStoredText(const Control& control) {
  const size_t characters = StoredCharacters(control);
  std::vector<char16_t> text(characters + 1, 0);
  GetVariableValue(control.record.variable, GetQuestionStorageOffset(control.record),
                   static_cast<uint32_t>(characters * sizeof(char16_t)), text.data());
  return text;
}

void WipeVector(std::vector<char16_t>& text) {
  Wipe(MutableBytesAt(text.data(), text.size() * sizeof(char16_t)));
  text.clear();
}

void ShowMessage(StringId title, StringId text, uint8_t buttons, uint8_t* answer = nullptr) {
  MessageDescriptor descriptor;
  descriptor.title = title;
  descriptor.text = text;
  const uint8_t chosen = ShowMessageBoxWait(descriptor, buttons);
  if (answer != nullptr) *answer = chosen;
}

void InvalidPassword() { ShowMessage(str::kErrorTitle, str::kInvalidPassword, kOkButton); }

// The three texts of one change, wiped on every way out.
struct ChangeTexts {
  String current, fresh, confirm;
  ~ChangeTexts() {
    ZeroAndFreeString(current);
    ZeroAndFreeString(fresh);
    ZeroAndFreeString(confirm);
  }
};

Status PasswordCtrlAbandonChange(PasswordCtrl* control, const String& current, bool asked) {
  if (asked && !current.empty()) {
    CapturePendingText(&control->record, current);
  } else {
    CapturePendingText(nullptr, {});
  }
  SignalNamedEvent(kPasswordAbandonedGroup);
  return InvokeQuestionCallback(control->record, control->record.questionId, EngineAction::Changed);
}

ControlCallbackRecord* FillCallbackRecord(PasswordCtrl* control, String& text) {
  auto* record = static_cast<ControlCallbackRecord*>(control->callbackRecord);
  if (control->callback == nullptr || record == nullptr) return nullptr;
  record->kind = CallbackKind::kPassword;
  record->size = sizeof(ControlCallbackRecord);
  record->variable = control->record.variable;
  record->offset = GetQuestionStorageOffset(control->record);
  record->width = static_cast<uint32_t>(2 * StatementMaximum(control->record));
  record->value = text.data();
  return record;
}

}  // namespace

ControlMethods PasswordCtrlClass = {
    {PasswordCtrlCreate, PasswordCtrlDestroy, PasswordCtrlInitialize, PasswordCtrlDraw, PasswordCtrlHandleAction,
     ObjectSetCallback},
    PasswordCtrlSetFocus,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    PasswordCtrlGetControlHeight,
};

Status PasswordCtrlCreate(Object** control) {
  return CreateObjectOf<PasswordCtrl>(control, ControlCreate, &PasswordCtrlClass);
}

Status PasswordCtrlInitialize(Object* object, const void* record) {
  auto* control = static_cast<PasswordCtrl*>(object);
  TRY(ControlInitialize(object, record));
  control->selectedBackground = GetControlColor(5);
  control->selectedForeground = GetControlColor(6);
  control->background = GetControlColor(7);
  control->foreground = GetControlColor(8);
  control->record.help = StatementHelpId(control->record);
  return EFI_SUCCESS;
}

Status PasswordCtrlDraw(Object* object) {
  auto* control = static_cast<PasswordCtrl*>(object);
  const ConditionResult shown = EvaluateControlConditions(control->record);
  if (shown != ConditionResult::Shown && shown != ConditionResult::GreyedOut) return EFI_UNSUPPORTED;
  String prompt = RecordText(control->record, StatementPromptId(control->record));
  if (prompt.empty()) return EFI_OUT_OF_RESOURCES;
  uint8_t attribute = control->focus != 0
                          ? static_cast<uint8_t>(control->selectedForeground | control->selectedBackground)
                          : control->Attribute();
  if (shown == ConditionResult::GreyedOut) attribute = static_cast<uint8_t>((attribute & 0xF0) | kGreyForeground);
  if (control->height < 2) {
    if (MeasureCells(prompt) > control->width) prompt.resize(CharsFittingWidth(prompt, control->width));
    WriteStringAt(control->column, control->row, prompt, attribute);
  } else {
    DrawTextInRect(control->column, control->row, control->width, control->height, prompt, attribute);
  }
  DirtyRows.Widen(control->row, control->row);
  return shown == ConditionResult::GreyedOut ? static_cast<Status>(3) : EFI_SUCCESS;
}

Status PasswordCtrlSetFocus(Object* object, uint8_t focus) {
  auto* control = static_cast<Control*>(object);
  if (focus != 0 && EvaluateControlConditions(control->record) != ConditionResult::Shown) return EFI_UNSUPPORTED;
  if (focus == 0 || control->focus == 0) control->focus = focus;
  return EFI_SUCCESS;
}

Status PasswordCtrlGetControlHeight(Object* object, Object* frame, uint16_t* height) {
  auto* control = static_cast<PasswordCtrl*>(object);
  const size_t width = frame != nullptr ? static_cast<Control*>(frame)->width : control->width;
  const String prompt = RecordText(control->record, StatementPromptId(control->record));
  const size_t lines = WrapText(prompt, width > 2 ? width - 2 : 1).lineCount;
  *height = static_cast<uint16_t>(std::max<size_t>(lines, 1));
  return EFI_SUCCESS;
}

Status PasswordCtrlHandleAction(Object* object, ActionSource* source) {
  auto* control = static_cast<PasswordCtrl*>(object);
  const ActionRecord& action = source->pending;
  if (action.IsKey() && MapKeyToAction(action.key) == ActionCode::kEnter) return PasswordCtrlChangePassword(control);
  if (action.IsPointer() && MapPointerToAction(action.pointer) == ActionCode::kEnter &&
      action.pointer.row >= control->row && action.pointer.row < control->row + control->height &&
      action.pointer.column >= control->column && action.pointer.column < control->column + control->width) {
    return PasswordCtrlChangePassword(control);
  }
  return EFI_UNSUPPORTED;
}

bool IsPasswordInstalled(const Control& control) {
  std::vector<char16_t> stored = ReadStoredText(control);
  const bool installed = std::any_of(stored.begin(), stored.end(), [](char16_t c) { return c != 0; });
  WipeVector(stored);
  return installed;
}

bool CheckCurrentPassword(const Control& control, StringView typed) {
  std::vector<char16_t> stored = ReadStoredText(control);
  const size_t characters = stored.size() - 1;
  const bool matches = PasswordMatches(BytesAt(stored.data(), characters * sizeof(char16_t)), typed, characters,
                                       IsSetupPasswordControl(control));
  WipeVector(stored);
  return matches;
}

Status PromptPasswordEntry(const Control& control, StringId prompt, String& text) {
  return EditStringValue(control, kOwnHiiHandle, prompt, text, EditType::kMasked);
}

Status EditStringValue(const Control& control, uint64_t hiiHandle, StringId prompt, String& text, EditType type) {
  Object* object = nullptr;
  TRY(EditPopupCreate(&object));
  auto* popup = static_cast<EditPopup*>(object);
  std::vector<uint8_t> question = WithPrompt(control.record, prompt);
  ControlRecord record = MakeRecord(hiiHandle, question.data());
  record.flags = (control.record.flags & control_flag::kCallback) | control_flag::kActive;
  EditPopupSetText(object, text.c_str());
  EditPopupSetType(object, type);
  Status status = EditPopupInitialize(object, &record);
  if (Succeeded(status)) {
    ControlCallbackRecord reported{};
    popup->callbackRecord = &reported;
    if (RunEditPopupModal(popup) == 0) {
      ZeroAndFreeString(text);
      text = ViewOf(popup->text);
    } else {
      status = EFI_UNSUPPORTED;
    }
  }
  DestroyObject(object);
  return status;
}

Status PasswordCtrlChangePassword(PasswordCtrl* control) {
  ChangeTexts texts;
  bool askedCurrent = false;
  const ControlRecord record = control->record;
  const size_t minimum = StatementMinimum(record);
  const size_t maximum = StatementMaximum(record);
  const bool interactive = IsInteractive(*control);
  const bool driveSecurity = record.variable == kDriveSecurityVariable;

  if (interactive) {
    CapturePendingText(&control->record, {});
    const Status status = InvokeQuestionCallback(record, record.questionId, EngineAction::Changed);
    if (Failed(status)) {
      if (System().header.revision >= kFirmwareWithUnavailableAnswer &&
          (status == EFI_UNSUPPORTED || status == kNotAvailableYet)) {
        return EFI_SUCCESS;
      }
      if (Failed(PromptPasswordEntry(*control, str::kEnterCurrentPassword, texts.current))) return EFI_SUCCESS;
      askedCurrent = true;
      if (texts.current.empty()) {
        InvalidPassword();
        return EFI_SUCCESS;
      }
      CapturePendingText(&control->record, texts.current);
      const Status checked = InvokeQuestionCallback(record, record.questionId, EngineAction::Changed);
      if (checked == EFI_NOT_READY) InvalidPassword();
      if (Failed(checked)) return EFI_SUCCESS;
    }
  } else if (IsPasswordInstalled(*control)) {
    if (Failed(PromptPasswordEntry(*control, str::kEnterCurrentPassword, texts.current))) return EFI_SUCCESS;
    askedCurrent = true;
    if (!CheckCurrentPassword(*control, texts.current)) {
      InvalidPassword();
      return EFI_SUCCESS;
    }
  }

  for (;;) {
    if (Failed(PromptPasswordEntry(*control, str::kCreateNewPassword, texts.fresh))) {
      return interactive ? PasswordCtrlAbandonChange(control, texts.current, askedCurrent) : EFI_SUCCESS;
    }
    const size_t length = texts.fresh.size();
    if (length == 0 && (driveSecurity || IsPasswordInstalled(*control))) {
      uint8_t answer = kNoAnswer;
      ShowMessage(str::kWarningTitle, str::kClearOldPassword, kYesNoButtons, &answer);
      if (answer != kMessageAnswerOk) continue;
      texts.confirm.clear();
      break;
    }
    if (length < minimum || length > maximum) {
      ShowMessage(str::kErrorTitle, str::kInvalidInputRange, kOkButton);
      return EFI_SUCCESS;
    }
    if (length == 0 && !interactive && !driveSecurity) {
      InvalidPassword();
      return EFI_SUCCESS;
    }
    if (Failed(PromptPasswordEntry(*control, str::kConfirmNewPassword, texts.confirm))) {
      return interactive ? PasswordCtrlAbandonChange(control, texts.current, askedCurrent) : EFI_SUCCESS;
    }
    break;
  }
  if (texts.fresh != texts.confirm) {
    if (interactive) PasswordCtrlAbandonChange(control, texts.current, askedCurrent);
    InvalidPassword();
    return EFI_SUCCESS;
  }

  WipeAndFreeText(control->accepted);
  control->accepted = DuplicateText(texts.fresh);
  CapturePendingText(&control->record, texts.fresh);
  if (ControlCallbackRecord* filled = FillCallbackRecord(control, texts.fresh)) {
    CapturePendingValue(&control->record);
    control->callback(control->userData, control, filled);
  }
  if (interactive && !texts.fresh.empty()) {
    CapturePendingText(&control->record, texts.fresh);
    InvokeQuestionCallback(record, record.questionId, EngineAction::Changed);
    if (FindControlAgain(record) == nullptr) return EFI_SUCCESS;
  }
  control->active = 0;
  return EFI_SUCCESS;
}

}  // namespace foyer
