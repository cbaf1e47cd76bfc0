#pragma once

// Reads an NVRAM store image in memory, as GetVariable would read the store it came from. It never writes.

#include <optional>

#include "platform/protocols/nvar_image.h"
#include "platform/services/variable.h"

namespace foyer {

class NvarStore {
 public:
  // Opens an image, which must outlive the store. An image that holds no valid record is an empty store.
  static NvarStore NvarInitStore(ByteSpan image);

  bool Empty() const { return !first_; }

  // The records that name a variable, in image order.
  std::optional<size_t> NvarFirstRecord() const { return first_; }
  std::optional<size_t> NvarNextRecord(size_t record) const;

  // A record passes every check on its own bytes and on what it points at.
  bool NvarIsValidRecord(size_t record) const;

  // Whether a listed record carries that name and GUID.
  bool NvarNameGuidMatch(size_t record, StringView name, const Guid& guid) const;

  // The first listed record of a variable, in walk order.
  std::optional<size_t> NvarFindRecord(StringView name, const Guid& guid) const;

  // The current data of the variable a listed record names: that of the last valid record of its chain.
  std::optional<ByteSpan> NvarGetDataPointer(size_t record) const;

  // GetVariable's contract: EFI_BUFFER_TOO_SMALL sets the size, EFI_NOT_FOUND when no valid record matches.
  Status NvarGetVariable(const char16_t* name, const Guid* guid, size_t* size, void* data) const;

 private:
  explicit NvarStore(ByteSpan image) : image_(image) {}

  struct Layout {
    size_t nameStart;  // also where data starts in a data-only record
    size_t nameSize;   // in bytes, terminator included
    size_t dataEnd;    // from the record start: before the extended header
  };

  std::optional<NvarRecordHeader> Header(size_t record) const;
  std::optional<Layout> LayoutOf(size_t record, const NvarRecordHeader& header) const;
  std::optional<Guid> GuidOf(size_t record, const NvarRecordHeader& header) const;
  bool IsListed(size_t record) const;  // valid, in use and not data-only
  std::optional<size_t> Advance(size_t position) const;

  ByteSpan image_;
  size_t guidTableEnd_ = 0;
  std::optional<size_t> first_;
};

}  // namespace foyer
