/*
 * Collects the records of a parse in growable buffers and joins them into the blocks that the
 * engine's lists read. Pages, variables and form-set entries go to the shared Building() buffers
 * as records plus a table of 4-byte offsets, so an index or page number is a position in that
 * table. Controls go straight to the engine's control buffer, and pages hold offsets into it. The
 * Build functions make one block per kind. PrepareReparseBuffers takes those blocks apart again,
 * so that a further parse can add to them while the old numbers keep their meaning.
 */
#include "engine/forms/lists.h"

#include <algorithm>

#include "engine/expressions/conditions.h"
#include "engine/forms/references.h"
#include "engine/forms/refresh_events.h"
#include "engine/forms/setup_database.h"
#include "engine/strings/strings.h"
#include "engine/upcalls.h"
#include "engine/values/variable_cache.h"
#include "platform/base/format.h"
#include "platform/services/status_code.h"
#include "platform/services/system.h"
#include "platform/uefi/console.h"
#include "strings/foyer/forms.h"

namespace foyer {
namespace {

constexpr size_t kPageOffsetTableStart = 512;

uint32_t CountOf(const GrowableBuffer& offsets) { return static_cast<uint32_t>(offsets.Used() / 4); }

// An index past the table gives 0, which is also the first record's offset, so callers compare the
// index with CountOf beforehand.
uint32_t OffsetAt(const GrowableBuffer& offsets, uint32_t index) {
  return ReadAt<uint32_t>(offsets.View(), 4 * size_t{index}).ValueOr(0);
}

// Appends a record to its buffer and its offset to the table; on failure neither changes.
Status AppendIndexed(GrowableBuffer& records, GrowableBuffer& offsets, ByteSpan record) {
  // Room for the offset is reserved before the record is written, so running out of memory shows
  // while both buffers are still as they were.
  TRY(offsets.Reserve(4));
  const size_t at = TRY(records.Append(record));
  TRY(offsets.Append(BytesOf(static_cast<uint32_t>(at))));
  return EFI_SUCCESS;
}

// A block: count, offsets raised by the table size (and `extra`), then the bytes of the records.
Result<Bytes> JoinBlock(const GrowableBuffer& offsets, uint32_t count, ByteSpan records, uint32_t extra = 0) {
  // The count takes 4 bytes and each offset 4 more. With 2 records at bare offsets 0 and 40 the
  // table is 12 bytes, and the stored offsets become 12 and 52, counted from the block's start.
  const size_t table = 4 + 4 * size_t{count};
  Bytes block = TRY(Bytes::Allocate(table + records.size()));
  MutableByteSpan out(block.data(), block.size());
  StoreLittleEndian(out.first(4), count);
  for (uint32_t i = 0; i < count; ++i) {
    StoreLittleEndian(out.subspan(4 + 4 * size_t{i}, 4), OffsetAt(offsets, i) + table + extra);
  }
  CopyBytes(out.subspan(table), records);
  return block;
}

}  // namespace

void ParseBuffers::Clear() { *this = ParseBuffers(); }

ParseBuffers& Building() {
  static ParseBuffers buffers;
  return buffers;
}

Result<uint32_t> AppendControlRecord(ByteSpan record) {
  EngineForms& forms = Forms();
  GrowableBuffer& list = forms.controlBuffer;
  if (record.size() < sizeof(ControlRecord)) return EFI_INVALID_PARAMETER;
  // During a dynamic update the first record with handle 0 and exactly the same size is
  // overwritten, so the list does not grow and the offsets of all other controls stay valid. The
  // record at offset 0 is never reused.
  if (forms.dynamicUpdateActive) {
    uint32_t found = UINT32_MAX;
    ControlList(list.View()).ForEach([&](uint32_t offset, const ControlRecord& control) {
      if (found == UINT32_MAX && offset != 0 && control.handle == 0 && control.Size() == record.size()) {
        found = offset;
      }
    });
    if (found != UINT32_MAX) {
      CopyBytes(list.View().subspan(found), record);
      return found;
    }
  }
  // Rounds up to whole alignment units; with a unit of 8, a 45-byte record would take 48 bytes.
  // The padding is zeroed below so that no stale bytes stay between records.
  const size_t aligned = (record.size() + kControlAlignment - 1) / kControlAlignment * kControlAlignment;
  TRY(list.Reserve(aligned));
  const size_t at = list.Used();
  CopyBytes(MutableByteSpan(list.data() + at, aligned), record);
  if (aligned > record.size()) std::memset(list.data() + at + record.size(), 0, aligned - record.size());
  list.SetUsed(at + aligned);
  // The view is taken again because the used size has changed and growing may have moved the
  // storage. Control pointers obtained before this call must not be used after it.
  forms.controls = ControlList(list.View());
  return static_cast<uint32_t>(at);
}

// Slot 0 belongs to the root page, so the first page is 1 even while the table is still empty.
// With the root and four pages in the table, the next number is 5.
uint16_t NextPageNumber() {
  const uint32_t count = CountOf(Building().pageOffsets);
  return static_cast<uint16_t>(count == 0 ? 1 : count);
}

namespace {

// The root page is not reachable here, since its record lives in a buffer of its own. The pointer
// leads into the record buffer and holds only until the next append.
PageRecord* BuildingPageAt(uint32_t number) {
  ParseBuffers& building = Building();
  if (number == 0 || number >= CountOf(building.pageOffsets)) return nullptr;
  const auto at = Slice(building.pageRecords.View(), OffsetAt(building.pageOffsets, number), sizeof(PageRecord));
  return at ? reinterpret_cast<PageRecord*>(const_cast<uint8_t*>(at->data())) : nullptr;
}

// A page of the form set being put back takes the slot that its form had: in place when the record is as long as
// the slot's, else at the end of the records, with the slot's offset pointing there.
Status PlaceInRemovedSlot(uint16_t number, ByteSpan page) {
  ParseBuffers& building = Building();
  PageRecord* slot = BuildingPageAt(number);
  if (slot->Size() == page.size()) {
    CopyBytes(MutableByteSpan(reinterpret_cast<uint8_t*>(slot), page.size()), page);
    return EFI_SUCCESS;
  }
  // The old record's bytes stay in the buffer with no offset leading to them, and offsets in the
  // table need no longer ascend with the page number.
  const size_t at = TRY(building.pageRecords.Append(page));
  StoreLittleEndian(building.pageOffsets.View().subspan(4 * size_t{number}, 4), static_cast<uint32_t>(at));
  return EFI_SUCCESS;
}

}  // namespace

// A form id can occur in several removed pages, so the caller passes the numbers it has already
// claimed. If pages 4 and 7 both match and 4 is taken, the result is 7.
std::optional<uint16_t> FindRemovedPageSlot(uint16_t formId, std::span<const uint16_t> taken) {
  if (!Forms().dynamicUpdateActive) return std::nullopt;
  for (uint32_t number = 1; number < CountOf(Building().pageOffsets); ++number) {
    const PageRecord* page = BuildingPageAt(number);
    if (page == nullptr || page->handle != kRemovedPageHandle || page->formId != formId) continue;
    if (std::find(taken.begin(), taken.end(), number) == taken.end()) return static_cast<uint16_t>(number);
  }
  return std::nullopt;
}

Status AppendPageRecord(ByteSpan page) {
  ParseBuffers& building = Building();
  // The root's slot must exist before any other page is added, or the first page would land at
  // position 0 and every page number would be off by one.
  if (building.pageOffsets.Used() == 0) {
    TRY(building.pageOffsets.Reserve(kPageOffsetTableStart));
    TRY(building.pageOffsets.Append(BytesOf(uint32_t{0})));  // the root page's slot
  }
  const auto header = TRY(ReadAt<PageRecord>(page, 0));
  // The number in the page's header counts only when it names a removed slot of the same form id.
  // Otherwise the page goes to the end of the table, whatever its header says.
  if (Forms().dynamicUpdateActive) {
    const PageRecord* slot = BuildingPageAt(header.pageNumber);
    if (slot != nullptr && slot->handle == kRemovedPageHandle && slot->formId == header.formId)
      return PlaceInRemovedSlot(header.pageNumber, page);
  }
  return AppendIndexed(building.pageRecords, building.pageOffsets, page);
}

Status PrepareReparseBuffers() {
  EngineForms& forms = Forms();
  ParseBuffers& building = Building();
  // Clear resets every member, so the counter is carried across it by hand.
  const uint32_t counter = building.nonStorageCounter;
  building.Clear();
  building.nonStorageCounter = counter;
  // The blocks hold their offsets raised by their tables (and the root page); the parse buffers hold them bare.
  const auto unjoin = [](const RecordBlock& list, GrowableBuffer& records, GrowableBuffer& offsets, uint32_t first,
                         uint32_t lowered) -> Status {
    const uint32_t count = list.Count();
    const size_t table = 4 + 4 * size_t{count};
    const ByteSpan block = list.Block();
    if (count <= first || block.size() < table + lowered) return EFI_SUCCESS;
    TRY(records.Append(block.subspan(table + lowered)));
    for (uint32_t i = first; i < count; ++i) {
      const uint32_t offset = list.OffsetOf(i);
      // An offset that points into the table or the root page would wrap around in the subtraction
      // below. A valid one is turned back: with a 12-byte table and nothing else to lower, 52
      // becomes 40.
      if (offset < table + lowered) return EFI_INVALID_PARAMETER;
      TRY(offsets.Append(BytesOf(static_cast<uint32_t>(offset - table - lowered))));
    }
    return EFI_SUCCESS;
  };
  TRY(unjoin(forms.formSets, building.formSetEntries, building.formSetOffsets, 0, 0));
  TRY(unjoin(forms.variables, building.variableRecords, building.variableOffsets, 0, 0));
  const PageList& pages = forms.pages;
  if (pages.Present() && pages.Count() > 0) {
    const PageRecord* root = pages.Page(kRootPage);
    if (root == nullptr) return EFI_INVALID_PARAMETER;
    const size_t table = 4 + 4 * size_t{pages.Count()};
    const auto rootSize = static_cast<uint32_t>(root->Size());
    // The root page has to lie directly behind the table, as AssemblePageBlock places it, because
    // its size is what the other pages' offsets are lowered by.
    if (pages.OffsetOf(kRootPage) != table || pages.Block().size() < table + rootSize) return EFI_INVALID_PARAMETER;
    TRY(building.rootPage.Append(pages.Block().subspan(table, rootSize)));
    TRY(building.pageOffsets.Reserve(std::max<size_t>(kPageOffsetTableStart, 4 * size_t{pages.Count()})));
    TRY(building.pageOffsets.Append(BytesOf(uint32_t{0})));
    TRY(unjoin(pages, building.pageRecords, building.pageOffsets, 1, rootSize));
  }
  // AppendVariableRecord keeps this at the newest record's index, so it has to match the refilled
  // table before more variables are added.
  forms.lastVariableIndex = BuildingVariableCount() == 0 ? 0 : BuildingVariableCount() - 1;
  return EFI_SUCCESS;
}

// The first call on an empty buffer supplies the page header, and each later call adds one 4-byte
// control offset. A header with no controls is cut to the bare record, so that the first offset
// follows it directly.
Status AppendPageControl(GrowableBuffer& page, ByteSpan bytes) {
  if (page.Used() == 0) {
    const auto header = TRY(ReadAt<PageRecord>(bytes, 0));
    TRY(page.Append(header.controlCount == 0 ? bytes.first(sizeof(PageRecord)) : bytes));
    return EFI_SUCCESS;
  }
  if (bytes.size() != 4) return EFI_INVALID_PARAMETER;
  TRY(page.Append(bytes));
  // The header is located after the append, since growing the buffer may have moved it.
  auto* header = reinterpret_cast<PageRecord*>(page.data());
  ++header->controlCount;
  return EFI_SUCCESS;
}

Status AppendVariableRecord(const VariableRecord& record) {
  ParseBuffers& building = Building();
  TRY(AppendIndexed(building.variableRecords, building.variableOffsets, BytesOf(record)));
  const uint32_t count = CountOf(building.variableOffsets);
  Forms().lastVariableIndex = count - 1;
  if (count > kMaxSupportedVariables) ShowUnrecoverableError(OwnText(str::kTooManyVariables));
  return EFI_SUCCESS;
}

Status AppendFormSetGuidEntry(const FormSetGuidEntry& entry) {
  ParseBuffers& building = Building();
  return AppendIndexed(building.formSetEntries, building.formSetOffsets, BytesOf(entry));
}

uint32_t BuildingVariableCount() { return CountOf(Building().variableOffsets); }

// The pointer leads into the record buffer, so look the variable up again after appending another
// one.
VariableRecord* BuildingVariable(uint32_t index) {
  ParseBuffers& building = Building();
  if (index >= CountOf(building.variableOffsets)) return nullptr;
  const auto at =
      Slice(building.variableRecords.View(), OffsetAt(building.variableOffsets, index), sizeof(VariableRecord));
  return at ? reinterpret_cast<VariableRecord*>(const_cast<uint8_t*>(at->data())) : nullptr;
}

uint32_t BuildingFormSetCount() { return CountOf(Building().formSetOffsets); }

FormSetGuidEntry* BuildingFormSetEntry(uint32_t index) {
  ParseBuffers& building = Building();
  if (index >= CountOf(building.formSetOffsets)) return nullptr;
  const auto at =
      Slice(building.formSetEntries.View(), OffsetAt(building.formSetOffsets, index), sizeof(FormSetGuidEntry));
  return at ? reinterpret_cast<FormSetGuidEntry*>(const_cast<uint8_t*>(at->data())) : nullptr;
}

// Finds or adds: GUID, class and subclass must all match, so one GUID with two classes has two
// entries. With three entries and no match, the new one is appended and 3 is returned.
Result<uint16_t> GetFormSetIndex(const Guid& guid, uint16_t classCode, uint16_t subclass) {
  const uint32_t count = BuildingFormSetCount();
  for (uint32_t i = 0; i < count; ++i) {
    const FormSetGuidEntry* entry = BuildingFormSetEntry(i);
    if (entry != nullptr && entry->guid == guid && entry->classCode == classCode && entry->subclass == subclass) {
      return static_cast<uint16_t>(i);
    }
  }
  TRY(AppendFormSetGuidEntry({guid, classCode, subclass}));
  return static_cast<uint16_t>(count);
}

Status BuildFormSetGuidList() {
  ParseBuffers& building = Building();
  EngineForms& forms = Forms();
  const uint32_t count = CountOf(building.formSetOffsets);
  if (count == 0) {
    forms.formSetBlock = Bytes();
    forms.formSets = FormSetGuidList();
    return EFI_SUCCESS;
  }
  // The new block is complete before the old one is given up, so a failed allocation leaves the
  // present list usable. The list is only a view and is set after the move, onto the block that
  // now owns the bytes.
  Bytes block = TRY(JoinBlock(building.formSetOffsets, count, building.formSetEntries.View()));
  forms.formSetBlock = std::move(block);
  forms.formSets = FormSetGuidList(ByteSpan(forms.formSetBlock.data(), forms.formSetBlock.size()));
  return EFI_SUCCESS;
}

Status BuildVariableList() {
  ParseBuffers& building = Building();
  EngineForms& forms = Forms();
  const uint32_t count = CountOf(building.variableOffsets);
  // The comparison needs the old list, so it comes before forms.variables is replaced. Afterwards
  // the two counts would agree and the caches would keep their former size.
  if (count != forms.variables.Count()) {
    for (const CacheKind kind : {CacheKind::Current, CacheKind::OptimalDefaults, CacheKind::FailSafeDefaults}) {
      if (VariableCache* cache = FindCache(kind)) cache->Resize(count);
    }
  }
  Bytes block = TRY(JoinBlock(building.variableOffsets, count, building.variableRecords.View()));
  forms.variableBlock = std::move(block);
  forms.variables = VariableList(ByteSpan(forms.variableBlock.data(), forms.variableBlock.size()));
  return EFI_SUCCESS;
}

Status AssemblePageBlock() {
  ParseBuffers& building = Building();
  EngineForms& forms = Forms();
  // A parse without pages still yields a block with one page: the root's slot, and below a zeroed
  // root record when none was collected.
  if (building.pageOffsets.Used() == 0) TRY(building.pageOffsets.Append(BytesOf(uint32_t{0})));
  if (building.rootPage.Used() == 0) {
    PageRecord root{};
    TRY(AppendPageControl(building.rootPage, BytesOf(root)));
  }
  const uint32_t count = CountOf(building.pageOffsets);
  const size_t table = 4 + 4 * size_t{count};
  const size_t rootSize = building.rootPage.Used();
  Bytes block = TRY(Bytes::Allocate(table + rootSize + building.pageRecords.Used()));
  MutableByteSpan out(block.data(), block.size());
  StoreLittleEndian(out.first(4), count);
  StoreLittleEndian(out.subspan(4, 4), table);
  for (uint32_t i = 1; i < count; ++i) {
    // Other pages lie behind both the table and the root page. With 3 pages the table is 16 bytes;
    // if the root takes 100, the root is at 16 and bare offset 0 becomes 116.
    StoreLittleEndian(out.subspan(4 + 4 * size_t{i}, 4), OffsetAt(building.pageOffsets, i) + table + rootSize);
  }
  CopyBytes(out.subspan(table), building.rootPage.View());
  CopyBytes(out.subspan(table + rootSize), building.pageRecords.View());
  forms.pageBlock = std::move(block);
  const ByteSpan pages(forms.pageBlock.data(), forms.pageBlock.size());
  forms.pages = PageList(pages, pages);
  // Page numbering starts over at 1 after this, unless PrepareReparseBuffers refills the buffers
  // from the block. The variable and form-set buffers keep their contents.
  building.pageRecords.Clear();
  building.pageOffsets.Clear();
  building.rootPage.Clear();
  return EFI_SUCCESS;
}

// References are resolved only after the block is assembled, because resolving works on the
// finished page and control records.
Status BuildPageList() {
  TRY(AssemblePageBlock());
  EngineForms& forms = Forms();
  for (uint32_t number = 0; number < forms.pages.Count();) {
    const uint8_t* block = forms.pages.Block().data();
    bool rebuilt = false;
    const PageRecord* page = forms.pages.Page(static_cast<uint16_t>(number));
    for (uint32_t i = 0; page != nullptr && i < page->controlCount && !rebuilt; ++i) {
      if (ControlRecord* control = forms.controls.At(page->ControlOffset(i))) {
        ResolveCrossFormSetReference(*forms.pages.Page(static_cast<uint16_t>(number)), *control);
      }
      // Resolving may parse another form set and rebuild the block; then the same page is walked in the new one.
      rebuilt = forms.pages.Block().data() != block;
    }
    // The count is read anew each round, so pages that a nested parse added are walked as well.
    if (!rebuilt) ++number;
  }
  return EFI_SUCCESS;
}

void FreeParsedSetupData() {
  EngineForms& forms = Forms();
  // Refresh events are closed while the pages and controls are still in place. The control and
  // page views are emptied along with their storage, so that neither points into freed memory.
  CloseRefreshEvents();
  forms.handles.clear();
  forms.formSetRecords.clear();
  forms.controlBuffer.Clear();
  forms.controls = ControlList();
  forms.pages = PageList();
  forms.pageBlock = Bytes();
  forms.variableBlock = Bytes();
  forms.formSetBlock = Bytes();
  FreeExpressionData();
  Building().Clear();
  UseStaticLists();
}

// The text goes to the debug output in any case, then to the engine's message box, and to the text
// console only if the box could not be shown. With no console either, the result is EFI_NOT_READY.
Status ShowUnrecoverableError(StringView text) {
  DebugPrint(u"setup: %s", text);
  constexpr size_t kErrorBoxSeconds = 20;
  if (ShowEngineInfoBox(OwnText(str::kUnrecoverableErrorTitle), text, kErrorBoxSeconds)) return EFI_SUCCESS;
  if (SimpleTextOutputProtocol* console = System().conOut) {
    const String line = String(text) + u"\r\n";
    return console->OutputString(console, line.c_str());
  }
  return EFI_NOT_READY;
}

}  // namespace foyer
