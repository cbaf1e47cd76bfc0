// Forms packages come from other drivers: whatever their bytes, parsing them into pages, controls and variables,
// reading their questions back and evaluating their conditions stays inside the package and ends.

#include "engine/expressions/conditions.h"
#include "engine/forms/form_parser.h"
#include "engine/forms/questions.h"
#include "engine/forms/references.h"
#include "engine/strings/strings.h"
#include "platform/services/hii_packages.h"
#include "strings/foyer.h"
#include "tests/firmware/firmware.h"

namespace foyer::test {
namespace {

// Wraps the input as a forms package, installs and parses it, then reads the parsed lists back
// through the question getters, option builder, reference resolver and condition evaluator. Most
// results are dropped, since the calls are made for the reads they cause. The panics guard the
// links between the lists: page numbers, control offsets and variable indexes must resolve. Parsed
// data and the package list are both released before the next input.
constexpr Guid kListGuid = "0E5A1C3B-7D29-4F86-A1B4-C3D5E7F90A12"_guid;
constexpr Guid kFormSetGuid = "0E5A1C3B-7D29-4F86-A1B4-C3D5E7F90A13"_guid;

void Prepare() {
  static Firmware* firmware = nullptr;
  if (firmware != nullptr) return;
  firmware = new Firmware();
  EngineHiiHandle = *AddHiiPackageList(str::PackageList());
  LanguageList = {{"en-US"}};
}

// Bytes that do not start a form set are the body of one of the platform-setup class, so that they get parsed.
ByteVector FormsPackage(ByteSpan input) {
  ByteWriter ifr;
  if (!input.empty() && input[0] == static_cast<uint8_t>(IfrOp::FormSet)) {
    ifr.Append(input);
  } else {
    // The length covers 23 bytes of fixed fields (opcode, length, 16-byte GUID, two 2-byte string
    // ids, flags) and one 16-byte class GUID, 39 in all. The scope bit makes the input the form
    // set's body until an END closes it.
    ifr.Write(IfrOp::FormSet).Write(static_cast<uint8_t>((23 + 16) | kIfrScopeBit)).Write(kFormSetGuid);
    ifr.Write(StringId{1}).Write(StringId{1}).Write(uint8_t{1}).Write(PlatformSetupClassGuid);
    ifr.Append(input).Write(IfrOp::End).Write(uint8_t{2});
  }
  return MakeHiiPackage(HiiPackageType::Forms, ifr.View());
}

void ReadEverything() {
  const EngineForms& forms = Forms();
  for (uint32_t number = 0; number < forms.pages.Count(); ++number) {
    const PageRecord* page = forms.pages.Page(static_cast<uint16_t>(number));
    // Numbers below the count must give a page, so null here is an error and not a page to skip.
    if (page == nullptr) Panic("a page of the list cannot be read");
    for (uint32_t i = 0; i < page->controlCount; ++i) {
      ControlRecord* control = forms.controls.At(page->ControlOffset(i));
      if (control == nullptr) Panic("a page names a control that is not in the list");
      const ByteSpan opcode = OpcodeOf(*control);
      GetQuestionPromptId(opcode);
      GetQuestionHelpId(opcode);
      GetQuestionMinimum(opcode);
      GetQuestionMaximum(opcode);
      GetQuestionStep(opcode);
      GetQuestionStorageWidth(opcode);
      GetQuestionStorageOffset(*control);
      GetOptionValueType(*control);
      (void)BuildOptionList(*control);
      ResolveCrossFormSetReference(*page, *control);
      for (const ConditionModeSetting mode : {ConditionModeSetting::RunTime, ConditionModeSetting::EvaluateDisableIf}) {
        ConditionMode = mode;
        EvaluateControlConditions(*control);
      }
      // Reset for each control, so that the getters for the next one do not run in the
      // EvaluateDisableIf mode left by the loop.
      ConditionMode = ConditionModeSetting::RunTime;
      // Index 0 passes even when the list is empty. With three variables, index 2 is the last
      // allowed and 3 panics.
      if (control->variable >= forms.variables.Count() && control->variable != 0) {
        Panic("a control names a variable that is not in the list");
      }
    }
  }
}

}  // namespace
}  // namespace foyer::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace foyer;
  test::Prepare();
  const ByteVector package = test::FormsPackage({data, size});
  const Result<HiiHandle> handle = AddHiiPackageList(MakeHiiPackageList(test::kListGuid, {package}));
  if (!handle) return 0;
  if (Succeeded(ParseAllFormSets())) test::ReadEverything();
  // Runs after a failed parse too, and before the package list that the records were parsed from
  // is removed.
  FreeParsedSetupData();
  RemoveHiiPackageList(*handle);
  return 0;
}
