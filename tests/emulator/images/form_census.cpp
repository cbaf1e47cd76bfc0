// Parses every form set of the machine's HII database as setup does, evaluates the conditions of every control, and
// reports what it found.

#include "engine/expressions/expression.h"
#include "engine/forms/form_parser.h"
#include "engine/forms/ifr_walk.h"
#include "engine/forms/setup_database.h"
#include "engine/values/variable_storage.h"
#include "platform/services/hii_packages.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/uefi/image.h"
#include "tests/emulator/images/parse_summary.h"

namespace foyer {
namespace {

void ReportFormSets() {
  const EngineForms& forms = Forms();
  for (size_t i = 0; i + 1 < forms.formSetRecords.size(); ++i) {
    const FormSetRecord& record = forms.formSetRecords[i];
    if (record.handle == 0) continue;
    uint32_t pages = 0;
    for (uint32_t number = 0; number < forms.pages.Count(); ++number) {
      const PageRecord* page = forms.pages.Page(static_cast<uint16_t>(number));
      if (page != nullptr && page->handle == record.handle) ++pages;
    }
    const Guid guid = ReadAt<Guid>(ByteSpan(record.package.data(), record.package.size()), 6).ValueOr({});
    DebugPrint(u"forms set %G class=%d subclass=%d pages=%d", guid, record.classCode, record.subclass, pages);
  }
}

}  // namespace

Status ImageMain(Handle, SystemTable*) {
  for (const Handle handle : AllHandles()) Boot().ConnectController(handle, nullptr, nullptr, true);
  const std::vector<HiiHandle> handles = ListHiiHandles(HiiPackageType::Forms);
  const size_t listed = handles.size();
  // The form sets that the class filter lets through: each of them must be parsed.
  size_t classed = 0;
  for (const HiiHandle handle : handles) {
    const Bytes package = GetFormsPackage(handle);
    if (!package.empty() &&
        IsSetupFormSetClass(OpcodeAt(ByteSpan(package.data(), package.size()), sizeof(HiiPackageHeader))))
      ++classed;
  }
  DebugPrint(u"forms database %r", LoadSetupDatabase());
  const Status parsed = ParseAllFormSets();
  DebugPrint(u"forms parse %r", parsed);
  BuildVariableCache();

  uint32_t conditions = 0, hidden = 0;
  Forms().controls.ForEach([&](uint32_t, const ControlRecord& control) {
    if (control.handle == 0 || control.condition == 0) return;
    ++conditions;
    if (EvaluateControlConditions(control) != ConditionResult::Shown) ++hidden;
  });
  ReportFormSets();
  const ParseSummary summary = SummarizeParse();
  DebugPrint(u"forms census listed=%d classed=%d formsets=%d pages=%d controls=%d variables=%d conditions=%d hidden=%d",
             listed, classed, summary.formSets, summary.pages, summary.controls, summary.variables, conditions, hidden);
  return EFI_SUCCESS;
}

}  // namespace foyer
