#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>

#include "platform/services/device_path.h"
#include "platform/uefi/storage.h"
#include "tests/firmware/file_system.h"

namespace foyer::test {

// The RAM disk driver. A disk holds a file system when its bytes are those of an image made by `Define`.
class RamDisks {
 public:
  void PowerOn();
  void PowerOff() { disks_.clear(); }

  // The bytes of a disk image that holds these files.
  ByteVector Define(const std::map<String, ByteVector>& files);

  size_t Registered() const { return disks_.size(); }

 private:
  struct Disk {
    std::unique_ptr<FileSystem> volume;
    BlockIoMedia media{};
    BlockIoProtocol blockIo{};
    uint8_t* memory = nullptr;
  };

  Status Register(uint64_t base, uint64_t size, const Guid* type, const DevicePathProtocol* parent,
                  DevicePathProtocol** path);
  Status Unregister(const DevicePathProtocol* path);

  RamDiskProtocol protocol_{};
  std::map<ByteVector, std::map<String, ByteVector>> images_;
  std::deque<Disk> disks_;
  uint16_t instances_ = 0;
};

// Network interfaces that boot over HTTP, each with a Load File instance as the firmware's HTTP boot driver makes
// one: a URI in the file path names the file, else the one that the interface was offered. A file that is a disk
// image (from `RamDisks::Define`) answers EFI_WARN_FILE_SYSTEM and is registered as a RAM disk once it is fetched.
class NetworkBoot {
 public:
  void PowerOff() { interfaces_.clear(); }

  // A Load File instance on a handle with this path.
  Handle AddInterface(const DevicePath& path, std::string offeredUri);

  // What the interface's server sends for the URI.
  void Serve(Handle interface, const std::string& uri, ByteVector file);

  // Every URI asked for, size queries included.
  std::vector<std::string> requests;

 private:
  struct Interface : LoadFileProtocol {
    DevicePath path;
    std::string offeredUri;
    Handle handle = nullptr;
    std::map<std::string, ByteVector> files;
  };

  Status Load(Interface& interface, const DevicePathProtocol* filePath, size_t* size, void* buffer);

  std::deque<Interface> interfaces_;
};

}  // namespace foyer::test
