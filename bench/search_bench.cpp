// The setup's search walks every question reachable from the main form once: its cost grows with their number.

#include <benchmark/benchmark.h>

#include "engine/forms/form_parser.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/screens/search.h"
#include "platform/base/byte_writer.h"
#include "platform/services/hii_packages.h"
#include "platform/services/ifr_builder.h"
#include "tests/firmware/firmware.h"

namespace foyer::test {
namespace {

constexpr Guid kStoreGuid = "5B2E8C41-7A93-4D06-B1F5-9C3D2E4A6B72"_guid;
constexpr int kQuestionsPerForm = 100;
// The prompts that the questions take in turn. The query matches the first question of each form only, which keeps
// the results well inside their limit.
constexpr StringId kFirstPrompt = 2;
constexpr const char16_t* kPrompts[] = {u"Watchdog Timer", u"Fan Speed Limit", u"Memory Voltage", u"Boot Delay",
                                        u"Power Limit"};
constexpr StringId kMatchingPrompt = kFirstPrompt;
constexpr char16_t kQuery[] = u"watchdog";

ByteVector Strings() {
  constexpr uint8_t kUcs2Block = 0x14, kEndBlock = 0x00;
  constexpr uint32_t kHeaderSize = 4 + 4 + 4 + 32 + 2 + 6;
  ByteWriter body;
  body.Write(kHeaderSize).Write(kHeaderSize).Zeros(32).Write(StringId{1}).WriteAsciiString("en-US");
  body.Write(kUcs2Block).WriteUcs2String(u"Many questions");
  for (const char16_t* prompt : kPrompts) body.Write(kUcs2Block).WriteUcs2String(prompt);
  body.Write(kEndBlock);
  return MakeHiiPackage(HiiPackageType::Strings, body.View());
}

// The setup's main form leads to forms of a hundred one-ofs and numerics each.
ByteVector ManyQuestions(int questions) {
  IfrBuilder ifr;
  const int forms = (questions + kQuestionsPerForm - 1) / kQuestionsPerForm;
  ifr.FormSet(MainFormSetGuid, 1, 1, {PlatformSetupClassGuid}, [&] {
    ifr.VarStore(1, kStoreGuid, "Many", 2 * kQuestionsPerForm);
    ifr.Form(kRootFormId, 1, [&] {
      for (int form = 0; form < forms; ++form) ifr.Goto(static_cast<uint16_t>(1 + form), 1, 1);
    });
    for (int form = 0; form < forms; ++form) {
      ifr.Form(static_cast<uint16_t>(1 + form), 1, [&] {
        for (int i = 0; i < kQuestionsPerForm; ++i) {
          const auto id = static_cast<uint16_t>(0x100 + form * kQuestionsPerForm + i);
          const IfrStorage storage{id, 1, static_cast<uint16_t>(i * 2)};
          const auto prompt =
              i == 0 ? kMatchingPrompt : static_cast<StringId>(kFirstPrompt + 1 + i % (std::size(kPrompts) - 1));
          if (i % 2 == 0) {
            ifr.Numeric(prompt, 1, storage, numeric_flag::kSize2, 0, 100, 1);
          } else {
            ifr.OneOf(prompt, 1, storage, numeric_flag::kSize1, [&] {
              ifr.Option(1, 0, option_flag::kDefault);
              ifr.Option(1, 1);
            });
          }
        }
      });
    }
  });
  return MakeHiiPackageList(MainFormSetGuid, {Strings(), ifr.FormsPackage()});
}

void SearchQuestions(benchmark::State& state) {
  Firmware firmware;
  const auto questions = static_cast<int>(state.range(0));
  const ByteVector list = ManyQuestions(questions);
  if (!AddHiiPackageList(list) || Failed(ParseAllFormSets())) state.SkipWithError("the form set was not parsed");
  const auto expected = static_cast<size_t>(questions / kQuestionsPerForm);
  for (auto _ : state) {
    const std::vector<gui::SearchIndexEntry> found = gui::BuildSearchIndex(kQuery);
    if (found.size() != expected) state.SkipWithError("the search found another number of questions");
    benchmark::DoNotOptimize(found.data());
  }
  FreeParsedSetupData();
}
BENCHMARK(SearchQuestions)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace foyer::test
