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
