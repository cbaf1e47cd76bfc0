#pragma once

#include <deque>
#include <functional>
#include <map>

#include "platform/services/device_path.h"
#include "platform/uefi/image.h"

namespace foyer::test {

// LoadImage and StartImage, for programs that are functions of the test.
class Images {
 public:
  using Entry = std::function<Status(Handle image)>;

  void PowerOn(BootServices& services);
  void PowerOff() { loaded_.clear(); }

  // Gives the contents of a file that loads as this program. With EFI_SECURITY_VIOLATION as the verdict, LoadImage
  // answers that together with a handle.
  ByteVector Define(const std::string& name, Entry entry, Status verdict = EFI_SUCCESS);

  // The same, for a file that is laid out as a PE32+ image would be, for that machine and subsystem.
  static constexpr uint16_t kX64 = 0x8664, kIa32 = 0x14C, kEfiApplication = 10;
  ByteVector DefinePe(const std::string& name, Entry entry, uint16_t machine = kX64,
                      uint16_t subsystem = kEfiApplication);

  Handle NewImageHandle(Entry entry = nullptr, const DevicePath& path = {});
  size_t LoadedCount() const;

 private:
  struct Program {
    Entry entry;
    Status verdict;
  };
  struct Image {
    Handle handle = nullptr;
    Entry entry;
    DevicePath filePath;
    LoadedImageProtocol protocol{};
  };

  Image* Find(Handle handle);
  Status Load(const DevicePathProtocol* path, ByteSpan source, Handle* image);
  Status Start(Handle image);
  Status Unload(Handle image);

  std::map<ByteVector, Program> programs_;
  std::deque<Image> loaded_;
};

}  // namespace foyer::test
