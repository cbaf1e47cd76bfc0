#include "platform/services/system.h"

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

}  // namespace foyer
