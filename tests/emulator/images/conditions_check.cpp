// Parses every form set that the firmware holds, with the variables behind them, and evaluates the conditions of
// every control: what other people's forms need of the expression evaluator. It reports what came of it.

#include "engine/expressions/conditions.h"
#include "engine/expressions/engine_environment.h"
#include "engine/forms/form_parser.h"
#include "engine/forms/setup_database.h"
#include "engine/values/variable_storage.h"
#include "platform/base/hex.h"
#include "platform/services/status_code.h"
#include "platform/uefi/image.h"
#include "tests/emulator/images/parse_summary.h"

namespace foyer {
namespace {

constexpr size_t kResultCodes = 8;
constexpr size_t kBytesShown = 24;

struct Tally {
  uint32_t controls = 0, conditioned = 0;
  uint32_t missing = 0;     // a question that the lists lack
  uint32_t unreadable = 0;  // a question whose variable could not be read
  uint32_t other = 0;
  uint32_t results[kResultCodes] = {};
};

void Evaluate(uint32_t number, const ControlRecord& control, Tally& tally) {
  ++tally.controls;
  ++tally.results[static_cast<uint8_t>(EvaluateControlConditions(control)) % kResultCodes];
  if (control.condition == 0) return;
  ++tally.conditioned;
  ExpressionValue value;
  size_t length = 0;
  const Status status = EvaluateExpression(control, value, length);
  if (Succeeded(status)) return;
  if (status == EFI_NOT_FOUND) {
    ++tally.missing;
  } else if (status == EFI_INVALID_PARAMETER) {
    ++tally.unreadable;
  } else {
    ++tally.other;
  }
  const Result<ByteSpan> ifr = ExpressionBytesHolding(control.Condition());
  const size_t at = ifr ? static_cast<size_t>(control.Condition() - ifr->data()) : 0;
  const ByteSpan bytes = ifr ? ifr->subspan(at, std::min(kBytesShown, ifr->size() - at)) : ByteSpan();
  DebugPrint(u"condition failed page=%d question=%x status=%r length=%d ifr=%s", number, control.questionId + 0, status,
             length, BytesToHexConfig(bytes));
}

}  // namespace

Status ImageMain(Handle, SystemTable*) {
  // As the driver does: the database's variables take the fixed indices, when it is there.
  DebugPrint(u"forms database=%r", LoadSetupDatabase());
  const Status parse = ParseAllFormSets();
  const ParseSummary summary = SummarizeParse();
  DebugPrint(u"forms parse=%r formsets=%d pages=%d controls=%d", parse, summary.formSets, summary.pages,
             summary.controls);
  DebugPrint(u"forms cache=%r", BuildVariableCache());
  {
    ScopedConditionMode mode(ConditionModeSetting::EvaluateDisableIf);
    RunReadExpressionsAllPages();
  }

  Tally tally;
  const PageList& pages = Forms().pages;
  for (uint32_t number = 0; number < pages.Count(); ++number) {
    const PageRecord* page = pages.Page(static_cast<uint16_t>(number));
    for (uint32_t i = 0; page != nullptr && page->ServesForm() && i < page->controlCount; ++i) {
      if (const ControlRecord* control = Forms().controls.At(page->ControlOffset(i))) Evaluate(number, *control, tally);
    }
  }
  DebugPrint(
      u"conditions controls=%d conditioned=%d missing=%d unreadable=%d other=%d shown=%d suppressed=%d "
      u"grey=%d disabled=%d",
      tally.controls, tally.conditioned, tally.missing, tally.unreadable, tally.other, tally.results[0],
      tally.results[1], tally.results[3], tally.results[7]);
  return EFI_SUCCESS;
}

}  // namespace foyer
