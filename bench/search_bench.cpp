// The search walks every question reachable from the main form and compares its prompt: its cost grows with the
// number of questions, not with its square.

#include <benchmark/benchmark.h>

#include "engine/forms/form_parser.h"
#include "guisetup/screens/search.h"
#include "platform/base/byte_writer.h"
#include "platform/base/format.h"
#include "platform/services/hii_packages.h"
#include "platform/services/ifr_builder.h"
#include "tests/firmware/firmware.h"

namespace foyer::test {
namespace {

constexpr Guid kStoreGuid = "6E2B9C41-7D3A-4F15-9B80-2C4D6E8FA013"_guid;
constexpr uint16_t kMainForm = 10000;
constexpr int kQuestionsPerForm = 100;
constexpr StringId kTitle = 1, kOff = 2, kOn = 3, kFirstPrompt = 4;

ByteVector Strings(int questions) {
  constexpr uint8_t kUcs2Block = 0x14, kEndBlock = 0x00;
  ByteWriter body;
  const uint32_t headerSize = 4 + 4 + 4 + 32 + 2 + 6;
  body.Write(headerSize).Write(headerSize).Zeros(32).Write(StringId{1}).WriteAsciiString("en-US");
  body.Write(kUcs2Block).WriteUcs2String(u"Many settings");
  body.Write(kUcs2Block).WriteUcs2String(u"Off");
  body.Write(kUcs2Block).WriteUcs2String(u"On");
  for (int question = 0; question < questions; ++question) {
    body.Write(kUcs2Block).WriteUcs2String(Format(u"Setting %d", question));
  }
  body.Write(kEndBlock);
  return MakeHiiPackage(HiiPackageType::Strings, body.View());
}

// The main form leads to forms of a hundred one-ofs each, every prompt a string of its own.
ByteVector ManyQuestions(int questions) {
  IfrBuilder ifr;
  const int forms = (questions + kQuestionsPerForm - 1) / kQuestionsPerForm;
  ifr.FormSet(MainFormSetGuid, kTitle, kTitle, {PlatformSetupClassGuid}, [&] {
    ifr.VarStore(1, kStoreGuid, "Many", 0xFFFF);
    ifr.Form(kMainForm, kTitle, [&] {
      for (int form = 0; form < forms; ++form) ifr.Goto(static_cast<uint16_t>(kMainForm + 1 + form), kTitle, kTitle);
    });
    for (int form = 0; form < forms; ++form) {
      ifr.Form(static_cast<uint16_t>(kMainForm + 1 + form), kTitle, [&] {
        for (int i = 0; i < kQuestionsPerForm; ++i) {
          const int question = form * kQuestionsPerForm + i;
          const auto prompt = static_cast<StringId>(kFirstPrompt + question);
          ifr.OneOf(prompt, prompt, {static_cast<uint16_t>(0x100 + question), 1, static_cast<uint16_t>(i)},
                    numeric_flag::kSize1, [&] {
                      ifr.Option(kOff, 0, option_flag::kDefault);
                      ifr.Option(kOn, 1);
                    });
        }
      });
    }
  });
  return MakeHiiPackageList(MainFormSetGuid, {ifr.FormsPackage(), Strings(questions)});
}

void SearchQuestions(benchmark::State& state) {
  Firmware firmware;
  const ByteVector list = ManyQuestions(static_cast<int>(state.range(0)));
  if (!AddHiiPackageList(list)) state.SkipWithError("the form set was not installed");
  if (Failed(ParseAllFormSets())) state.SkipWithError("the parse failed");
  for (auto _ : state) {
    // A word that no prompt holds: every question is looked at.
    const auto found = gui::BuildSearchIndex(u"ZZ");
    benchmark::DoNotOptimize(found.size());
  }
  FreeParsedSetupData();
}
BENCHMARK(SearchQuestions)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace foyer::test
