#include "engine/values/callbacks.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/expressions/conditions.h"
#include "engine/forms/ifr_walk.h"
#include "engine/forms/page_access.h"
#include "engine/forms/questions.h"
#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "engine/upcalls.h"
#include "engine/values/config_routing.h"
#include "engine/values/control_values.h"
#include "engine/values/form_updates.h"
#include "engine/values/question_storage.h"
#include "engine/values/variable_storage.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/services/system.h"

namespace foyer {

namespace {
constexpr uint8_t kLargestNumberType = 3;  // UINT8 to UINT64 are types 0 to 3
}  // namespace

bool CallbackActive = false;
bool FormDiscardRequested = false;
uint32_t CurrentFormPage = kFirstFormPage;

namespace {

constexpr uint32_t kRevisionChangedOnly = 0x2000A;   // up to here only value changes are sent
constexpr uint32_t kRevisionTypedRefs = 0x2001E;     // from here REF and ORDERED_LIST get their own value types
constexpr uint32_t kRevisionPasswordGate = 0x20032;  // from here a password the driver did not take is not stored

constexpr Status kNotAvailableYet = static_cast<Status>(kStatusErrorBit | 0x20000000 | 2);

constexpr size_t kTypedValueSize = 22;
constexpr size_t kPasswordFieldCharacters = 20;

// A value type as the driver's callback takes it.
constexpr uint8_t TypeCode(IfrValueType type) { return static_cast<uint8_t>(type); }

std::vector<CallbackContext> contexts;

struct Pending {
  std::optional<ControlRecord> owner;  // a copy: the record itself may move
  ByteVector value;
  std::optional<String> text;

  void Drop() {
    Wipe(value);
    value.clear();
    if (text) Wipe(*text);
    text.reset();
    owner.reset();
  }
} pending;

uint32_t Revision() { return System().header.revision; }

bool SameQuestion(const ControlRecord& a, const ControlRecord& b) {
  return a.handle == b.handle && a.type == b.type && a.questionId == b.questionId;
}

struct Question {
  IfrOp opcode{};
  uint32_t offset = 0;
  uint32_t width = 0;
};

std::optional<Question> DescribeQuestion(const ControlRecord& control) {
  const ByteSpan opcode = OpcodeOf(control);
  if (opcode.empty()) return std::nullopt;
  Question question{OpOf(opcode), GetQuestionStorageOffset(control), GetQuestionStorageWidth(opcode)};
  if (question.opcode == IfrOp::OrderedList) {
    const auto type = GetOptionValueType(control);
    question.width = type ? type->width * FieldOf<uint8_t>(opcode, offsetof(IfrOrderedListOp, maxContainers)) : 0;
  }
  return question;
}

bool HasNoValue(IfrOp opcode) { return opcode == IfrOp::Action || opcode == IfrOp::Ref; }

bool IsTextQuestion(IfrOp opcode) { return opcode == IfrOp::String || opcode == IfrOp::Password; }

// The value type and the bytes sent for the question; nothing for an opcode that has no callback.
std::optional<uint8_t> TypeFor(const Question& question, ByteSpan opcode, EngineAction action) {
  if (action == EngineAction::FormOpen) return TypeCode(IfrValueType::Undefined);
  const bool typed = Revision() >= kRevisionTypedRefs;
  switch (question.opcode) {
    case IfrOp::OneOf:
    case IfrOp::Numeric:
      if (opcode.size() < sizeof(IfrNumericOp)) return std::nullopt;
      return static_cast<uint8_t>(OpcodeFields<IfrNumericOp>(opcode).flags & numeric_flag::kSizeMask);
    case IfrOp::Checkbox: return TypeCode(IfrValueType::Boolean);
    case IfrOp::Password:
    case IfrOp::String: return TypeCode(IfrValueType::String);
    case IfrOp::Action: return TypeCode(IfrValueType::Action);
    case IfrOp::Ref: return typed ? TypeCode(IfrValueType::Ref) : TypeCode(IfrValueType::Undefined);
    case IfrOp::Date: return TypeCode(IfrValueType::Date);
    case IfrOp::Time: return TypeCode(IfrValueType::Time);
    case IfrOp::OrderedList: return typed ? TypeCode(IfrValueType::Buffer) : TypeCode(IfrValueType::Other);
    default: return std::nullopt;
  }
}

// The owner of the record drops what it captured when another question's callback runs.
void DropPendingUnlessFor(const ControlRecord& control) {
  if (pending.owner && !SameQuestion(*pending.owner, control)) pending.Drop();
}

Status StoreText(const ControlRecord& control, const Question& question, StringId id, bool typedText) {
  Result<String> found = GetHiiString(reinterpret_cast<HiiHandle>(control.handle), id);
  if (!found) return EFI_NOT_FOUND;
  const WipedString text(std::move(*found));
  if (question.opcode == IfrOp::Password) {
    // A password is stored only in its encoded form, and only as the user typed it; drive passwords never.
    if (control.variable != kPasswordVariable || !typedText || FindHookHandlers(HOOK_ENCODE_PASSWORD).empty())
      return EFI_SUCCESS;
    WipedString field(String(kPasswordFieldCharacters, u'\0'));
    CopyTerminated(field.text, text.text);
    if (!text.text.empty()) RunHook(HOOK_ENCODE_PASSWORD, std::span<char16_t>(field.text));
    return SetVariableValue(control.variable, question.offset, question.width, field.text.data());
  }
  ByteVector buffer(question.width + sizeof(char16_t));
  CopyTerminated(std::span<char16_t>(reinterpret_cast<char16_t*>(buffer.data()), buffer.size() / 2), text.text);
  const Status status = SetVariableValue(control.variable, question.offset, question.width, buffer.data());
  Wipe(buffer);
  return status;
}

}  // namespace

const ControlRecord* FindControlAgain(const ControlRecord& like) {
  const ControlRecord* found = nullptr;
  Forms().controls.ForEach([&](uint32_t, ControlRecord& control) {
    if (found == nullptr && SameQuestion(control, like)) found = &control;
  });
  return found;
}

std::vector<CallbackContext> TakeCallbackContexts() { return std::exchange(contexts, {}); }

void RestoreCallbackContexts(std::vector<CallbackContext> saved) { contexts = std::move(saved); }

const CallbackContext* CurrentCallbackContext() { return contexts.empty() ? nullptr : &contexts.back(); }

CallbackContextScope::CallbackContextScope(HiiHandle handle, uint32_t variable) {
  contexts.push_back({handle, variable});
}

CallbackContextScope::~CallbackContextScope() { contexts.pop_back(); }

BrowserAction MapBrowserAction(EngineAction action) {
  switch (action) {
    case EngineAction::Changed: return BrowserAction::Changing;
    case EngineAction::Retrieve: return BrowserAction::Retrieve;
    case EngineAction::FormOpen: return BrowserAction::FormOpen;
    case EngineAction::FormClose: return BrowserAction::FormClose;
    case EngineAction::Submitted: return BrowserAction::Submitted;
    case EngineAction::DefaultStandard: return BrowserAction::DefaultStandard;
    case EngineAction::DefaultManufacturing: return BrowserAction::DefaultManufacturing;
  }
  return static_cast<BrowserAction>(action);
}

bool FirmwareSendsAction(EngineAction action) {
  const uint32_t revision = Revision();
  if (revision <= kRevisionChangedOnly) return action == EngineAction::Changed;
  if (revision < kRevisionTypedRefs) return true;
  const auto code = static_cast<uint32_t>(action);
  return (code >= 1 && code <= 5) || action == EngineAction::DefaultStandard ||
         action == EngineAction::DefaultManufacturing;
}

Status CallConfigAccessCallback(HiiHandle handle, uint16_t questionId, uint8_t type, void* value,
                                BrowserAction action) {
  const Handle driver = TRY(GetPackageListDriver(handle));
  auto* access = HandleProtocol<HiiConfigAccessProtocol>(driver);
  if (access == nullptr) return EFI_UNSUPPORTED;
  BrowserActionRequest request = BrowserActionRequest::None;
  Status status;
  {
    const ConfigCallScope call;
    const bool wasActive = CallbackActive;
    CallbackActive = true;
    status = access->Callback(access, action, questionId, type, static_cast<IfrTypeValue*>(value), &request);
    CallbackActive = wasActive;
  }
  // The debug log names each call with the typed value as the driver left it (a number, or a string's id).
  uint64_t shown = 0;
  if (value != nullptr && type <= kLargestNumberType) std::memcpy(&shown, value, size_t{1} << type);
  DebugPrint(u"setup callback %d of question %d type %d value %x -> %r", static_cast<uint32_t>(action), questionId,
             type, shown, status);
  // The debug log names what drivers ask of the browser.
  if (request != BrowserActionRequest::None)
    DebugPrint(u"setup request %d of question %d", static_cast<uint32_t>(request), questionId);
  TRY(status);
  // What the driver changed in the HII database is applied before anyone looks at the lists again, but only on the
  // setup loop's own level: a callback from a refresh event runs inside a reader of the lists, so its changes wait
  // for the loop.
  if (action != BrowserAction::FormClose && HiiNotificationsPending() && CurrentTpl() == TPL_APPLICATION)
    ProcessHiiNotifications();
  if (request != BrowserActionRequest::None) return ProcessBrowserActionRequest(request, handle);
  return EFI_SUCCESS;
}

Status CapturePendingValue(const ControlRecord* control) {
  pending.Drop();
  if (control == nullptr) return EFI_SUCCESS;
  const auto question = DescribeQuestion(*control);
  if (!question || question->width == 0) return EFI_UNSUPPORTED;
  pending.owner = *control;
  pending.value.assign(question->width, 0);
  return GetVariableValue(control->variable, question->offset, question->width, pending.value.data());
}

void CapturePendingText(const ControlRecord* control, StringView text) {
  if (pending.owner && control != nullptr && !SameQuestion(*pending.owner, *control)) pending.Drop();
  if (control == nullptr) {
    pending.Drop();
    return;
  }
  pending.owner = *control;
  pending.text = String(text);
}

namespace {

// The strings that carried a text question's value into a callback, cleared after it. A string made stays in its
// package for the rest of the boot, and each entry of setup calls every interactive question, so the next callback
// under the same handle takes one of these again.
struct ClearedText {
  HiiHandle handle;
  StringId id;
};
std::vector<ClearedText> clearedTexts;

StringId TextForCallback(HiiHandle handle, StringView text) {
  const auto cleared = std::find_if(clearedTexts.begin(), clearedTexts.end(),
                                    [handle](const ClearedText& each) { return each.handle == handle; });
  if (cleared != clearedTexts.end()) {
    const StringId id = cleared->id;
    clearedTexts.erase(cleared);
    // The handle may have come back for another package list, where the id holds a string of its own.
    if (!LanguageList.empty() && GetHiiString(handle, id, LanguageList.front().code).ValueOr(u"?").empty() &&
        SetStringAllLanguages(handle, id, text) == id)
      return id;
  }
  return NewStringAllLanguages(handle, text);
}

}  // namespace

Status InvokeQuestionCallback(const ControlRecord& given, uint16_t questionId, EngineAction action) {
  DropPendingUnlessFor(given);
  struct Cleanup {
    HiiHandle handle = nullptr;
    StringId text = 0;
    ~Cleanup() {
      if (text != 0 && text != kInvalidStringId) {
        ClearStringAllLanguages(handle, text);
        clearedTexts.push_back({handle, text});
      }
      pending.Drop();
      HiiNotificationsProcessed = false;
    }
  } cleanup;
  HiiNotificationsProcessed = false;

  if (!FirmwareSendsAction(action)) return EFI_UNSUPPORTED;
  if (given.handle == UINT64_MAX) return EFI_SUCCESS;
  const ControlRecord control = given;  // the record may move while the driver runs
  const auto handle = reinterpret_cast<HiiHandle>(control.handle);
  const auto question = DescribeQuestion(control);
  if (!question) return EFI_UNSUPPORTED;
  const ByteSpan opcode = OpcodeOf(control);
  const auto type = TypeFor(*question, opcode, action);
  if (!type) return EFI_UNSUPPORTED;

  // Read now: the driver may rebuild its forms, and the opcode with them.
  const bool clockStored = IsClockStored(control);
  // The value, with the cache holding what it was before the change while the driver is asked.
  const bool readsValue = action != EngineAction::FormOpen && !HasNoValue(question->opcode);
  ByteVector buffer(std::max<size_t>(kTypedValueSize, question->width + sizeof(char16_t)));
  // A password's text is wiped before its buffer goes, on every way out.
  struct WipeOnExit {
    ByteVector& bytes;
    bool secret;
    ~WipeOnExit() {
      if (secret) Wipe(bytes);
    }
  } wipeBuffer{buffer, question->opcode == IfrOp::Password};
  const bool typedText = pending.text.has_value();
  if (readsValue) {
    if (clockStored) {
      // The clock or the alarm holds it; the cache has nothing of it.
      Time time{};
      TRY(ReadDateTimeValue(control, time));
      const uint8_t date[] = {static_cast<uint8_t>(time.year), static_cast<uint8_t>(time.year >> 8), time.month,
                              time.day};
      const uint8_t clock[] = {time.hour, time.minute, time.second};
      CopyBytes(buffer, control.Is(ControlType::Date) ? ByteSpan(date) : ByteSpan(clock));
    } else if (question->opcode == IfrOp::Password && typedText) {
      CopyTerminated(std::span<char16_t>(reinterpret_cast<char16_t*>(buffer.data()), buffer.size() / 2), *pending.text);
    } else if (question->width != 0) {
      TRY(GetVariableValue(control.variable, question->offset, question->width, buffer.data()));
    }
    if (!pending.value.empty() && !clockStored)
      TRY(SetVariableValue(control.variable, question->offset, pending.value.size(), pending.value.data()));
  }

  ByteVector typed(kTypedValueSize);
  void* value = typed.data();
  if (action == EngineAction::FormOpen) {
    // Nothing but the type.
  } else if (IsTextQuestion(question->opcode)) {
    cleanup.handle = handle;
    const WipedString text(Ucs2FromBytes(buffer));
    cleanup.text = TextForCallback(handle, text.text);
    StoreLittleEndian(MutableByteSpan(typed).first(2), cleanup.text);
  } else if (question->opcode == IfrOp::Action) {
    if (opcode.size() >= sizeof(IfrActionOp))
      StoreLittleEndian(MutableByteSpan(typed).first(sizeof(StringId)),
                        OpcodeFields<IfrActionOp>(opcode).questionConfig);
  } else if (question->opcode == IfrOp::OrderedList) {
    value = buffer.data();
  } else if (readsValue) {
    CopyBytes(typed, ByteSpan(buffer).first(std::min<size_t>(question->width, kTypedValueSize)));
  }
  const ByteVector offered = question->opcode == IfrOp::OrderedList ? buffer : typed;

  Status status;
  {
    const CallbackContextScope context(handle, control.variable);
    FormDiscardRequested = false;
    status = CallConfigAccessCallback(handle, questionId, *type, value, MapBrowserAction(action));
  }
  if (control.Is(ControlType::Submenu)) return status;
  if (Revision() >= kRevisionPasswordGate && question->opcode == IfrOp::Password &&
      (status == EFI_UNSUPPORTED || status == kNotAvailableYet))
    return status;

  const bool changing = action == EngineAction::Changed;
  if (status == EFI_UNSUPPORTED) {
    // The driver did not handle it: for a change the engine carries on with what it offered.
    if (!changing) return status;
    CopyBytes(MutableBytesAt(value, offered.size()), offered);
    status = EFI_SUCCESS;
  }
  if (Failed(status)) return status;

  const ControlRecord* current = FindControlAgain(control);
  const bool writesBack = !HasNoValue(question->opcode) && action != EngineAction::FormOpen &&
                          action != EngineAction::FormClose && !FormDiscardRequested && current != nullptr &&
                          !clockStored;
  if (writesBack) {
    if (IsTextQuestion(question->opcode)) {
      TRY(StoreText(*current, *question, static_cast<StringId>(LoadLittleEndian(ByteSpan(typed).first(2))), typedText));
    } else if (question->width != 0) {
      TRY(SetVariableValue(current->variable, question->offset, question->width, value));
    }
  }

  // A driver that rebuilt its forms may have moved the question to other storage or made it another kind: what was
  // read for it no longer fits, and the call ends here.
  const auto stillFits = [&](const ControlRecord* found) {
    return found != nullptr && found->variable == control.variable && OpcodeOf(*found).size() >= 1 &&
           OpOf(OpcodeOf(*found)) == question->opcode;
  };
  if (changing && HiiNotificationsProcessed && !stillFits(current)) return status;
  if (changing && question->opcode != IfrOp::Ref && current != nullptr && control.handle != 0) {
    {
      const CallbackContextScope context(handle, control.variable);
      CallConfigAccessCallback(handle, questionId, *type, value, BrowserAction::Changed);
    }
    if (const ControlRecord* after = FindControlAgain(control); after != nullptr && stillFits(after)) {
      const ControlRecord copy = *after;
      RunWriteExpressions(copy);
      RunReadExpressionsOfPage(copy.page);
    }
  }
  return EFI_SUCCESS;
}

namespace {
// Set only for setup entry's last pass, which opens and reads the active questions under a DISABLE_IF.
bool InDisableIfPass = false;
}  // namespace

Status CallPageCallbacks(const PageRecord& page, EngineAction action, uint16_t& resume) {
  const uint8_t* block = Forms().pages.Block().data();
  const uint64_t generation = ListGeneration;
  uint32_t start = 0;
  if (resume != 0) {
    for (uint32_t i = 0; i < page.controlCount; ++i) {
      const ControlRecord* control = Forms().controls.At(page.ControlOffset(i));
      if (control != nullptr && control->questionId == resume) {
        start = i + 1;
        break;
      }
    }
  }
  const uint32_t count = page.controlCount;
  std::vector<uint32_t> offsets;
  for (uint32_t i = start; i < count; ++i) offsets.push_back(page.ControlOffset(i));
  for (const uint32_t offset : offsets) {
    const ControlRecord* control = Forms().controls.At(offset);
    if (control == nullptr || (control->flags & control_flag::kCallback) == 0) continue;
    // The first passes at setup entry leave the questions under a DISABLE_IF to a pass of their own, which calls
    // only those of them that are active.
    if (action == EngineAction::Retrieve || action == EngineAction::FormOpen) {
      if (ConditionMode == ConditionModeSetting::FirstCallbacks && PushConditionScopes(*control)) continue;
      if (InDisableIfPass && (!PushConditionScopes(*control) || (control->flags & control_flag::kActive) == 0))
        continue;
    }
    const ControlRecord copy = *control;
    CapturePendingValue(nullptr);
    InvokeQuestionCallback(copy, copy.questionId, action);
    if (Forms().pages.Block().data() != block || ListGeneration != generation) {
      resume = copy.questionId;
      return EFI_NOT_READY;
    }
  }
  return EFI_SUCCESS;
}

PageRecord* FindPageByForm(HiiHandle handle, uint16_t formId) {
  const auto key = reinterpret_cast<uint64_t>(handle);
  if (key == kEmptyPageHandle || key == kRemovedPageHandle || !Forms().pages.Present()) return nullptr;
  for (uint32_t number = 0; number < Forms().pages.Count(); ++number) {
    PageRecord* page = Forms().pages.Page(static_cast<uint16_t>(number));
    if (page != nullptr && page->handle == key && page->formId == formId) return page;
  }
  return nullptr;
}

namespace {

void CallPages(std::optional<uint64_t> onlyHandle, EngineAction action) {
  if (!Forms().pages.Present()) return;
  // Pages are visited as they were when the pass began; a rebuilt list is searched for the same form.
  struct Key {
    uint64_t handle;
    uint16_t formId;
    uint16_t number;
  };
  std::vector<Key> keys;
  for (uint32_t number = 0; number < Forms().pages.Count(); ++number) {
    const PageRecord* page = Forms().pages.Page(static_cast<uint16_t>(number));
    if (page == nullptr || !page->ServesForm() || (onlyHandle && page->handle != *onlyHandle)) continue;
    keys.push_back({page->handle, page->formId, static_cast<uint16_t>(number)});
  }
  const uint8_t* block = Forms().pages.Block().data();
  const uint64_t generation = ListGeneration;
  const bool wasActive = CallbackActive;
  CallbackActive = true;
  for (const Key& key : keys) {
    uint16_t resume = 0;
    for (;;) {
      PageRecord* page = Forms().pages.Block().data() == block && ListGeneration == generation
                             ? Forms().pages.Page(key.number)
                             : FindPageByForm(reinterpret_cast<HiiHandle>(key.handle), key.formId);
      if (page == nullptr || page->handle != key.handle) break;
      if (CallPageCallbacks(*page, action, resume) != EFI_NOT_READY) break;
    }
  }
  CallbackActive = wasActive;
}

}  // namespace

void CallAllPageCallbacks(EngineAction action) {
  TakeReloadList();
  CallPages(std::nullopt, action);
  // Form sets that appeared during the pass are opened and read after the known ones.
  if (action != EngineAction::Retrieve && action != EngineAction::FormOpen) return;
  for (const HiiHandle handle : TakeReloadList()) {
    CallFormSetCallbacks(handle, EngineAction::FormOpen);
    CallFormSetCallbacks(handle, EngineAction::Retrieve);
  }
}

Status InvokeActionRefreshCallback(const ControlRecord& control, uint16_t questionId) {
  const ByteSpan opcode = OpcodeOf(control);
  constexpr size_t kPrompt = offsetof(IfrStatementOp, statement.prompt);
  if (opcode.size() < kPrompt + sizeof(StringId)) return EFI_UNSUPPORTED;
  uint8_t value[kTypedValueSize] = {};
  StoreLittleEndian(MutableByteSpan(value).first(sizeof(StringId)), FieldOf<StringId>(opcode, kPrompt));
  const auto handle = reinterpret_cast<HiiHandle>(control.handle);
  const CallbackContextScope context(handle, control.variable);
  return CallConfigAccessCallback(handle, questionId, TypeCode(IfrValueType::Action), value, BrowserAction::Changing);
}

void CallActiveDisableIfCallbacks() {
  const ScopedConditionMode mode(ConditionModeSetting::EvaluateDisableIf);
  InDisableIfPass = true;
  CallAllPageCallbacks(EngineAction::FormOpen);
  CallAllPageCallbacks(EngineAction::Retrieve);
  InDisableIfPass = false;
}

void CallFormSetCallbacks(HiiHandle handle, EngineAction action) {
  CallPages(reinterpret_cast<uint64_t>(handle), action);
}

Status ProcessBrowserActionRequest(BrowserActionRequest request, HiiHandle formSet) {
  const auto page = static_cast<uint16_t>(CurrentFormPage);
  const auto key = reinterpret_cast<uint64_t>(formSet);
  const auto call = [](void (*confirm)()) {
    if (confirm != nullptr) confirm();
  };
  const auto leavePage = [] {
    if (ExitCurrentFormPage != nullptr) ExitCurrentFormPage(nullptr);
  };
  // A driver's submit and exit end the browser's work on its own form set, which here is one among many: its
  // values are stored or dropped and setup goes back to where the user entered it.
  const auto leaveFormSet = [formSet] {
    if (LeaveFormSet != nullptr) LeaveFormSet(formSet);
  };
  switch (request) {
    case BrowserActionRequest::Reset: call(ConfirmResetRequest); break;
    case BrowserActionRequest::Submit:
      SubmitFormSet(key);
      CallFormSetCallbacks(formSet, EngineAction::Submitted);
      leaveFormSet();
      break;
    case BrowserActionRequest::Exit:
      FormDiscardRequested = true;
      DiscardFormSet(key);
      leaveFormSet();
      break;
    case BrowserActionRequest::FormSubmitExit:
      SubmitPage(page);
      leavePage();
      break;
    case BrowserActionRequest::FormDiscardExit:
      FormDiscardRequested = true;
      DiscardPage(page);
      leavePage();
      break;
    case BrowserActionRequest::FormApply: SubmitPage(page); break;
    case BrowserActionRequest::FormDiscard:
      FormDiscardRequested = true;
      DiscardPage(page);
      break;
    default: break;  // none, and requests this engine does not know
  }
  FormList().clear();
  return EFI_SUCCESS;
}

}  // namespace foyer
