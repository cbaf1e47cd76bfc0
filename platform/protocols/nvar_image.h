#pragma once

// The NVRAM store image in which the platform keeps the defaults of every setup variable ("StdDefaults" and
// "MfgDefaults"): a run of "NVAR" records, with the GUIDs they refer to by index at the end of the image.

#include <vector>

#include "platform/base/byte_writer.h"
#include "platform/base/guid.h"

namespace foyer {

inline constexpr uint32_t kNvarSignature = 0x5241564E;  // "NVAR"
inline constexpr uint32_t kNvarNoNext = 0xFFFFFF;
inline constexpr uint8_t kNvarErased = 0xFF;

inline constexpr uint8_t kNvarInUse = 0x80;
inline constexpr uint8_t kNvarExtendedHeader = 0x10;
inline constexpr uint8_t kNvarDataOnly = 0x08;
inline constexpr uint8_t kNvarInlineGuid = 0x04;
inline constexpr uint8_t kNvarAsciiName = 0x02;

inline constexpr uint8_t kNvarChecksumPresent = 0x01;  // in the extended header's first byte

inline constexpr size_t kNvarMinRecordSize = 11;
inline constexpr size_t kNvarMaxRecordSize = 65534;

struct [[gnu::packed]] NvarRecordHeader {
  uint32_t signature;
  uint16_t size;    // the whole record
  uint8_t next[3];  // offset from this record to the next one of the same variable
  uint8_t attributes;
};
static_assert(sizeof(NvarRecordHeader) == 10);

inline constexpr size_t kNvarGuidIndexSize = 1;

// Writes an image as the firmware lays it out: named records first, each followed by the data-only records that
// update it, then the GUID table growing down from the end.
class NvarImageWriter {
 public:
  struct Options {
    bool asciiName = true;
    bool inlineGuid = false;
    bool checksum = true;
  };

  // A named record; returns its number, for Update.
  size_t Add(StringView name, const Guid& guid, ByteSpan data, Options options);
  size_t Add(StringView name, const Guid& guid, ByteSpan data) { return Add(name, guid, data, Options()); }

  // Newer data for a record, linked behind its last update.
  void Update(size_t record, ByteSpan data);

  ByteVector Build() const;

 private:
  struct Record {
    uint8_t attributes;
    ByteVector body;  // everything after the header, extended header included
    std::vector<size_t> updates;
  };

  size_t GuidIndex(const Guid& guid);
  static ByteVector Seal(uint8_t attributes, ByteVector body, bool checksum, uint32_t next);

  std::vector<Record> records_;
  std::vector<ByteVector> updates_;
  std::vector<Guid> guids_;
};

}  // namespace foyer
