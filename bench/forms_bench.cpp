// Parsing, and evaluating the conditions of, a form set grows with the number of its questions, not with its
// square.

#include <benchmark/benchmark.h>

#include "engine/expressions/expression.h"
#include "engine/forms/form_parser.h"
#include "engine/strings/strings.h"
#include "platform/services/hii_packages.h"
#include "platform/services/ifr_builder.h"
#include "tests/firmware/firmware.h"

namespace foyer::test {
namespace {

constexpr Guid kFormSetGuid = "3C7E9A15-2D4B-4F68-8A1C-5E3F7B9D0C21"_guid;
constexpr Guid kStoreGuid = "3C7E9A15-2D4B-4F68-8A1C-5E3F7B9D0C22"_guid;
constexpr int kQuestionsPerForm = 100;

// One form set of `questions` one-ofs and numerics, a hundred to a form, every second one under a condition.
ByteVector ManyQuestions(int questions) {
  IfrBuilder ifr;
  ifr.FormSet(kFormSetGuid, 2, 3, {PlatformSetupClassGuid}, [&] {
    ifr.VarStore(1, kStoreGuid, "Many", 0xFFFF);
    const int forms = (questions + kQuestionsPerForm - 1) / kQuestionsPerForm;
    ifr.Form(1, 4, [&] {
      for (int form = 0; form < forms; ++form) ifr.Goto(static_cast<uint16_t>(2 + form), 5, 6);
    });
    for (int form = 0; form < forms; ++form) {
      ifr.Form(static_cast<uint16_t>(2 + form), 4, [&] {
        for (int i = 0; i < kQuestionsPerForm; ++i) {
          const auto id = static_cast<uint16_t>(0x100 + form * kQuestionsPerForm + i);
          const IfrStorage storage{id, 1, static_cast<uint16_t>(i * 2)};
          const auto question = [&] {
            if (i % 2 == 0) {
              ifr.Numeric(7, 8, storage, numeric_flag::kSize2, 0, 100, 1,
                          [&] { ifr.Default(kStandardDefaultId, IfrValueType::Uint16, 5); });
            } else {
              ifr.OneOf(7, 8, storage, numeric_flag::kSize1, [&] {
                ifr.Option(9, 0, option_flag::kDefault);
                ifr.Option(10, 1);
              });
            }
          };
          if (i % 2 == 1) {
            ifr.SuppressIf([&] { ifr.EqIdVal(static_cast<uint16_t>(id - 1), 3); }, question);
          } else {
            question();
          }
        }
      });
    }
  });
  return MakeHiiPackageList(kFormSetGuid, {ifr.FormsPackage()});
}

void ParseQuestions(benchmark::State& state) {
  Firmware firmware;
  const ByteVector list = ManyQuestions(static_cast<int>(state.range(0)));
  if (!AddHiiPackageList(list)) state.SkipWithError("the form set was not installed");
  for (auto _ : state) {
    if (Failed(ParseAllFormSets())) state.SkipWithError("the parse failed");
    size_t shown = 0;
    Forms().controls.ForEach([&shown](uint32_t, const ControlRecord& control) {
      if (control.condition != 0) shown += EvaluateControlConditions(control) == ConditionResult::Shown;
    });
    benchmark::DoNotOptimize(shown);
  }
  FreeParsedSetupData();
}
BENCHMARK(ParseQuestions)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace foyer::test
