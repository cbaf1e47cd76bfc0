#pragma once

// Reads an NVRAM store image in memory, as GetVariable would read the store it came from. It never writes.

#include <optional>

#include "platform/protocols/nvar_image.h"
#include "platform/services/variable.h"

namespace foyer {

class NvarStore {
 public:
  // The image must outlive the store. An image that holds no valid record is an empty store.
  explicit NvarStore(ByteSpan image);

  bool Empty() const { return !first_; }

  // The records that name a variable, in image order.
  std::optional<size_t> FirstRecord() const { return first_; }
  std::optional<size_t> NextRecord(size_t record) const;

  // A record passes every check on its own bytes and on what it points at.
  bool IsValidRecord(size_t record) const;

  // The current data of a variable: that of the last valid record of its chain.
  std::optional<ByteSpan> Find(StringView name, const Guid& guid) const;

  // GetVariable's contract: EFI_BUFFER_TOO_SMALL sets the size, EFI_NOT_FOUND when no valid record matches.
  Status GetVariable(const char16_t* name, const Guid* guid, size_t* size, void* data) const;

 private:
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
  bool Matches(size_t record, StringView name, const Guid& guid) const;

  ByteSpan image_;
  size_t guidTableEnd_ = 0;
  std::optional<size_t> first_;
};

}  // namespace foyer
