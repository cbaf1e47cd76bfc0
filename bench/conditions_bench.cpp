// Evaluating the conditions of every control grows with the number of questions, not with its square.

#include <benchmark/benchmark.h>

#include "engine/expressions/conditions.h"
#include "engine/forms/form_parser.h"
#include "engine/values/variable_cache.h"
#include "platform/services/hii_packages.h"
#include "platform/services/ifr_builder.h"
#include "tests/firmware/firmware.h"

namespace foyer::test {
namespace {

constexpr Guid kFormSetGuid = "4D8F0B26-3E5C-4A79-9B2D-6F4A8C0E1D32"_guid;
constexpr Guid kStoreGuid = "4D8F0B26-3E5C-4A79-9B2D-6F4A8C0E1D33"_guid;
constexpr int kQuestionsPerForm = 100;
constexpr uint16_t kStoreSize = 0xFFFF;

// Forms of a hundred questions; each odd one is suppressed by the one before it, each even one greyed out by an
// expression over the first question of its form.
ByteVector ConditionedQuestions(int questions) {
  IfrBuilder ifr;
  ifr.FormSet(kFormSetGuid, 2, 3, {PlatformSetupClassGuid}, [&] {
    ifr.VarStore(1, kStoreGuid, "Conditioned", kStoreSize);
    const int forms = (questions + kQuestionsPerForm - 1) / kQuestionsPerForm;
    ifr.Form(1, 4, [&] {
      for (int form = 0; form < forms; ++form) ifr.Goto(static_cast<uint16_t>(2 + form), 5, 6);
    });
    for (int form = 0; form < forms; ++form) {
      ifr.Form(static_cast<uint16_t>(2 + form), 4, [&] {
        const auto first = static_cast<uint16_t>(0x100 + form * kQuestionsPerForm);
        for (int i = 0; i < kQuestionsPerForm; ++i) {
          const auto id = static_cast<uint16_t>(first + i);
          const auto question = [&] {
            ifr.Numeric(7, 8, {id, 1, static_cast<uint16_t>(i)}, numeric_flag::kSize1, 0, 100, 1);
          };
          if (i % 2 == 1) {
            ifr.SuppressIf([&] { ifr.EqIdVal(static_cast<uint16_t>(id - 1), 3); }, question);
          } else {
            ifr.GrayOutIf(
                [&] {
                  ifr.QuestionRef(first);
                  ifr.Constant(IfrValueType::Uint8, 2);
                  ifr.Operator(IfrOp::Multiply);
                  ifr.Constant(IfrValueType::Uint8, 10);
                  ifr.Operator(IfrOp::GreaterThan);
                },
                question);
          }
        }
      });
    }
  });
  return MakeHiiPackageList(kFormSetGuid, {ifr.FormsPackage()});
}

void EvaluateConditions(benchmark::State& state) {
  Firmware firmware;
  if (!AddHiiPackageList(ConditionedQuestions(static_cast<int>(state.range(0))))) {
    state.SkipWithError("the form set was not installed");
  }
  if (Failed(ParseAllFormSets())) state.SkipWithError("the parse failed");
  VariableCache cache;
  cache.Resize(Forms().variables.Count());
  for (uint32_t i = 0; i < cache.Count(); ++i) cache.Entry(i) = *Bytes::Allocate(kStoreSize);
  InstallCache(CacheKind::Current, std::move(cache));

  for (auto _ : state) {
    size_t hidden = 0;
    const PageList& pages = Forms().pages;
    for (uint32_t number = 0; number < pages.Count(); ++number) {
      const PageRecord* page = pages.Page(static_cast<uint16_t>(number));
      for (uint32_t i = 0; page != nullptr && page->ServesForm() && i < page->controlCount; ++i) {
        const ControlRecord* control = Forms().controls.At(page->ControlOffset(i));
        hidden += EvaluateControlConditions(*control) != ConditionResult::Shown;
      }
    }
    benchmark::DoNotOptimize(hidden);
  }
  FreeParsedSetupData();
}
BENCHMARK(EvaluateConditions)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace foyer::test
