#pragma once

// Building the engine's lists: the appends that a parse makes and the assembly of the blocks at its end.

#include <optional>
#include <span>

#include "engine/forms/records.h"

namespace foyer {

// Where a parse keeps the lists until BuildFormSetGuidList, BuildVariableList and BuildPageList join them.
struct ParseBuffers {
  GrowableBuffer pageRecords{4096};
  GrowableBuffer pageOffsets{128};  // u32 each; slot 0 is the root page's
  GrowableBuffer rootPage{128};     // the root page being built
  GrowableBuffer variableRecords{256};
  GrowableBuffer variableOffsets{128};
  GrowableBuffer formSetEntries{256};
  GrowableBuffer formSetOffsets{128};
  uint32_t nonStorageCounter = 0;

  void Clear();
};

ParseBuffers& Building();

// The offset of the new record in the ControlList. During a run-time update a freed slot of the same size is
// reused; the record at offset 0 never is.
Result<uint32_t> AppendControlRecord(ByteSpan record);

// Appends a whole page record; it gets the next page number. While a form set is being put back, a page whose number
// is the removed slot of its form takes that slot instead.
Status AppendPageRecord(ByteSpan page);

// While a form set is being put back: the removed page of that form id, other than those already taken.
std::optional<uint16_t> FindRemovedPageSlot(uint16_t formId, std::span<const uint16_t> taken);

// The present lists back into the parse buffers, so that one more form set can be parsed into them.
Status PrepareReparseBuffers();

// The page number that the next AppendPageRecord gives.
uint16_t NextPageNumber();

// On first use `bytes` is the page header; later, one control offset, which raises the page's control count.
Status AppendPageControl(GrowableBuffer& page, ByteSpan bytes);

// The new record's index becomes LastVariableIndex. Past the supported count a message is shown and the record
// stays.
Status AppendVariableRecord(const VariableRecord& record);

Status AppendFormSetGuidEntry(const FormSetGuidEntry& entry);

// The parse's entry for that form set, appended first when absent.
Result<uint16_t> GetFormSetIndex(const Guid& guid, uint16_t classCode, uint16_t subclass);

// The records appended so far in this parse.
uint32_t BuildingVariableCount();
VariableRecord* BuildingVariable(uint32_t index);
uint32_t BuildingFormSetCount();
FormSetGuidEntry* BuildingFormSetEntry(uint32_t index);

Status BuildFormSetGuidList();
Status BuildVariableList();
// Joins the pages, then resolves the cross-form-set references of every control.
Status BuildPageList();
// As BuildPageList, without resolving references.
Status AssemblePageBlock();

// Releases a parse and points the lists back at the setup database's.
void FreeParsedSetupData();

// Shows a message that the user must see, in a box or on the console.
Status ShowUnrecoverableError(StringView text);

}  // namespace foyer
