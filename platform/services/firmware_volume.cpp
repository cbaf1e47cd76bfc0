#include "platform/services/firmware_volume.h"

#include "platform/base/byte_reader.h"
#include "platform/services/protocol.h"

namespace foyer {
namespace {

Result<Bytes> ReadSection(FirmwareVolume2Protocol& volume, const Guid& file, SectionType type, size_t instance) {
  void* buffer = nullptr;
  size_t size = 0;
  uint32_t authentication = 0;
  TRY(volume.ReadSection(&volume, &file, type, instance, &buffer, &size, &authentication));
  return Bytes::Adopt(buffer, size);
}

template <typename Accept>
Result<Bytes> FindSection(const Guid& file, SectionType type, Accept accept) {
  Status lastStatus = EFI_NOT_FOUND;
  for (const Handle handle : LocateHandles<FirmwareVolume2Protocol>()) {
    auto* volume = HandleProtocol<FirmwareVolume2Protocol>(handle);
    for (size_t instance = 0; volume != nullptr; ++instance) {
      auto section = ReadSection(*volume, file, type, instance);
      if (!section) {
        lastStatus = section.status();
        break;
      }
      if (accept(*section)) return section;
    }
  }
  return lastStatus;
}

}  // namespace

Result<Bytes> ReadFirmwareSection(const Guid& file, SectionType type) {
  return FindSection(file, type, [](ByteSpan) { return true; });
}

Result<Bytes> ReadFreeformGuidSection(const Guid& file, const Guid& section) {
  return FindSection(file, SectionType::FreeformSubtypeGuid, [&section](ByteSpan bytes) {
    const auto subtype = ReadAt<Guid>(bytes, 0);
    return subtype && *subtype == section;
  });
}

}  // namespace foyer
