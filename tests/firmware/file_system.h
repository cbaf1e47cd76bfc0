#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/services/device_path.h"
#include "platform/uefi/storage.h"

namespace foyer::test {

// A volume that behaves as FAT does: names keep their case but match without it. Paths use backslashes.
class FileSystem {
 public:
  explicit FileSystem(DevicePath path) : path_(std::move(path)) {}

  void PowerOn();
  Handle DeviceHandle() const { return handle_; }

  // Makes the folders on the way too.
  void Put(StringView path, ByteSpan contents);
  std::optional<ByteVector> Get(StringView path) const;
  void Remove(StringView path);

  // The path of every file, each with a leading backslash.
  std::vector<String> Files() const;
  size_t OpenFiles() const { return openFiles_; }

  String label = u"VOLUME";
  size_t capacity = 64 << 20;
  bool readOnly = false;
  Status readResult = EFI_SUCCESS;
  Status writeResult = EFI_SUCCESS;
  // When set and true for a file's path and the path it is given, the rename is refused.
  std::function<bool(StringView from, StringView to)> refusesRename;

 private:
  struct Node {
    String path;
    bool directory;
    ByteVector contents;
  };
  struct OpenFile;
  struct Interface : SimpleFileSystemProtocol {
    FileSystem* owner;
  };

  std::shared_ptr<Node> Find(StringView path) const;
  std::shared_ptr<Node> Add(const String& path, bool directory);
  size_t FreeSpace() const;

  DevicePath path_;
  Handle handle_ = nullptr;
  Interface interface_{};
  std::vector<std::shared_ptr<Node>> nodes_{std::make_shared<Node>(Node{u"", true, {}})};
  size_t openFiles_ = 0;
};

}  // namespace foyer::test
