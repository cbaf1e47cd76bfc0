#include "engine/values/save.h"

#include <algorithm>
#include <cstddef>

#include "engine/expressions/conditions.h"
#include "engine/forms/ifr_walk.h"
#include "engine/forms/questions.h"
#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "engine/upcalls.h"
#include "engine/values/callbacks.h"
#include "engine/values/config_routing.h"
#include "engine/values/defaults.h"
#include "engine/values/load_orders.h"
#include "engine/values/question_storage.h"
#include "engine/values/variable_storage.h"
#include "platform/services/protocol.h"
#include "platform/services/system.h"
#include "strings/foyer/values.h"

namespace foyer {
namespace {

constexpr SetupConfirmation kSaveAndReset{str::kSaveResetTitle, str::kSaveResetText};
constexpr SetupConfirmation kLoadPrevious{str::kLoadPreviousTitle, str::kLoadPreviousText};
constexpr SetupConfirmation kQuitWithoutSaving{str::kExitTitle, str::kQuitWithoutSavingText};

constexpr size_t kExpressionValueRoom = 22;  // an IFR typed value

// Variables whose defaults are never loaded: the language, the user defaults, the drive-security page, the counts
// and the driver-health state.
bool KeepsItsValueOnDefaults(uint32_t index) {
  switch (index) {
    case kLanguageVariable:
    case kUserDefaultsVariable:
    case kDriveSecurityVariable:
    case kDeleteBootVariable:
    case kDeleteListVariable10:
    case kUnusedSystemVariable13:
    case kLegacyGroupSizeVariable:
    case kDynamicPageCountVariable:
    case kDriverHealthEnableVariable:
    case kDriverHealthCountVariable:
    case kDriverHealthControlCountVariable:
    case kDeleteListVariable24:
    case kDeleteDriverVariable:
    case kDynamicPageGroupCountVariable:
    case kDynamicPageDeviceCountVariable:
    case kDynamicPageGroupClassVariable: return true;
    default: return false;
  }
}

void MarkSpecialStoreForReset() {
  uint32_t index = 0;
  if (!ResetRequiredFlag || FindSpecialVarStore(&index) == nullptr) return;
  const uint16_t reset = 1;
  SetVariableValue(index, 0, sizeof(reset), &reset);
}

// The form sets whose values the last save wrote.
std::vector<HiiHandle> writtenFormSets;

void NoteWrittenFormSet(const VariableRecord* record) {
  if (record == nullptr || record->handle == 0) return;
  const auto handle = reinterpret_cast<HiiHandle>(record->handle);
  if (std::find(writtenFormSets.begin(), writtenFormSets.end(), handle) == writtenFormSets.end())
    writtenFormSets.push_back(handle);
}

// Writes every variable; gives false when a value that the user changed could not be stored.
bool WriteAllVariables() {
  writtenFormSets.clear();
  const VariableCache* current = CurrentValues();
  if (current == nullptr) return true;
  bool stored = true;
  for (uint32_t index = 0; index < current->Count(); ++index) {
    const ByteSpan value = current->Value(index);
    if (value.empty()) continue;
    // The orders go with their load options.
    if (index == kLegacyDevOrderVariable) {
      if (SaveBootOrderVariables != nullptr &&
          !SaveBootOrderVariables(MutableByteSpan(CurrentValues()->Entry(index).data(), value.size()))) {
        stored = false;
      }
      continue;
    }
    if (index == kBootOrderVariable || index == kDriverOrderVariable) {
      const LoadOptionKind kind = index == kBootOrderVariable ? LoadOptionKind::Boot : LoadOptionKind::Driver;
      if (!SaveLoadOrder(kind, value)) stored = false;
      continue;
    }
    // A store of the setup database that no form set in this run declares has no driver to take it, and no
    // question on screen that could have changed it.
    const VariableRecord* record = FindVariableRecord(index);
    if (record != nullptr && record->handle == 0 && StorageClassOf(index, *record) == StorageClass::ConfigRouting)
      continue;
    const bool changed = !SameBytes(value, StoredValue(index)) || value.size() != StoredValue(index).size();
    // A driver acts on every configuration routed to it, also on bytes it gave itself: those have nothing to say.
    if (!changed && record != nullptr && StorageClassOf(index, *record) == StorageClass::ConfigRouting) continue;
    const Bytes copy = Bytes::Copy(value).ValueOr(Bytes());
    if (copy.empty()) return false;
    const Status status = WriteVariableByIndex(index, ByteSpan(copy.data(), copy.size()));
    if (Succeeded(status)) {
      RememberStoredValue(index, ByteSpan(copy.data(), copy.size()));
      if (changed) NoteWrittenFormSet(record);
    } else if (changed) {
      // Stock drivers refuse some of their stores; only a value the user changed counts as lost.
      stored = false;
    }
  }
  return stored;
}

bool Save() {
  SignalNamedEvent(kBeforeSaveEvent);
  MarkSpecialStoreForReset();
  const bool stored = WriteAllVariables();
  RunHook(HOOK_AFTER_SAVE);
  return stored;
}

void TellSaveFailed() {
  ShowEngineMessageBox(OwnText(str::kSaveFailedTitle), OwnText(str::kSaveFailedText), kOkButton);
}

bool FinishSave(bool stored) {
  SignalNamedEvent(kAfterSaveEvent);
  RefreshSavedLanguageValue();
  if (!stored) {
    TellSaveFailed();
    return false;
  }
  UnsavedValuesFlag = false;
  return true;
}

// The bytes a question's default covers.
std::optional<uint32_t> DefaultWidth(const ControlRecord& control) {
  const ByteSpan opcode = OpcodeOf(control);
  if (control.Is(ControlType::OrderedList)) {
    const auto type = GetOptionValueType(control);
    constexpr size_t kContainers = offsetof(IfrOrderedListOp, maxContainers);
    if (!type || opcode.size() <= kContainers) return std::nullopt;
    return uint32_t{type->width} * FieldOf<uint8_t>(opcode, kContainers);
  }
  return GetQuestionStorageWidth(opcode);
}

bool LoadControlDefault(const ControlRecord& control, const VariableCache& defaults, VariableCache& current) {
  const uint32_t index = control.variable;
  const ByteSpan value = defaults.Value(index);
  if (value.empty() || KeepsItsValueOnDefaults(index)) return false;
  const auto offset = QuestionStorageOffset(control);
  const auto width = DefaultWidth(control);
  if (!offset || !width || *width == 0 || *offset == kNoStorageOffset || value.size() < *offset + *width) return false;
  if (!current.Contains(index)) return false;
  Bytes& entry = current.Entry(index);
  if (index == kLegacyDevOrderVariable) {
    // The default groups are put in the order of the boot options, which the options' group offsets follow.
    ByteVector order;
    if (ReorderLegacyDevOrder == nullptr || Failed(ReorderLegacyDevOrder(order, value))) return false;
    if (SameBytes(ByteSpan(entry.data(), entry.size()), order) && entry.size() == order.size()) return false;
    Result<Bytes> copy = Bytes::Copy(order);
    if (!copy) return false;
    entry = std::move(*copy);
    return true;
  }
  // A shorter value grows and keeps its bytes: what no question covers is not the defaults' to wipe.
  if (entry.size() < value.size() && Failed(entry.Resize(value.size()))) return false;
  const MutableByteSpan bytes(entry.data(), entry.size());
  const ByteSpan from =
      index == kBootOrderVariable || index == kDriverOrderVariable ? value : value.subspan(*offset, *width);
  const size_t at = from.size() == value.size() ? 0 : *offset;
  if (SameBytes(bytes.subspan(at, from.size()), from)) return false;
  CopyBytes(bytes.subspan(at), from);
  return true;
}

// A default given by an expression goes into the current values and the optimal defaults.
bool LoadExpressionDefault(const ControlRecord& control) {
  const auto offset = QuestionStorageOffset(control);
  if (!offset) return false;
  ByteVector value(kExpressionValueRoom);
  const uint16_t width = EvaluateValueExpression(control, value);
  if (width == 0) return false;
  value.resize(width);
  if (control.Is(ControlType::String)) {
    const auto id = static_cast<StringId>(LoadLittleEndian(ByteSpan(value).first(std::min<size_t>(width, 2))));
    const Result<String> text = GetHiiString(reinterpret_cast<HiiHandle>(control.handle), id);
    if (id == kInvalidStringId || !text) return false;
    value = ToVector(TerminatedBytes(*text));
  }
  SetVariableValue(control.variable, *offset, value.size(), value.data());
  if (VariableCache* optimal = OptimalDefaults())
    CopyVariableBytes(CopyDirection::IntoCache, *optimal, control.variable, *offset, value.size(), value.data());
  if ((control.flags & control_flag::kReadWriteExpression) != 0) {
    const ControlRecord copy = control;
    RunWriteExpressions(copy);
    RunReadExpressionsOfPage(copy.page);
  }
  return true;
}

// The legacy option chosen before the values were read again is chosen again, and its group's size shown.
void ReselectLegacyOptionAfter(std::optional<uint16_t> number) {
  if (!number || SelectLegacyOptionByNumber == nullptr) return;
  if (const std::optional<uint16_t> members = SelectLegacyOptionByNumber(*number))
    SetVariableValueAs(kLegacyGroupSizeVariable, 0, *members);
}

}  // namespace

uint8_t AskConfirmation(const SetupConfirmation& confirmation) {
  return ShowEngineMessageBox(OwnText(confirmation.title), OwnText(confirmation.text), kYesNoButtons);
}

std::vector<HiiHandle>& ReconnectHandleList() {
  static std::vector<HiiHandle> list;
  return list;
}

const PageRecord* (*TextApplicationPage)() = nullptr;

bool SaveChangedVariables(const SetupConfirmation* confirmation) {
  if (confirmation != nullptr && AskConfirmation(*confirmation) != kMessageAnswerOk) return false;
  // A true NO_SUBMIT_IF has told the user why; nothing is written.
  if (CheckNoSubmitConditions()) return false;
  // The text setup's page holds the user while one of its checks fails there.
  if (TextApplicationPage != nullptr) {
    if (const PageRecord* page = TextApplicationPage(); page != nullptr && ShowPageWarnings(*page)) return false;
  }
  const bool stored = Save();
  CallAllPageCallbacks(EngineAction::Submitted);
  if (!FinishSave(stored)) return false;
  // Drivers read their changed settings again once they are stored.
  for (const HiiHandle handle : std::exchange(ReconnectHandleList(), {})) {
    const Result<Handle> driver = GetPackageListDriver(handle);
    if (driver && Succeeded(Boot().DisconnectController(*driver, nullptr, nullptr)))
      Boot().ConnectController(*driver, nullptr, nullptr, true);
  }
  return true;
}

bool SaveChangesWithoutConfirm() {
  // Drivers rely on the browser's checks: a true INCONSISTENT_IF stops the save as a NO_SUBMIT_IF does.
  if (CheckNoSubmitConditions() || CheckInconsistentConditions()) return false;
  if (!FinishSave(Save())) return false;
  // The drivers whose values were written commit them now.
  for (const HiiHandle handle : std::exchange(writtenFormSets, {}))
    CallFormSetCallbacks(handle, EngineAction::Submitted);
  return true;
}

bool SaveChangesAndReset() {
  if (!SaveChangedVariables(&kSaveAndReset)) return false;
  ChangesSavedFlag = true;
  ResetRequiredFlag = true;
  return true;
}

Status DiscardChanges(bool confirm, uint8_t* refusedAnswer) {
  if (confirm) {
    const uint8_t answer = AskConfirmation(kLoadPrevious);
    if (answer != kMessageAnswerOk) {
      if (refusedAnswer != nullptr) *refusedAnswer = answer;
      return EFI_ABORTED;
    }
  }
  const std::optional<uint16_t> legacy = RememberLegacySelection != nullptr ? RememberLegacySelection() : std::nullopt;
  // Deleted options are back in their places before the orders are read again, so that a disabled one is still
  // marked disabled in the cached order.
  if (RestoreDeletedLoadOptions != nullptr) RestoreDeletedLoadOptions();
  FreeVariableSnapshot();
  BuildVariableCache();
  // The language was written the moment it was chosen; it goes back to what it was.
  const Bytes& language = SavedLanguageValue();
  if (!language.empty()) {
    WriteVariableByIndex(kLanguageVariable, ByteSpan(language.data(), language.size()));
    SetCachedPlatformLang(AsciiFromBytes(ByteSpan(language.data(), language.size())));
  }
  RunHook(HOOK_AFTER_DISCARD);
  ReselectLegacyOptionAfter(legacy);
  if (!ChangesSavedFlag) ResetRequiredFlag = false;
  CallAllPageCallbacks(EngineAction::Retrieve);
  RunReadExpressionsAllPages();
  UnsavedValuesFlag = false;
  ValueChangedFlag = true;
  return SignalNamedEvent(kChangesDiscardedEvent);
}

bool DiscardChangesConfirmed() {
  if (AskConfirmation(kQuitWithoutSaving) != kMessageAnswerOk) return false;
  DiscardChanges(false);
  ChangesSavedFlag = false;
  return true;
}

uint8_t LoadDefaultsConfirmed(const VariableCache& defaults, const SetupConfirmation* confirmation) {
  if (confirmation != nullptr) {
    const uint8_t answer = AskConfirmation(*confirmation);
    if (answer != kMessageAnswerOk) return answer;
  }
  VariableCache* current = CurrentValues();
  const EngineForms& forms = Forms();
  bool changed = false;
  const std::optional<uint16_t> legacy = RememberLegacySelection != nullptr ? RememberLegacySelection() : std::nullopt;
  const bool wasActive = CallbackActive;
  CallbackActive = true;
  if (current != nullptr && forms.pages.Present()) {
    for (uint32_t number = 0; number < forms.pages.Count(); ++number) {
      const PageRecord* page = forms.pages.Page(static_cast<uint16_t>(number));
      if (page == nullptr || !page->ServesForm()) continue;
      const auto handle = reinterpret_cast<HiiHandle>(page->handle);
      const uint16_t formId = page->formId;
      for (uint32_t i = 0; page != nullptr && i < page->controlCount; ++i) {
        const ControlRecord* control = forms.controls.At(page->ControlOffset(i));
        if (control == nullptr || control->Opcode() == nullptr || (control->flags & control_flag::kActive) == 0)
          continue;
        // A form set that sets the default itself answers anything but EFI_UNSUPPORTED; its expressions still run.
        bool setByDriver = false;
        if ((control->flags & control_flag::kCallback) != 0) {
          const ControlRecord asked = *control;
          setByDriver =
              InvokeQuestionCallback(asked, asked.questionId, EngineAction::DefaultStandard) != EFI_UNSUPPORTED;
          changed |= setByDriver;
          // The driver may have rebuilt its forms: the page is looked up again.
          page = FindPageByForm(handle, formId);
          control = FindControlAgain(asked);
          if (control == nullptr) continue;
        }
        const ControlRecord copy = *control;
        if ((copy.flags & control_flag::kComputedDefault) != 0) {
          changed |= LoadExpressionDefault(copy);
          continue;
        }
        if (!setByDriver) changed |= LoadControlDefault(copy, defaults, *current);
        if ((copy.flags & control_flag::kReadWriteExpression) != 0) {
          RunWriteExpressions(copy);
          RunReadExpressionsOfPage(copy.page);
        }
      }
    }
  }
  if (changed) ValueChangedFlag = UnsavedValuesFlag = true;
  SignalNamedEvent(kDefaultsLoadedEvent);
  CallbackActive = wasActive;
  ReselectLegacyOptionAfter(legacy);
  ResetRequiredFlag = true;
  RunHook(HOOK_AFTER_LOAD_DEFAULTS);
  return kMessageAnswerOk;
}

}  // namespace foyer
