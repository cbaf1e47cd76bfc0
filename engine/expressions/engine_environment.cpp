// Expressions over the engine's own lists: questions are found on pages, values come from the current-value cache.

#include "engine/expressions/engine_environment.h"

#include <algorithm>

#include "engine/expressions/evaluation.h"
#include "engine/forms/form_parser.h"
#include "engine/forms/questions.h"
#include "engine/forms/references.h"
#include "engine/strings/strings.h"
#include "engine/values/config_routing.h"
#include "engine/values/variable_cache.h"
#include "platform/services/device_path.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"

namespace foyer {
namespace {

// The setup passwords: a question at one of these offsets reads as 1 when its password is set.
constexpr uint32_t kPasswordFieldSize = 40;
constexpr uint32_t kPasswordOffsets[] = {0, kPasswordFieldSize};

HiiHandle HandleOf(uint64_t handle) { return reinterpret_cast<HiiHandle>(handle); }

ControlRecord* ControlAt(const PageRecord& page, uint32_t index) {
  return Forms().controls.At(page.ControlOffset(index));
}

// The control of a question: on the page first, then on every page of its form set.
ControlRecord* FindQuestionControl(uint16_t questionId, const PageRecord& page, const uint8_t* check) {
  for (uint32_t i = 0; i < page.controlCount; ++i) {
    ControlRecord* control = ControlAt(page, i);
    if (control == nullptr || control->questionId != questionId) continue;
    // While a check runs, its own record is what its question id (0) names.
    if (check != nullptr ? control->Condition() == check : !IsCheckControl(control->Type())) return control;
  }
  const PageList& pages = Forms().pages;
  for (uint32_t number = 0; number < pages.Count(); ++number) {
    const PageRecord* other = pages.Page(static_cast<uint16_t>(number));
    if (other == nullptr || other->handle != page.handle) continue;
    for (uint32_t i = 0; i < other->controlCount; ++i) {
      ControlRecord* control = ControlAt(*other, i);
      if (control != nullptr && control->questionId == questionId) return control;
    }
  }
  return nullptr;
}

Result<const PageRecord*> PageWithHandle(uint16_t number) {
  const PageRecord* page = Forms().pages.Page(number);
  if (page == nullptr || page->handle == kEmptyPageHandle) return EFI_NOT_FOUND;
  return page;
}

// The nearest control before `position` on the page that is not a check record.
ControlRecord* OwnerBefore(const PageRecord& page, uint32_t position) {
  for (uint32_t i = std::min(position, page.controlCount); i-- > 0;) {
    ControlRecord* control = ControlAt(page, i);
    if (control != nullptr && !IsCheckControl(control->Type())) return control;
  }
  return nullptr;
}

std::optional<uint32_t> PositionOf(const PageRecord& page, const ControlRecord& control) {
  for (uint32_t i = 0; i < page.controlCount; ++i) {
    if (ControlAt(page, i) == &control) return i;
  }
  return std::nullopt;
}

bool ScopeHoldsThis(ByteSpan ifr, size_t at) {
  const Result<size_t> end = SkipIfrScope(ifr, at);
  if (!end) return false;
  for (size_t position = at; position < *end;) {
    const Result<IfrOpcode> opcode = ReadIfrOpcode(ifr, position);
    if (!opcode) return false;
    if (opcode->Is(IfrOp::This)) return true;
    position = opcode->Next();
  }
  return false;
}

// The stored value of a question's control, as a UINT64 of its first bytes.
Result<ExpressionValue> ReadControlValue(const ControlRecord& control) {
  ExpressionValue value = ExpressionValue::OfType(IfrType::Uint64);
  const ByteSpan opcode = OpcodeOf(control);
  if (control.opcode == 0) return value;
  const uint32_t offset = GetQuestionStorageOffset(control);
  if (control.variable == kPasswordVariable &&
      std::find(std::begin(kPasswordOffsets), std::end(kPasswordOffsets), offset) != std::end(kPasswordOffsets)) {
    uint8_t password[kPasswordFieldSize] = {};
    TRY(GetVariableValue(control.variable, offset, kPasswordFieldSize, password));
    const bool set = std::any_of(std::begin(password), std::end(password), [](uint8_t byte) { return byte != 0; });
    value.SetNumber(set ? 1 : 0);
    return value;
  }
  const uint32_t width = std::min<uint32_t>(GetQuestionStorageWidth(opcode), sizeof(uint64_t));
  if (width > 0) TRY(GetVariableValue(control.variable, offset, width, value.payload));
  return value;
}

}  // namespace

Result<ByteSpan> ExpressionBytesHolding(const uint8_t* address) {
  const ByteSpan bytes = PackageHolding(address);
  if (bytes.empty()) return EFI_INVALID_PARAMETER;
  return bytes;
}

Result<ExpressionSite> SiteOf(const ControlRecord& control, const uint8_t* start) {
  const ByteSpan ifr = TRY(ExpressionBytesHolding(start));
  return ExpressionSite{.ifr = ifr,
                        .start = static_cast<size_t>(start - ifr.data()),
                        .rule = control.Is(ControlType::Rule),
                        .handle = HandleOf(control.handle),
                        .page = control.page,
                        .questionId = control.questionId};
}

Result<ExpressionValue> GetQuestionValueById(uint16_t questionId, uint16_t pageNumber, const uint8_t* check) {
  const PageRecord* page = TRY(PageWithHandle(pageNumber));
  const ControlRecord* control = FindQuestionControl(questionId, *page, check);
  if (control == nullptr) return EFI_NOT_FOUND;
  if (control->opcode == 0 && IsCheckControl(control->Type())) return GetCheckOwnerValue(*control);
  return ReadControlValue(*control);
}

Result<ExpressionValue> GetCheckOwnerValue(const ControlRecord& check) {
  const PageRecord* page = TRY(PageWithHandle(check.page));
  const ByteSpan ifr = TRY(ExpressionBytesHolding(check.Condition()));
  if (!ScopeHoldsThis(ifr, static_cast<size_t>(check.Condition() - ifr.data()))) return EFI_UNSUPPORTED;
  const std::optional<uint32_t> position = PositionOf(*page, check);
  const ControlRecord* owner = position ? OwnerBefore(*page, *position) : nullptr;
  if (owner == nullptr) return EFI_UNSUPPORTED;
  if (!owner->Is(ControlType::String)) return ReadControlValue(*owner);

  // A text question: its whole text, as a string of the form set.
  const uint16_t width = GetQuestionStorageWidth(OpcodeOf(*owner));
  std::vector<char16_t> text(width / sizeof(char16_t) + 1);
  TRY(GetVariableValue(owner->variable, GetQuestionStorageOffset(*owner), width, text.data()));
  const StringView stored = ViewOf(text.data());
  if (stored.empty()) return EFI_NOT_STARTED;
  return ExpressionValue::OfString(TRY(ExpressionStrings.Make(HandleOf(owner->handle), stored)));
}

Status SetQuestionValueById(uint16_t questionId, uint16_t pageNumber, const ExpressionValue& value) {
  const PageRecord* page = TRY(PageWithHandle(pageNumber));
  const ControlRecord* control = FindQuestionControl(questionId, *page, nullptr);
  if (control == nullptr || control->opcode == 0) return EFI_SUCCESS;
  const uint32_t width = std::min<uint32_t>(GetQuestionStorageWidth(OpcodeOf(*control)), sizeof(uint64_t));
  if (width == 0) return EFI_SUCCESS;
  return SetVariableValue(control->variable, GetQuestionStorageOffset(*control), width, value.payload);
}

Result<const ControlRecord*> FindRuleControl(uint8_t ruleId, uint16_t pageNumber) {
  const PageRecord* page = TRY(PageWithHandle(pageNumber));
  for (uint32_t i = 0; i < page->controlCount; ++i) {
    const ControlRecord* control = ControlAt(*page, i);
    if (control != nullptr && control->Is(ControlType::Rule) && control->questionId == ruleId) return control;
  }
  return EFI_NOT_FOUND;
}

Result<uint16_t> FindPageByFormSetGuid(const Guid& formSet) {
  const PageList& pages = Forms().pages;
  if (!pages.Present() || !Forms().formSets.Present()) return EFI_INVALID_PARAMETER;
  for (uint32_t number = 0; number < pages.Count(); ++number) {
    const PageRecord* page = pages.Page(static_cast<uint16_t>(number));
    // The root and empty pages hold no form of the form set.
    if (page == nullptr || !page->ServesForm()) continue;
    const FormSetGuidEntry* entry = Forms().formSets.Entry(page->formSetIndex);
    if (entry != nullptr && entry->guid == formSet) return static_cast<uint16_t>(number);
  }
  return EFI_INVALID_PARAMETER;
}

Result<ExpressionValue> EngineExpressionEnvironment::GetQuestionValue(uint16_t questionId, uint16_t page,
                                                                      const uint8_t* check) {
  return GetQuestionValueById(questionId, page, check);
}

Status EngineExpressionEnvironment::SetQuestionValue(uint16_t questionId, uint16_t page, const ExpressionValue& value) {
  return SetQuestionValueById(questionId, page, value);
}

Result<ExpressionSite> EngineExpressionEnvironment::FindRule(uint8_t ruleId, uint16_t page) {
  const ControlRecord* rule = TRY(FindRuleControl(ruleId, page));
  return SiteOf(*rule, rule->Condition());
}

std::optional<uint16_t> EngineExpressionEnvironment::FindPageByFormSetGuid(const Guid& formSet) {
  const Result<uint16_t> page = foyer::FindPageByFormSetGuid(formSet);
  if (!page) return std::nullopt;
  return *page;
}

// The top-level pages whose form set's driver has that device path, as the firmware's converter writes it.
std::vector<uint16_t> EngineExpressionEnvironment::FindPagesByDevicePath(StringView devicePath) {
  std::vector<uint16_t> found;
  auto* converter = LocateProtocol<DevicePathToTextProtocol>();
  if (converter == nullptr || converter->ConvertDevicePathToText == nullptr) return found;
  const PageList& pages = Forms().pages;
  for (uint32_t number = 0; number < pages.Count(); ++number) {
    const PageRecord* page = pages.Page(static_cast<uint16_t>(number));
    if (page == nullptr || !page->ServesForm() || page->parentPage != kRootPage) continue;
    const Result<const DevicePathProtocol*> path = GetHiiHandleDevicePath(page->handle);
    if (!path || Failed(ValidateDevicePath(*path))) continue;
    char16_t* text = converter->ConvertDevicePathToText(*path, false, false);
    if (text == nullptr) continue;
    if (ViewOf(text) == devicePath) found.push_back(static_cast<uint16_t>(number));
    FreePool(text);
  }
  return found;
}

std::optional<StoreAccess> EngineExpressionEnvironment::FindStore(HiiHandle handle, uint16_t varStoreId) {
  ControlRecord owner{};
  owner.handle = reinterpret_cast<uint64_t>(handle);
  const Result<uint32_t> index = GetVariableIndexByStoreId(varStoreId, owner);
  const VariableRecord* variable = index ? Forms().variables.Variable(*index) : nullptr;
  if (variable == nullptr) return std::nullopt;
  return StoreAccess{*index, variable->storageFlags};
}

Status EngineExpressionEnvironment::ReadVariable(uint32_t variable, uint32_t offset, MutableByteSpan bytes) {
  return GetVariableValue(variable, offset, static_cast<uint32_t>(bytes.size()), bytes.data());
}

Status EngineExpressionEnvironment::WriteVariable(uint32_t variable, uint32_t offset, ByteSpan bytes) {
  return SetVariableValue(variable, offset, static_cast<uint32_t>(bytes.size()), bytes.data());
}

Status EvaluateExpression(const ControlRecord& control, ExpressionValue& result, size_t& length) {
  result.type = IfrType::Other;
  length = 0;
  const ExpressionSite site = TRY(SiteOf(control, control.Condition()));
  EngineExpressionEnvironment environment;
  return EvaluateExpression(site, environment, result, length);
}

ExpressionValue EvaluateReadWriteExpression(const uint8_t* opcode, const ControlRecord& control) {
  const Result<ExpressionSite> site = SiteOf(control, opcode);
  if (!site) return ExpressionValue::OfType(IfrType::Undefined);
  EngineExpressionEnvironment environment;
  return EvaluateReadWriteExpression(*site, environment);
}

}  // namespace foyer
