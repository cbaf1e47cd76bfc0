#pragma once

// The evaluator's view of the engine's pages, controls and variable caches.

#include "engine/expressions/expression.h"
#include "engine/forms/records.h"

namespace foyer {

class EngineExpressionEnvironment final : public ExpressionEnvironment {
 public:
  Result<ExpressionValue> GetQuestionValue(uint16_t questionId, uint16_t page, const uint8_t* check) override;
  Status SetQuestionValue(uint16_t questionId, uint16_t page, const ExpressionValue& value) override;
  Result<ExpressionSite> FindRule(uint8_t ruleId, uint16_t page) override;
  std::optional<uint16_t> FindPageByFormSetGuid(const Guid& formSet) override;
  std::vector<uint16_t> FindPagesByDevicePath(StringView devicePath) override;
  std::optional<StoreAccess> FindStore(HiiHandle handle, uint16_t varStoreId) override;
  Status ReadVariable(uint32_t variable, uint32_t offset, MutableByteSpan bytes) override;
  Status WriteVariable(uint32_t variable, uint32_t offset, ByteSpan bytes) override;
};

// The bytes that hold an address of a control's IFR: its form set's package copy or a private copy of its own.
Result<ByteSpan> ExpressionBytesHolding(const uint8_t* address);
ByteSpan PrivateIfrCopyHolding(const uint8_t* address);

// An expression of the control that starts at `start`.
Result<ExpressionSite> SiteOf(const ControlRecord& control, const uint8_t* start);

// The value of the question that a check record belongs to, while the check's own expression runs.
Result<ExpressionValue> GetCheckOwnerValue(const ControlRecord& check);

// The RULE control with that rule id on the page.
Result<const ControlRecord*> FindRuleControl(uint8_t ruleId, uint16_t page);

// The first page of the form set with that GUID. EFI_INVALID_PARAMETER when there is none.
Result<uint16_t> FindPageByFormSetGuid(const Guid& formSet);

}  // namespace foyer
