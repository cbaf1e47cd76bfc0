#pragma once

#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"
#include "platform/uefi/device_path.h"

namespace foyer {

// A view of one node. It lives as long as the path it came from.
struct DevicePathNode {
  NodeKind kind;
  ByteSpan bytes;  // with the header

  ByteSpan Payload() const { return bytes.subspan(sizeof(DevicePathProtocol)); }

  // The node's fields, when it is of that kind and long enough.
  template <typename Node>
  Result<Node> As() const {
    if (kind != Node::kKind) return EFI_UNSUPPORTED;
    return ReadAt<Node>(Payload(), 0);
  }
};

// An owned device path that is always well formed and always ends in an end node.
class DevicePath {
 public:
  DevicePath() = default;  // the lone end node

  // The path at the start of outside bytes. EFI_INVALID_PARAMETER unless whole nodes lead to an end node.
  static Result<DevicePath> Parse(ByteSpan bytes);

  const DevicePathProtocol* get() const { return reinterpret_cast<const DevicePathProtocol*>(View().data()); }
  ByteSpan View() const;  // with the end node
  bool empty() const { return bytes_.empty(); }
  bool operator==(const DevicePath&) const = default;

  // Every node before the last end node.
  std::vector<DevicePathNode> Nodes() const;
  bool Contains(NodeKind kind) const;
  bool StartsWith(const DevicePath& prefix) const;

  // The fields of the first node of that kind.
  template <typename Node>
  Result<Node> Find() const {
    for (const DevicePathNode& node : Nodes()) {
      if (node.kind == Node::kKind) return node.As<Node>();
    }
    return EFI_NOT_FOUND;
  }

  DevicePath& Append(NodeKind kind, ByteSpan payload);

  template <typename Node>
  DevicePath& Append(const Node& node) {
    return Append(Node::kKind, BytesOf(node));
  }

 private:
  ByteVector bytes_;  // empty for the lone end node
};

// The size of a path that the firmware handed us, with its end node. A damaged node ends the walk.
size_t MeasureDevicePath(const DevicePathProtocol* path);

// Success when every node is of a known type and the end comes within 64 KiB.
Status ValidateDevicePath(const DevicePathProtocol* path);

// The nodes before any damaged one. Null gives the lone end node.
DevicePath CloneDevicePath(const DevicePathProtocol* path);

DevicePath ConcatDevicePaths(DevicePath first, const DevicePath& second);
DevicePath AppendDevicePathNodeCopy(DevicePath path, const DevicePathNode& node);
// The path of the device one step up: all nodes but the last. Empty from an empty path.
DevicePath WithoutLastNode(const DevicePath& path);

// The handle's own path, or null.
const DevicePathProtocol* GetHandleDevicePath(Handle handle);

// A copy of the handle's path; empty when it has none.
inline DevicePath DevicePathOf(Handle handle) { return CloneDevicePath(GetHandleDevicePath(handle)); }

// The path of a file, behind its device's path when a device is given.
DevicePath BuildFileDevicePath(Handle device, StringView fileName);

struct LocatedDevice {
  Handle handle;
  DevicePath remaining;
};

// The handle with that protocol whose path is the longest start of the given one.
Result<LocatedDevice> LocateDevice(const Guid& protocol, const DevicePath& path);

}  // namespace foyer
