#include "platform/protocols/nvar_image.h"

#include <algorithm>

namespace foyer {
namespace {

// Flags, checksum, and the u16 size of the extended header itself.
constexpr uint16_t kExtendedHeaderSize = 4;

// Enough erased bytes that a walk stops before it reaches the GUID table.
constexpr size_t kErasedGap = 16;

}  // namespace

size_t NvarImageWriter::GuidIndex(const Guid& guid) {
  const auto found = std::find(guids_.begin(), guids_.end(), guid);
  if (found != guids_.end()) return static_cast<size_t>(found - guids_.begin());
  guids_.push_back(guid);
  return guids_.size() - 1;
}

size_t NvarImageWriter::Add(StringView name, const Guid& guid, ByteSpan data, Options options) {
  ByteWriter body;
  uint8_t attributes = kNvarInUse;
  if (options.inlineGuid) {
    attributes |= kNvarInlineGuid;
    body.Write(guid);
  } else {
    body.Write(static_cast<uint8_t>(GuidIndex(guid)));
  }
  if (options.asciiName) {
    attributes |= kNvarAsciiName;
    body.WriteAsciiString(ToAscii(name));
  } else {
    body.WriteUcs2String(name);
  }
  body.Append(data);
  if (options.checksum) attributes |= kNvarExtendedHeader;
  records_.push_back({attributes, body.Take(), {}});
  return records_.size() - 1;
}

void NvarImageWriter::Update(size_t record, ByteSpan data) {
  updates_.push_back(ToVector(data));
  records_.at(record).updates.push_back(updates_.size() - 1);
}

ByteVector NvarImageWriter::Seal(uint8_t attributes, ByteVector body, bool checksum, uint32_t next) {
  if (checksum) {
    body.insert(body.end(), {kNvarChecksumPresent, 0});
    body.push_back(kExtendedHeaderSize & 0xFF);
    body.push_back(kExtendedHeaderSize >> 8);
  }
  const auto size = static_cast<uint16_t>(sizeof(NvarRecordHeader) + body.size());
  NvarRecordHeader header{kNvarSignature, size, {}, attributes};
  header.next[0] = next & 0xFF;
  header.next[1] = next >> 8 & 0xFF;
  header.next[2] = next >> 16 & 0xFF;
  if (checksum) {
    uint8_t sum = attributes + (size & 0xFF) + (size >> 8);
    for (const uint8_t byte : body) sum += byte;
    body[body.size() - 3] = static_cast<uint8_t>(-sum);
  }
  ByteWriter record;
  record.Write(header).Append(body);
  return record.Take();
}

ByteVector NvarImageWriter::Build() const {
  ByteWriter image;
  for (const Record& record : records_) {
    const bool checksum = (record.attributes & kNvarExtendedHeader) != 0;
    std::vector<ByteVector> chain;
    chain.push_back(record.body);
    for (const size_t update : record.updates) chain.push_back(updates_[update]);
    for (size_t i = 0; i < chain.size(); ++i) {
      const uint8_t attributes =
          i == 0 ? record.attributes : (record.attributes & kNvarExtendedHeader) | kNvarInUse | kNvarDataOnly;
      // Each update follows the record before it, so a link is that record's size; sealing twice finds it.
      const bool last = i + 1 == chain.size();
      ByteVector sealed = Seal(attributes, chain[i], checksum, kNvarNoNext);
      if (!last) sealed = Seal(attributes, chain[i], checksum, static_cast<uint32_t>(sealed.size()));
      image.Append(sealed);
    }
  }
  image.Append(ByteVector(kErasedGap, kNvarErased));
  for (size_t i = guids_.size(); i > 0; --i) image.Write(guids_[i - 1]);
  return image.Take();
}

}  // namespace foyer
