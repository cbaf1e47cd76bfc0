#pragma once

// A control's style: a list of {property id, value} entries, applied in order so that later entries win.

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/base/guid.h"
#include "platform/base/text.h"

namespace foyer {

struct GuiPropertyEntry {
  uint32_t id;
  uint16_t size;
  const GuiPropertyEntry* next;
  const uint8_t* value;

  // Values shorter than 32 bits are zero-extended.
  uint32_t Number() const {
    uint32_t number = 0;
    std::memcpy(&number, value, std::min<size_t>(size, sizeof(number)));
    return number;
  }
  bool Flag() const { return size > 0 && value[0] != 0; }
  uint16_t ImageId() const { return static_cast<uint16_t>(Number()); }
  std::span<const uint8_t> Bytes() const { return {value, size}; }
};

struct GuiPropertyList {
  const GuiPropertyEntry* first = nullptr;
};

// Builds a list whose entries it owns; what the screens' tables are turned into.
class GuiPropertyListBuilder {
 public:
  GuiPropertyListBuilder() = default;
  GuiPropertyListBuilder(const GuiPropertyListBuilder&) = delete;
  GuiPropertyListBuilder& operator=(const GuiPropertyListBuilder&) = delete;

  GuiPropertyListBuilder& Bytes(uint32_t id, std::span<const uint8_t> bytes);
  GuiPropertyListBuilder& Number(uint32_t id, uint32_t value);
  GuiPropertyListBuilder& Flag(uint32_t id, bool value);
  GuiPropertyListBuilder& Text(uint32_t id, StringView text);

  // Valid while the builder lives and gains no entries.
  const GuiPropertyList& List();

 private:
  struct Stored {
    uint32_t id;
    std::vector<uint8_t> bytes;
  };
  std::vector<Stored> stored_;
  std::vector<GuiPropertyEntry> entries_;
  GuiPropertyList list_;
};

}  // namespace foyer
