// The conditions and expressions of another driver's form, as the engine meets them after parsing: the input is the
// body of a form in an otherwise well-formed form set over a small store.

#include "engine/expressions/conditions.h"
#include "engine/forms/form_parser.h"
#include "engine/strings/strings.h"
#include "engine/values/variable_cache.h"
#include "platform/services/hii_packages.h"
#include "platform/services/ifr_builder.h"
#include "strings/foyer.h"
#include "tests/firmware/firmware.h"

namespace foyer::test {
namespace {

// Splices the input into a small form set, installs it as a package list, parses it and runs the
// condition and expression evaluators over the resulting pages and controls. One firmware instance
// serves the whole process, and the variable cache and condition mode are global. The cache is
// installed before anything is evaluated, and the package list stays in place until evaluation is
// over.
constexpr Guid kFormSet = "7A1B2C3D-0000-4000-8000-000000000001"_guid;
constexpr Guid kStore = "7A1B2C3D-0000-4000-8000-0000000000AA"_guid;
constexpr Guid kList = "7A1B2C3D-0000-4000-8000-0000000000FF"_guid;
constexpr uint16_t kStoreSize = 64;
constexpr size_t kClosingEnds = 2 * 2;  // the form's END and the form set's

void Prepare() {
  static Firmware* firmware = nullptr;
  if (firmware != nullptr) return;
  firmware = new Firmware();
  EngineHiiHandle = *AddHiiPackageList(str::PackageList());
  LanguageList = {{"en-US"}};
}

ByteVector FormsAround(ByteSpan body) {
  IfrBuilder ifr;
  ifr.FormSet(kFormSet, 2, 3, {PlatformSetupClassGuid}, [&] {
    ifr.VarStore(1, kStore, "Fuzz", kStoreSize);
    ifr.Form(1, 4, [&] { ifr.Numeric(5, 6, {.questionId = 1, .varStore = 1}, numeric_flag::kSize1, 0, 9, 1); });
  });
  ByteVector opcodes(ifr.View().begin(), ifr.View().end());
  // The builder has already closed both scopes, so the input goes in four bytes before the end:
  // after the numeric question, still inside the form, with the two 2-byte ENDs behind it.
  opcodes.insert(opcodes.end() - kClosingEnds, body.begin(), body.end());
  return MakeHiiPackage(HiiPackageType::Forms, opcodes);
}

void EvaluateEverything() {
  VariableCache cache;
  cache.Resize(Forms().variables.Count());
  for (uint32_t i = 0; i < cache.Count(); ++i) cache.Entry(i) = *Bytes::Allocate(kStoreSize);
  InstallCache(CacheKind::Current, std::move(cache));

  const PageList& pages = Forms().pages;
  for (uint32_t number = 0; number < pages.Count(); ++number) {
    const PageRecord* page = pages.Page(static_cast<uint16_t>(number));
    if (page == nullptr || !page->ServesForm()) continue;
    for (uint32_t i = 0; i < page->controlCount; ++i) {
      const ControlRecord* control = Forms().controls.At(page->ControlOffset(i));
      if (control == nullptr) continue;
      // The mode is global and the loop leaves EvaluateDisableIf set, so the value, compare and
      // write expressions below run in that mode.
      for (const ConditionModeSetting mode : {ConditionModeSetting::RunTime, ConditionModeSetting::EvaluateDisableIf}) {
        ConditionMode = mode;
        EvaluateControlConditions(*control);
      }
      uint8_t value[kStoreSize] = {};
      // The result is held against the 64-byte buffer: 64 fills it exactly and passes, 65 panics.
      if (EvaluateValueExpression(*control, value) > kStoreSize) Panic("a default wider than its question");
      GetConditionCompareValue(*control, nullptr);
      if (control->opcode != 0) RunWriteExpressions(*control);
    }
    RunReadExpressionsOfPage(static_cast<uint16_t>(number));
    ShowPageWarnings(*page);
  }
  CheckNoSubmitConditions();
  // Later inputs run in the same process, so the mode must not stay at EvaluateDisableIf.
  ConditionMode = ConditionModeSetting::RunTime;
}

}  // namespace
}  // namespace foyer::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace foyer;
  test::Prepare();
  const ByteVector forms = test::FormsAround(ByteSpan(data, size));
  const Result<HiiHandle> handle = AddHiiPackageList(MakeHiiPackageList(test::kList, {forms}));
  if (!handle) return 0;
  if (Succeeded(ParseAllFormSets())) test::EvaluateEverything();
  // The list GUID is the same for each input, so this list goes before the next is added, even
  // when parsing failed.
  RemoveHiiPackageList(*handle);
  return 0;
}
