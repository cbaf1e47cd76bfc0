#include "engine/forms/records.h"

#include <algorithm>

namespace foyer {

uint32_t PageRecord::ControlOffset(uint32_t index) const {
  uint32_t offset;
  std::memcpy(&offset, reinterpret_cast<const uint8_t*>(this) + sizeof(PageRecord) + 4 * size_t{index}, 4);
  return offset;
}

void PageRecord::SetControlOffset(uint32_t index, uint32_t offset) {
  std::memcpy(reinterpret_cast<uint8_t*>(this) + sizeof(PageRecord) + 4 * size_t{index}, &offset, 4);
}

size_t ControlRecord::EntryOffset(uint8_t index) const {
  const size_t entry = defaultWidth == 1 ? 4 : 2 * size_t{defaultWidth};
  return 2 * size_t{defaultWidth} + entry * index;
}

uint16_t ControlRecord::DefaultId(uint8_t index) const {
  uint16_t id;
  std::memcpy(&id, Defaults() + EntryOffset(index), sizeof(id));
  return id;
}

ByteSpan ControlRecord::DefaultValue(uint8_t index) const {
  const size_t valueAt = defaultWidth == 1 ? 2 : defaultWidth;
  return {Defaults() + EntryOffset(index) + valueAt, defaultWidth};
}

void ControlRecord::SetDefaultEntry(uint8_t index, uint16_t defaultId, ByteSpan value) {
  uint8_t* entry = Defaults() + EntryOffset(index);
  std::memcpy(entry, &defaultId, sizeof(defaultId));
  const size_t valueAt = defaultWidth == 1 ? 2 : defaultWidth;
  CopyBytes({entry + valueAt, defaultWidth}, value);
}

String VariableRecord::Name() const {
  char16_t copy[kVariableNameLength];
  std::memcpy(copy, name, sizeof(copy));
  const size_t length = std::find(copy, copy + kVariableNameLength, u'\0') - copy;
  return String(copy, length);
}

bool VariableRecord::HasName(StringView text) const { return Name() == text; }

void VariableRecord::SetName(StringView text) {
  char16_t copy[kVariableNameLength] = {};
  std::copy_n(text.begin(), std::min(text.size(), kVariableNameLength), copy);
  std::memcpy(name, copy, sizeof(copy));
}

uint32_t RecordBlock::Count() const { return ReadAt<uint32_t>(block_, 0).ValueOr(0); }

uint32_t RecordBlock::OffsetOf(uint32_t index) const {
  if (index >= Count()) return 0;
  return ReadAt<uint32_t>(block_, 4 + 4 * size_t{index}).ValueOr(0);
}

const uint8_t* RecordBlock::At(uint32_t index, size_t size) const {
  if (index >= Count()) return nullptr;
  const Result<uint32_t> offset = ReadAt<uint32_t>(block_, 4 + 4 * size_t{index});
  if (!offset) return nullptr;
  const Result<ByteSpan> record = Slice(base_, *offset, size);
  return record ? record->data() : nullptr;
}

PageRecord* PageList::Page(uint16_t number) const {
  auto* page = reinterpret_cast<PageRecord*>(MutableAt(number, sizeof(PageRecord)));
  if (page == nullptr) return nullptr;
  // The control offsets must lie in the list as well.
  uint32_t controls;
  std::memcpy(&controls, reinterpret_cast<const uint8_t*>(page) + offsetof(PageRecord, controlCount), 4);
  return MutableAt(number, PageRecord::SizeFor(controls)) != nullptr ? page : nullptr;
}

ControlRecord* ControlList::At(uint32_t offset) const {
  if (offset % kControlAlignment != 0) return nullptr;
  const Result<ByteSpan> header = Slice(bytes_, offset, sizeof(ControlRecord));
  if (!header) return nullptr;
  auto* record = reinterpret_cast<ControlRecord*>(const_cast<uint8_t*>(header->data()));
  if (!Slice(bytes_, offset, record->Size())) return nullptr;
  return record;
}

Status GrowableBuffer::Reserve(size_t more) {
  if (used_ + more <= storage_.size()) return EFI_SUCCESS;
  // Whole steps, and at least half as much again as the buffer holds, so that a long list is not copied over and
  // over as it grows.
  const size_t shortfall = std::max(used_ + more - storage_.size(), storage_.size() / 2);
  const size_t steps = (shortfall + step_ - 1) / step_;
  return storage_.Resize(storage_.size() + steps * step_);
}

Result<size_t> GrowableBuffer::Append(ByteSpan bytes) {
  TRY(Reserve(bytes.size()));
  const size_t at = used_;
  CopyBytes(MutableByteSpan(storage_.data(), storage_.size()).subspan(at), bytes);
  used_ += bytes.size();
  return at;
}

void GrowableBuffer::Clear() {
  storage_ = foyer::Bytes();
  used_ = 0;
}

EngineForms& Forms() {
  static EngineForms forms;
  return forms;
}

}  // namespace foyer
