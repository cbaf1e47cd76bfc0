#include "platform/services/device_path.h"

#include <algorithm>

#include "platform/services/protocol.h"

namespace foyer {
namespace {

constexpr DevicePathProtocol kEnd{kEndNode, sizeof(DevicePathProtocol)};
constexpr size_t kMaxPathSize = 0x10000;
constexpr size_t kMaxPayload = UINT16_MAX - sizeof(DevicePathProtocol);

// Early firmware set the top bit of the end node's type.
constexpr NodeKind kOldEndNode{NodeType{0xFF}, 0xFF};

bool IsEnd(NodeKind kind) { return kind == kEndNode || kind == kOldEndNode; }

Result<DevicePathNode> ReadNode(ByteReader& in) {
  const auto header = TRY(in.Peek<DevicePathProtocol>());
  if (header.length < sizeof(header)) return EFI_INVALID_PARAMETER;
  const ByteSpan bytes = TRY(in.Take(header.length));
  return DevicePathNode{header.kind, bytes};
}

// Visits the nodes of a path of unknown size, and tells whether it reached the end node.
template <typename Visit>
bool Walk(const DevicePathProtocol* path, Visit visit) {
  if (path == nullptr) return false;
  const auto* start = reinterpret_cast<const uint8_t*>(path);
  for (size_t offset = 0; offset < kMaxPathSize;) {
    const auto& header = *reinterpret_cast<const DevicePathProtocol*>(start + offset);
    if (IsEnd(header.kind)) return true;
    if (header.kind.type == NodeType{0} || header.length < sizeof(header)) break;
    visit(DevicePathNode{header.kind, BytesAt(&header, header.length)});
    offset += header.length;
  }
  return false;
}

}  // namespace

Result<DevicePath> DevicePath::Parse(ByteSpan bytes) {
  DevicePath path;
  ByteReader in(bytes);
  while (const auto node = ReadNode(in)) {
    if (IsEnd(node->kind)) return path;
    path.Append(node->kind, node->Payload());
  }
  return EFI_INVALID_PARAMETER;
}

ByteSpan DevicePath::View() const { return empty() ? BytesOf(kEnd) : ByteSpan(bytes_); }

std::vector<DevicePathNode> DevicePath::Nodes() const {
  std::vector<DevicePathNode> nodes;
  ByteReader in(View().first(View().size() - sizeof(kEnd)));
  while (const auto node = ReadNode(in)) nodes.push_back(*node);
  return nodes;
}

bool DevicePath::Contains(NodeKind kind) const {
  const auto nodes = Nodes();
  return std::any_of(nodes.begin(), nodes.end(), [kind](const DevicePathNode& node) { return node.kind == kind; });
}

bool DevicePath::StartsWith(const DevicePath& prefix) const {
  const size_t size = prefix.View().size() - sizeof(kEnd);
  return size < View().size() && SameBytes(View().first(size), prefix.View().first(size));
}

DevicePath& DevicePath::Append(NodeKind kind, ByteSpan payload) {
  payload = payload.first(std::min(payload.size(), kMaxPayload));
  ByteWriter tail;
  tail.Write(DevicePathProtocol{kind, static_cast<uint16_t>(sizeof(DevicePathProtocol) + payload.size())})
      .Append(payload)
      .Write(kEnd);
  bytes_.resize(View().size() - sizeof(kEnd));
  bytes_.insert(bytes_.end(), tail.View().begin(), tail.View().end());
  return *this;
}

size_t MeasureDevicePath(const DevicePathProtocol* path) {
  size_t size = 0;
  const bool ended = Walk(path, [&size](const DevicePathNode& node) { size += node.bytes.size(); });
  return ended ? size + sizeof(kEnd) : size;
}

Status ValidateDevicePath(const DevicePathProtocol* path) {
  bool known = true;
  const bool ended = Walk(path, [&known](const DevicePathNode& node) {
    known = known && (node.kind.type <= NodeType::BiosBoot || node.kind.type == NodeType::End);
  });
  return ended && known ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

DevicePath CloneDevicePath(const DevicePathProtocol* path) {
  DevicePath copy;
  Walk(path, [&copy](const DevicePathNode& node) { copy.Append(node.kind, node.Payload()); });
  return copy;
}

DevicePath ConcatDevicePaths(DevicePath first, const DevicePath& second) {
  for (const DevicePathNode& node : second.Nodes()) first.Append(node.kind, node.Payload());
  return first;
}

DevicePath AppendDevicePathNodeCopy(DevicePath path, const DevicePathNode& node) {
  path.Append(node.kind, node.Payload());
  return path;
}

DevicePath WithoutLastNode(const DevicePath& path) {
  auto nodes = path.Nodes();
  DevicePath shorter;
  if (nodes.empty()) return shorter;
  nodes.pop_back();
  for (const DevicePathNode& node : nodes) shorter = AppendDevicePathNodeCopy(std::move(shorter), node);
  return shorter;
}

const DevicePathProtocol* GetHandleDevicePath(Handle handle) { return HandleProtocol<DevicePathProtocol>(handle); }

DevicePath BuildFileDevicePath(Handle device, StringView fileName) {
  DevicePath path = device != nullptr ? DevicePathOf(device) : DevicePath();
  path.Append(kFilePathNode, TerminatedBytes(String(fileName)));
  return path;
}

Result<LocatedDevice> LocateDevice(const Guid& protocol, const DevicePath& path) {
  const DevicePathProtocol* remaining = path.get();
  Handle handle = nullptr;
  TRY(Boot().LocateDevicePath(&protocol, &remaining, &handle));
  return LocatedDevice{handle, CloneDevicePath(remaining)};
}

}  // namespace foyer
