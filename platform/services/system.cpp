#include "platform/services/system.h"

#include <cstring>
#include <span>

namespace foyer {
namespace {

SystemTable* keptSystemTable = nullptr;
Handle currentImage = nullptr;

}  // namespace

void AttachToFirmware(Handle image, SystemTable* systemTable) {
  if (keptSystemTable == nullptr) keptSystemTable = systemTable;
  currentImage = image;
}

SystemTable& System() { return *keptSystemTable; }
BootServices& Boot() { return *keptSystemTable->bootServices; }
RuntimeServices& Runtime() { return *keptSystemTable->runtimeServices; }
Handle ImageHandle() { return currentImage; }

void* FindConfigurationTable(const Guid& guid) {
  for (const ConfigurationTable& entry : std::span(System().tables, System().tableCount)) {
    if (entry.guid == guid) return entry.table;
  }
  return nullptr;
}

uint32_t CurrentBootMode() {
  constexpr Guid kHobList = "7739F24C-93D7-11D4-9A3A-0090273FC14D"_guid;
  constexpr size_t kBootModeOffset = 12;
  const auto* hob = static_cast<const uint8_t*>(FindConfigurationTable(kHobList));
  uint32_t mode = 0;
  if (hob != nullptr) std::memcpy(&mode, hob + kBootModeOffset, sizeof(mode));
  return mode;
}

}  // namespace foyer
