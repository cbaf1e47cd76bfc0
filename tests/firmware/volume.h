#pragma once

#include <string>
#include <vector>

#include "platform/base/byte_writer.h"
#include "platform/uefi/firmware_volume.h"

namespace foyer::test {

// One Firmware Volume 2.
class Volume {
 public:
  void PowerOn();

  void AddSection(const Guid& file, SectionType type, ByteSpan contents);
  void RemoveFile(const Guid& file);

  // Adds the files of a volume image that lies beside the program, such as "assets.fv".
  void AddImage(const std::string& name);

 private:
  struct Section {
    Guid file;
    SectionType type;
    ByteVector contents;
  };

  Status ReadSection(const Guid& file, SectionType type, size_t instance, void** buffer, size_t* size) const;

  std::vector<Section> sections_;
  FirmwareVolume2Protocol protocol_{};
};

}  // namespace foyer::test
