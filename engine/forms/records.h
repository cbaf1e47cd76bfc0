#pragma once

// The engine's run-time records of forms, questions and variable stores, and the lists that hold them.
//
// Page, control and variable records have one byte layout whether they come from the setup database, where they
// are stored pre-parsed, or from parsing IFR at run time. Pages are addressed by page number, controls by byte
// offset into the ControlList and variables by variable index.

#include <optional>
#include <vector>

#include "platform/base/byte_reader.h"
#include "platform/base/guid.h"
#include "platform/services/pool.h"
#include "platform/uefi/types.h"

namespace foyer {

// ---------------------------------------------------------------------------------------------------------------
// Vocabularies

// The kind of a control: the low 12 bits of ControlRecord::type.
enum class ControlType : uint16_t {
  Locked = 0,  // LOCKED or MODAL_TAG outside question scopes; nothing presents it
  Submenu = 1,
  Label = 2,  // known to the text browser only
  Text = 3,
  Date = 4,
  Time = 5,
  OneOf = 6,  // also a CHECKBOX that has a scope
  Subtitle = 8,
  InconsistentCheck = 9,  // INCONSISTENT_IF and WARNING_IF
  Checkbox = 10,
  Numeric = 11,
  Password = 13,
  TabBar = 14,  // known to the text browser only
  OrderedList = 15,
  String = 19,
  NoSubmitCheck = 22,
  Action = 27,
  ResetButton = 28,
  Rule = 29,
  GuidCheckbox = 31,  // a CHECKBOX whose scope holds the checkbox-style GUID opcode
};
inline constexpr uint16_t kControlTypeMask = 0x0FFF;

// Check controls carry no opcode: their condition pointer is the check opcode itself.
constexpr bool IsCheckControl(ControlType type) {
  return type == ControlType::InconsistentCheck || type == ControlType::NoSubmitCheck;
}

namespace control_flag {
inline constexpr uint32_t kActive = 0x1;      // a control without it is never shown nor acted on
inline constexpr uint32_t kAccessMask = 0x6;  // read as (flags >> kAccessShift) & 3
inline constexpr uint32_t kAccessShift = 1;
inline constexpr uint32_t kResetRequired = 0x8;
inline constexpr uint32_t kReadOnly = 0x10;
inline constexpr uint32_t kCallback = 0x20;
inline constexpr uint32_t kComputedDefault = 0x40;
inline constexpr uint32_t kRefreshMask = 0xFF00;  // refresh interval in fifths of a second
inline constexpr uint32_t kRefreshShift = 8;
inline constexpr uint32_t kRefreshEvent = 0x10000;
inline constexpr uint32_t kReadWriteExpression = 0x20000;
inline constexpr uint32_t kReconnectRequired = 0x40000;
}  // namespace control_flag

namespace page_flag {
inline constexpr uint32_t kTopLevel = 0x01;
inline constexpr uint32_t kModal = 0x10;
inline constexpr uint32_t kDynamicTopLevel = 0x20;  // another driver's top-level form; counts in "DynamicPageCount"
inline constexpr uint32_t kStandardFormMap = 0x40;
inline constexpr uint32_t kRefreshGroup = 0x80;
}  // namespace page_flag

namespace storage_flag {
inline constexpr uint32_t kReadOnly = 0x0002;     // never written back
inline constexpr uint32_t kNoStorage = 0x0004;    // kept only in the caches
inline constexpr uint32_t kEfiVariable = 0x1000;  // GetVariable and SetVariable
inline constexpr uint32_t kNameValue = 0x2000;    // one record per question name
}  // namespace storage_flag

// Page handles that mark a page which serves no form.
inline constexpr uint64_t kEmptyPageHandle = 0;
inline constexpr uint64_t kRemovedPageHandle = 0xFFFF;
inline constexpr uint16_t kNoPage = 0xFFFF;
inline constexpr uint16_t kRootPage = 0;

// Questions without a store get one of these, named "NonStorageVarDynamic <n>".
inline constexpr Guid NonStorageVariableGuid = "9B9B610B-1887-465E-B21B-33D9E05F44A7"_guid;
inline constexpr StringView kNonStorageVariableName = u"NonStorageVarDynamic";
inline constexpr uint32_t kNonStorageAttributes = 7;

inline constexpr uint32_t kMaxSupportedVariables = 1999;
inline constexpr size_t kVariableNameLength = 40;

// ---------------------------------------------------------------------------------------------------------------
// Records. The layouts are those of the setup database, so they are fixed.

struct [[gnu::packed]] PageRecord {
  uint64_t handle;  // HII handle of the form set; kEmptyPageHandle or kRemovedPageHandle
  uint16_t formSetIndex;
  uint16_t formId;
  uint16_t reserved0;
  StringId title;
  uint16_t pageNumber;
  uint16_t parentPage;
  uint32_t flags;
  uint32_t reserved1;
  uint32_t controlCount;
  // controlCount u32 offsets into the ControlList follow, in display order.

  static constexpr size_t SizeFor(uint32_t controls) { return sizeof(PageRecord) + 4 * size_t{controls}; }
  size_t Size() const { return SizeFor(controlCount); }
  bool ServesForm() const { return handle != kEmptyPageHandle && handle != kRemovedPageHandle; }

  // The caller keeps the index below controlCount; the lists check that the whole record lies in its block.
  uint32_t ControlOffset(uint32_t index) const;
  void SetControlOffset(uint32_t index, uint32_t offset);
};
static_assert(sizeof(PageRecord) == 32);

// The record size of a control with default width `width` and `count` DEFAULT entries.
constexpr size_t ControlRecordSize(uint16_t width, uint8_t count) {
  return 64 + (width == 1 ? 2 + 4 * size_t{count} : 2 * size_t{width} * (size_t{count} + 1));
}

// Default entries exist only for these widths; for others their room stays zero.
constexpr bool HasDefaultEntries(uint16_t width) { return width == 1 || width == 2 || width == 4 || width == 8; }

struct [[gnu::packed]] ControlRecord {
  uint64_t handle;    // 0 marks a slot free for reuse during a run-time update
  uint32_t variable;  // variable index; 0 for statements without storage
  uint16_t questionId;
  StringId devicePath;
  uint8_t defaultCount;
  uint8_t reserved0;
  uint16_t destinationQuestion;
  uint16_t type;  // ControlType in the low 12 bits
  uint16_t page;
  uint16_t destinationPage;  // kNoPage when none
  uint16_t reserved1;
  uint32_t flags;
  StringId help;
  uint16_t reserved2;
  uint16_t sequence;  // within its form, from 0
  uint16_t formSetIndex;
  uint64_t opcode;     // address in its form set's package copy; in the database an offset from the package start
  uint64_t condition;  // address of the outermost enclosing condition; in the database a displacement
  uint16_t valueWidth;
  uint16_t defaultWidth;  // sizes the record
  StringId prompt;
  uint16_t reserved3;
  // The defaults area follows: fail-safe default, optimal default, then the default entries.

  ControlType Type() const { return static_cast<ControlType>(type & kControlTypeMask); }
  bool Is(ControlType kind) const { return Type() == kind; }
  size_t Size() const { return ControlRecordSize(defaultWidth, defaultCount); }
  const uint8_t* Opcode() const { return reinterpret_cast<const uint8_t*>(opcode); }
  const uint8_t* Condition() const { return reinterpret_cast<const uint8_t*>(condition); }

  MutableByteSpan FailSafeDefault() { return {Defaults(), defaultWidth}; }
  MutableByteSpan OptimalDefault() { return {Defaults() + defaultWidth, defaultWidth}; }
  ByteSpan FailSafeDefault() const { return {Defaults(), defaultWidth}; }
  ByteSpan OptimalDefault() const { return {Defaults() + defaultWidth, defaultWidth}; }

  // Entry `index` below defaultCount, for widths with entries.
  uint16_t DefaultId(uint8_t index) const;
  ByteSpan DefaultValue(uint8_t index) const;
  void SetDefaultEntry(uint8_t index, uint16_t defaultId, ByteSpan value);

 private:
  uint8_t* Defaults() { return reinterpret_cast<uint8_t*>(this) + sizeof(ControlRecord); }
  const uint8_t* Defaults() const { return reinterpret_cast<const uint8_t*>(this) + sizeof(ControlRecord); }
  size_t EntryOffset(uint8_t index) const;
};
static_assert(sizeof(ControlRecord) == 64);

struct [[gnu::packed]] VariableRecord {
  Guid guid;
  char16_t name[kVariableNameLength];  // zero-filled; may fill the field without a terminator
  uint32_t attributes;
  uint32_t storeId;  // IFR varstore id
  uint32_t storageFlags;
  StringId nameString;
  uint16_t reserved0;
  uint64_t handle;  // form set that declared the store; 0 for database variables not yet claimed
  uint16_t size;
  uint8_t reserved1[6];

  // The name, read within its field and so always terminated in the copy.
  String Name() const;
  bool HasName(StringView text) const;
  // Longer names are cut to the field.
  void SetName(StringView text);
};
static_assert(sizeof(VariableRecord) == 128);

struct [[gnu::packed]] FormSetGuidEntry {
  Guid guid;
  uint16_t classCode;
  uint16_t subclass;
};
static_assert(sizeof(FormSetGuidEntry) == 20);

// One per HII handle listed at the last parse, in handle order, and a last one for the root. Memory only.
struct FormSetRecord {
  Bytes package;        // private copy of the forms package with its header; empty when unusable or filtered out
  uint64_t handle = 0;  // 0 when the form set was left out
  uint16_t classCode = 0;
  uint16_t subclass = 0;
  uint64_t exportedSize = 0;
  bool parsed = false;
};

// ---------------------------------------------------------------------------------------------------------------
// List blocks: u32 count, count u32 offsets, then the records. Every access is checked against the block.

class RecordBlock {
 public:
  RecordBlock() = default;
  // Offsets count from `base`, which holds every record; the block itself need not lie in it.
  RecordBlock(ByteSpan block, ByteSpan base) : block_(block), base_(base) {}
  explicit RecordBlock(ByteSpan block) : RecordBlock(block, block) {}

  bool Present() const { return block_.data() != nullptr; }
  uint32_t Count() const;
  // Null when the index is past the count, or the record's first `size` bytes lie outside the base.
  const uint8_t* At(uint32_t index, size_t size) const;
  uint32_t OffsetOf(uint32_t index) const;
  ByteSpan Block() const { return block_; }
  ByteSpan Base() const { return base_; }

 protected:
  uint8_t* MutableAt(uint32_t index, size_t size) const { return const_cast<uint8_t*>(At(index, size)); }

 private:
  ByteSpan block_;
  ByteSpan base_;
};

class PageList : public RecordBlock {
 public:
  using RecordBlock::RecordBlock;
  // Null for a page number past the count or a record that runs outside the list.
  PageRecord* Page(uint16_t number) const;
};

class VariableList : public RecordBlock {
 public:
  using RecordBlock::RecordBlock;
  VariableRecord* Variable(uint32_t index) const {
    return reinterpret_cast<VariableRecord*>(MutableAt(index, sizeof(VariableRecord)));
  }
};

class FormSetGuidList : public RecordBlock {
 public:
  using RecordBlock::RecordBlock;
  FormSetGuidEntry* Entry(uint32_t index) const {
    return reinterpret_cast<FormSetGuidEntry*>(MutableAt(index, sizeof(FormSetGuidEntry)));
  }
};

// A flat buffer of ControlRecords, each at a multiple of 8 bytes.
inline constexpr size_t kControlAlignment = 8;

class ControlList {
 public:
  ControlList() = default;
  explicit ControlList(ByteSpan bytes) : bytes_(bytes) {}

  // Null unless a whole record starts at that offset.
  ControlRecord* At(uint32_t offset) const;
  size_t UsedSize() const { return bytes_.size(); }
  ByteSpan Span() const { return bytes_; }

  // Visits every record in order with its offset, up to the used size or the first damaged record.
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (uint32_t offset = 0; ControlRecord* record = At(offset);) {
      visit(offset, *record);
      offset += static_cast<uint32_t>(AlignedSize(*record));
    }
  }

  static size_t AlignedSize(const ControlRecord& record) {
    return (record.Size() + kControlAlignment - 1) / kControlAlignment * kControlAlignment;
  }

 private:
  ByteSpan bytes_;
};

// ---------------------------------------------------------------------------------------------------------------
// A buffer that grows in fixed steps and remembers how much of it is used. Growth can fail.

class GrowableBuffer {
 public:
  explicit GrowableBuffer(size_t step = 4096) : step_(step) {}

  // Appends bytes; the room grows in whole steps, by at least half its size. On failure nothing changes.
  Result<size_t> Append(ByteSpan bytes);
  // Makes sure `more` bytes fit past the used size.
  Status Reserve(size_t more);
  void SetUsed(size_t used) { used_ = used; }
  void Clear();

  uint8_t* data() { return storage_.data(); }
  const uint8_t* data() const { return storage_.data(); }
  size_t Used() const { return used_; }
  size_t Allocated() const { return storage_.size(); }
  MutableByteSpan View() { return {storage_.data(), used_}; }
  ByteSpan View() const { return {storage_.data(), used_}; }

 private:
  foyer::Bytes storage_;
  size_t used_ = 0;
  size_t step_;
};

// ---------------------------------------------------------------------------------------------------------------
// The engine's current lists. At start-up they are the setup database's static lists; every parse rebuilds them.

struct EngineForms {
  PageList pages;  // absent between FreeParsedSetupData and the end of a parse
  ControlList controls;
  VariableList variables;
  FormSetGuidList formSets;
  std::vector<FormSetRecord> formSetRecords;  // the root's record last
  std::vector<HiiHandle> handles;             // listed at the last parse
  uint32_t lastVariableIndex = 0;
  uint32_t rootEntryCount = 0;
  uint16_t dynamicPageParent = kRootPage;
  bool dynamicUpdateActive = false;
  // Set while SendForm shows only these form sets: every one of them passes the class filter.
  std::optional<std::vector<HiiHandle>> shownHandleList;
  uint64_t dynamicPageCount = 0;  // other drivers' top-level forms, as "DynamicPageCount" holds it
  uint16_t dynamicPageGroups[8] = {};
  uint16_t dynamicPageGroupCount = 0;

  // What the run-time lists own; the static lists live in the setup database.
  Bytes pageBlock;
  GrowableBuffer controlBuffer{4096};
  Bytes variableBlock;
  Bytes formSetBlock;
};

EngineForms& Forms();

}  // namespace foyer
