#include "engine/values/nvar_store.h"

namespace foyer {
namespace {

constexpr size_t kGuidSize = sizeof(Guid);
constexpr size_t kInlineNameStart = sizeof(NvarRecordHeader) + kGuidSize;
constexpr size_t kIndexedNameStart = sizeof(NvarRecordHeader) + kNvarGuidIndexSize;
constexpr size_t kExtendedHeaderMinimum = 3;  // the flags byte and the u16 size
constexpr size_t kSizeFieldEnd = offsetof(NvarRecordHeader, next);

uint32_t NextOf(const NvarRecordHeader& header) { return header.next[0] | header.next[1] << 8 | header.next[2] << 16; }

bool SizeInRange(size_t size) { return size >= kNvarMinRecordSize && size <= kNvarMaxRecordSize; }

}  // namespace

NvarStore NvarStore::NvarInitStore(ByteSpan image) {
  NvarStore store(image);
  store.guidTableEnd_ = image.size() >= kGuidSize ? image.size() - kGuidSize : 0;
  if (!store.NvarIsValidRecord(0)) return store;
  store.first_ = store.IsListed(0) ? std::optional<size_t>(0) : store.NvarNextRecord(0);
  return store;
}

std::optional<NvarRecordHeader> NvarStore::Header(size_t record) const {
  const auto header = ReadAt<NvarRecordHeader>(image_, record);
  if (!header) return std::nullopt;
  return *header;
}

std::optional<NvarStore::Layout> NvarStore::LayoutOf(size_t record, const NvarRecordHeader& header) const {
  const ByteSpan bytes = image_.subspan(record, header.size);
  size_t dataEnd = header.size;
  if ((header.attributes & kNvarExtendedHeader) != 0) {
    const size_t extended = LoadLittleEndian(bytes.last(sizeof(uint16_t)));
    if (extended < kExtendedHeaderMinimum || extended > header.size - sizeof(NvarRecordHeader)) return std::nullopt;
    dataEnd -= extended;
  }
  if ((header.attributes & kNvarDataOnly) != 0) return Layout{sizeof(NvarRecordHeader), 0, dataEnd};

  const size_t nameStart = (header.attributes & kNvarInlineGuid) != 0 ? kInlineNameStart : kIndexedNameStart;
  const size_t unit = (header.attributes & kNvarAsciiName) != 0 ? 1 : sizeof(char16_t);
  for (size_t at = nameStart; at + unit <= dataEnd; at += unit) {
    if (LoadLittleEndian(bytes.subspan(at, unit)) == 0) return Layout{nameStart, at + unit - nameStart, dataEnd};
  }
  return std::nullopt;  // the name does not end inside the record
}

std::optional<Guid> NvarStore::GuidOf(size_t record, const NvarRecordHeader& header) const {
  if ((header.attributes & kNvarInlineGuid) != 0) {
    const auto guid = ReadAt<Guid>(image_, record + sizeof(NvarRecordHeader));
    return guid ? std::optional<Guid>(*guid) : std::nullopt;
  }
  const size_t index = image_[record + sizeof(NvarRecordHeader)];
  if (image_.size() < kGuidSize || index * kGuidSize > guidTableEnd_) return std::nullopt;
  return *ReadAt<Guid>(image_, guidTableEnd_ - index * kGuidSize);
}

bool NvarStore::NvarIsValidRecord(size_t record) const {
  const auto header = Header(record);
  if (!header || header->signature != kNvarSignature || header->attributes == kNvarErased) return false;
  if (!SizeInRange(header->size) || header->size > image_.size() - record) return false;
  const uint32_t next = NextOf(*header);
  if (next != kNvarNoNext && (next < header->size || next > image_.size() - record)) return false;
  if (!LayoutOf(record, *header)) return false;
  if ((header->attributes & kNvarDataOnly) == 0 && !GuidOf(record, *header)) return false;

  const ByteSpan bytes = image_.subspan(record, header->size);
  const bool checksummed = (header->attributes & kNvarExtendedHeader) != 0 &&
                           (bytes[header->size - LoadLittleEndian(bytes.last(2))] & kNvarChecksumPresent) != 0;
  if (checksummed && (header->attributes & kNvarInUse) != 0) {
    uint8_t sum = header->attributes + (header->size & 0xFF) + (header->size >> 8);
    for (const uint8_t byte : bytes.subspan(sizeof(NvarRecordHeader))) sum += byte;
    if (sum != 0) return false;
  }
  return true;
}

bool NvarStore::IsListed(size_t record) const {
  if (!NvarIsValidRecord(record)) return false;
  const uint8_t attributes = Header(record)->attributes;
  return (attributes & kNvarInUse) != 0 && (attributes & kNvarDataOnly) == 0;
}

std::optional<size_t> NvarStore::NvarNextRecord(size_t record) const {
  if (!NvarIsValidRecord(record)) return std::nullopt;
  size_t position = record + Header(record)->size;
  while (position < image_.size()) {
    if (NvarIsValidRecord(position)) {
      if (IsListed(position)) return position;
      position += Header(position)->size;
      continue;
    }
    // A damaged record is stepped over while its size still makes sense.
    const auto size = ReadAt<uint16_t>(image_, position + kSizeFieldEnd - sizeof(uint16_t));
    if (!size || !SizeInRange(*size) || *size > image_.size() - position) return std::nullopt;
    position += *size;
  }
  return std::nullopt;
}

bool NvarStore::NvarNameGuidMatch(size_t record, StringView name, const Guid& guid) const {
  const NvarRecordHeader header = *Header(record);
  const Layout layout = *LayoutOf(record, header);
  const ByteSpan field = image_.subspan(record + layout.nameStart, layout.nameSize);
  if ((header.attributes & kNvarAsciiName) != 0) {
    if (field.size() != name.size() + 1) return false;
    for (size_t i = 0; i < name.size(); ++i) {
      if (field[i] != name[i]) return false;
    }
  } else if (Ucs2FromBytes(field) != name || field.size() != (name.size() + 1) * sizeof(char16_t)) {
    return false;
  }
  return GuidOf(record, header) == guid;
}

std::optional<size_t> NvarStore::NvarFindRecord(StringView name, const Guid& guid) const {
  for (auto record = first_; record; record = NvarNextRecord(*record)) {
    if (NvarNameGuidMatch(*record, name, guid)) return record;
  }
  return std::nullopt;
}

std::optional<ByteSpan> NvarStore::NvarGetDataPointer(size_t record) const {
  size_t current = record;
  for (uint32_t next = NextOf(*Header(current)); next != kNvarNoNext && NvarIsValidRecord(current + next);
       next = NextOf(*Header(current))) {
    current += next;
  }
  const NvarRecordHeader header = *Header(current);
  const Layout layout = *LayoutOf(current, header);
  const size_t start = layout.nameStart + layout.nameSize;
  if (start > layout.dataEnd) return std::nullopt;
  return image_.subspan(current + start, layout.dataEnd - start);
}

Status NvarStore::NvarGetVariable(const char16_t* name, const Guid* guid, size_t* size, void* data) const {
  if (name == nullptr || guid == nullptr || size == nullptr || (data == nullptr && *size != 0))
    return EFI_INVALID_PARAMETER;
  const auto record = NvarFindRecord(name, *guid);
  const auto found = record ? NvarGetDataPointer(*record) : std::nullopt;
  if (!found) return EFI_NOT_FOUND;
  const size_t given = *size;
  *size = found->size();
  if (found->size() > given) return EFI_BUFFER_TOO_SMALL;
  CopyBytes(MutableBytesAt(data, given), *found);
  return EFI_SUCCESS;
}

}  // namespace foyer
