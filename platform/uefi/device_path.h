#pragma once

#include "platform/uefi/types.h"

namespace foyer {

enum class NodeType : uint8_t { Hardware = 1, Acpi, Messaging, Media, BiosBoot, End = 0x7F };

// A node's type and subtype together.
struct NodeKind {
  NodeType type;
  uint8_t subtype;

  constexpr bool operator==(const NodeKind&) const = default;
};

// The header of every node, and so also the start of a path.
struct [[gnu::packed]] DevicePathProtocol {
  static constexpr Guid kGuid = "09576E91-6D3F-11D2-8E39-00A0C969723B"_guid;
  NodeKind kind;
  uint16_t length;
};
static_assert(sizeof(DevicePathProtocol) == 4);

// The firmware's own converter. Its texts come from pool memory, which the caller frees.
struct DevicePathToTextProtocol {
  static constexpr Guid kGuid = "8B843E20-8132-4852-90CC-551A4E4A7F1C"_guid;
  char16_t*(EFIAPI* ConvertDeviceNodeToText)(const DevicePathProtocol* node, Boolean displayOnly,
                                             Boolean allowShortcuts);
  char16_t*(EFIAPI* ConvertDevicePathToText)(const DevicePathProtocol* path, Boolean displayOnly,
                                             Boolean allowShortcuts);
};

struct DevicePathFromTextProtocol {
  static constexpr Guid kGuid = "05C99A21-C70F-4AD2-8A5F-35DF3343F51E"_guid;
  DevicePathProtocol*(EFIAPI* ConvertTextToDeviceNode)(const char16_t* text);
  DevicePathProtocol*(EFIAPI* ConvertTextToDevicePath)(const char16_t* text);
};

inline constexpr NodeKind kEndNode{NodeType::End, 0xFF};
inline constexpr NodeKind kEndInstanceNode{NodeType::End, 0x01};
inline constexpr NodeKind kFilePathNode{NodeType::Media, 4};
inline constexpr NodeKind kUriNode{NodeType::Messaging, 24};
inline constexpr NodeKind kIpv4Node{NodeType::Messaging, 12};
inline constexpr NodeKind kIpv6Node{NodeType::Messaging, 13};
inline constexpr NodeKind kDnsNode{NodeType::Messaging, 31};

// The fixed fields of a node, without its header.

struct PciNode {
  static constexpr NodeKind kKind{NodeType::Hardware, 1};
  uint8_t function, device;
};

struct VendorHardwareNode {
  static constexpr NodeKind kKind{NodeType::Hardware, 4};
  Guid vendor;
};

struct AcpiNode {
  static constexpr NodeKind kKind{NodeType::Acpi, 1};
  static constexpr uint32_t kPciRootId = 0x0A0341D0;
  uint32_t hid, uid;
};

struct UsbNode {
  static constexpr NodeKind kKind{NodeType::Messaging, 5};
  uint8_t parentPort, interface;
};

struct SataNode {
  static constexpr NodeKind kKind{NodeType::Messaging, 18};
  uint16_t port, multiplierPort, lun;
};

struct [[gnu::packed]] NvmeNamespaceNode {
  static constexpr NodeKind kKind{NodeType::Messaging, 23};
  uint32_t namespaceId;
  uint64_t eui64;
};
static_assert(sizeof(NvmeNamespaceNode) == 12);

struct [[gnu::packed]] HardDriveNode {
  static constexpr NodeKind kKind{NodeType::Media, 1};
  uint32_t partitionNumber;
  uint64_t start, size;
  uint8_t signature[16];
  uint8_t partitionFormat, signatureType;
};
static_assert(sizeof(HardDriveNode) == 38);

struct [[gnu::packed]] UsbClassNode {
  static constexpr NodeKind kKind{NodeType::Messaging, 15};
  static constexpr uint16_t kAnyId = 0xFFFF;
  static constexpr uint8_t kAnyClass = 0xFF;
  uint16_t vendorId, productId;
  uint8_t deviceClass, deviceSubClass, deviceProtocol;
};
static_assert(sizeof(UsbClassNode) == 7);

// The serial number, UCS-2 without a terminator, fills the rest of the node.
struct [[gnu::packed]] UsbWwidNode {
  static constexpr NodeKind kKind{NodeType::Messaging, 16};
  uint16_t interfaceNumber, vendorId, productId;
};
static_assert(sizeof(UsbWwidNode) == 6);

struct [[gnu::packed]] MacAddressNode {
  static constexpr NodeKind kKind{NodeType::Messaging, 11};
  uint8_t address[32];
  uint8_t interfaceType;
};
static_assert(sizeof(MacAddressNode) == 33);

// The first and last byte of the disk's memory.
struct [[gnu::packed]] RamDiskNode {
  static constexpr NodeKind kKind{NodeType::Media, 9};
  uint64_t start, end;
  Guid type;
  uint16_t instance;
};
static_assert(sizeof(RamDiskNode) == 34);

struct FirmwareFileNode {
  static constexpr NodeKind kKind{NodeType::Media, 6};
  Guid file;
};

}  // namespace foyer
