#include "postboot/boot/device_path_text.h"

#include "platform/base/byte_reader.h"
#include "platform/base/format.h"
#include "platform/uefi/device_path.h"

namespace foyer {
namespace {

constexpr uint8_t kEndType = 0x7F;
constexpr uint8_t kEndEntire = 0xFF;
constexpr uint8_t kEndTypeMask = 0x7F;
constexpr uint8_t kInstanceSeparatorType = 0xFF;
constexpr size_t kDnsAddressBytes = 16;
constexpr size_t kDnsFixedBytes = 5;
constexpr size_t kDnsIpv6LengthAbove = 20;

// The node's fields, read at their offsets from the node's start. A field beyond the node reads as zero.
class Fields {
 public:
  explicit Fields(ByteSpan node) : node_(node) {}

  template <typename T>
  T At(size_t offset) const {
    return ReadAt<T>(node_, offset).ValueOr(T{});
  }
  uint8_t Byte(size_t offset) const { return At<uint8_t>(offset); }
  uint16_t U16(size_t offset) const { return At<uint16_t>(offset); }
  uint32_t U32(size_t offset) const { return At<uint32_t>(offset); }
  uint64_t U64(size_t offset) const { return At<uint64_t>(offset); }
  Guid GuidAt(size_t offset) const { return At<Guid>(offset); }
  size_t Size() const { return node_.size(); }
  ByteSpan Rest(size_t offset) const { return offset < node_.size() ? node_.subspan(offset) : ByteSpan(); }

 private:
  ByteSpan node_;
};

String Ipv6Text(const Fields& node, size_t offset) {
  String text;
  for (size_t i = 0; i < 16; i += 2) {
    if (i != 0) text += u':';
    text += Format(u"%02x%02x", node.Byte(offset + i), node.Byte(offset + i + 1));
  }
  return text;
}

String Generic(uint8_t type, uint8_t subtype) { return Format(u"DevicePath(Type %x, SubType %x)", type, subtype); }

String HardwareText(uint8_t subtype, const Fields& node) {
  switch (subtype) {
    case 1: return Format(u"PCI(%X|%X)\\", node.Byte(5), node.Byte(4));
    case 2: return Format(u"Pccard(Socket %x)\\", node.Byte(4));
    case 4: return Format(u"VenHw(%g)\\", node.GuidAt(4));
    default: return Generic(1, subtype);
  }
}

String DnsText(const Fields& node) {
  // The count comes from the low byte of the length, which a damaged node may set below the fixed part.
  const size_t lengthByte = static_cast<uint8_t>(node.Size());
  const size_t count = lengthByte > kDnsFixedBytes ? (lengthByte - kDnsFixedBytes) / kDnsAddressBytes : 0;
  const bool ipv6 = node.Byte(4) != 0;
  String text = u"Dns(";
  for (size_t i = 0; i < count; ++i) {
    const size_t at = kDnsFixedBytes + i * kDnsAddressBytes;
    if (!ipv6) {
      text += Format(u"%d.%d.%d.%d,", node.Byte(at), node.Byte(at + 1), node.Byte(at + 2), node.Byte(at + 3));
    } else if (static_cast<uint8_t>(node.Size()) > kDnsIpv6LengthAbove) {
      text += Ipv6Text(node, at) + u",";
    }
  }
  if (text.back() == u',') text.pop_back();
  return text + u")\\";
}

String MessagingNodeToText(uint8_t subtype, const Fields& node) {
  switch (subtype) {
    case 1: return Format(u"ATA(%s,%s)\\", node.Byte(4) != 0 ? u"Sec" : u"Pri", node.Byte(5) != 0 ? u"Sl" : u"Ma");
    case 2: return Format(u"SCSI(%x,%x)\\", node.U16(4), node.U16(6));
    case 5: return Format(u"USB(%x,%x)\\", node.Byte(4), node.Byte(5));
    case 6: return Format(u"I2O(%x)\\", node.U32(4));
    case 10: return Format(u"VenMsg(%g)\\", node.GuidAt(4));
    case 11: {
      String text = u"MAC(";
      for (size_t i = 0; i < 6; ++i) text += Format(u"%02X", node.Byte(4 + i));
      return text + Format(u",%x)\\", node.Byte(36));
    }
    case 12: return Format(u"IPv4(%d.%d.%d.%d)\\", node.Byte(4), node.Byte(5), node.Byte(6), node.Byte(7));
    case 13: return Format(u"Ipv6(%s)\\", Ipv6Text(node, 4));
    case 15:
      return Format(u"USB_CLASS(%X,%X,%x,%X,%X)\\", node.U16(4), node.U16(6), node.Byte(8), node.Byte(9),
                    node.Byte(10));
    case 16: return Format(u"USB_WWID(%X,%X,%x)\\", node.U16(6), node.U16(8), node.U16(4));
    case 17: return Format(u"LOGICAL_UNIT(%x)\\", node.Byte(4));
    case 18: return Format(u"SATA(%x,%X,%x)\\", node.U16(4), node.U16(6), node.U16(8));
    case 19:
      return Format(u"iSCSI(%x,%lx,%x,%s)\\", node.U16(16), node.U64(8), node.U16(6),
                    node.U16(4) == 0 ? u"TCP" : u"reserved");
    case 22: return Format(u"SASEX(%lx,%lx,%x,%x)\\", node.U64(4), node.U64(12), node.U16(22), node.U16(20));
    case 23: {
      String text = Format(u"NVMe(0x%x,", node.U32(4));
      for (size_t i = 0; i < 8; ++i) text += Format(i == 0 ? u"%02x" : u"-%02x", node.Byte(8 + i));
      return text + u")\\";
    }
    case 25: return Format(u"UFS(%x,%x)\\", node.Byte(4), node.Byte(5));
    case 26: return Format(u"SD(0x%x)\\", node.Byte(4));
    case 31: return DnsText(node);
    default: return Generic(3, subtype);
  }
}

constexpr Guid kRamDiskTypes[] = {
    "77AB535A-45FC-624B-5560-F7B281D1F96E"_guid,
    "3D5ABD30-4175-87CE-6D64-D2ADE523C4BB"_guid,
    "5CEA02C9-4D07-69D3-269F-4496FBE096F9"_guid,
    "08018188-42CD-BB48-100F-5387D53DED3D"_guid,
};
constexpr StringView kRamDiskNames[] = {u"VirtualDisk", u"VirtualCD", u"PersistentVirtualDisk", u"PersistentVirtualCD"};

String MediaNodeToText(uint8_t subtype, const Fields& node) {
  switch (subtype) {
    case 1: {
      const uint32_t partition = node.U32(4);
      switch (node.Byte(41)) {
        case 1: return Format(u"HD(Part%d,Sig%08X)", partition, node.U32(24));
        case 2: return Format(u"HD(Part%d,Sig%g)", partition, node.GuidAt(24));
        default: return Format(u"HD(Part%d,MBRType=%02x,SigType=%02x)", partition, node.Byte(40), node.Byte(41));
      }
    }
    case 2: return Format(u"CDROM(Entry%x)\\", node.U32(4));
    case 3: return Format(u"VenMedia(%g)\\", node.GuidAt(4));
    case 4: return Format(u"%s\\", Ucs2FromBytes(node.Rest(4)));
    case 9: {
      const Guid type = node.GuidAt(20);
      const uint16_t instance = node.U16(36);
      for (size_t i = 0; i < std::size(kRamDiskTypes); ++i) {
        if (type == kRamDiskTypes[i]) return Format(u"RAM_DISK(%s,%d)\\", kRamDiskNames[i], instance);
      }
      return Format(u"RAM_DISK(%g,%d)\\", type, instance);
    }
    default: return Generic(4, subtype);
  }
}

String NodeToText(uint8_t type, uint8_t subtype, const Fields& node) {
  switch (type) {
    case 1: return HardwareText(subtype, node);
    case 2: return {};
    case 3: return MessagingNodeToText(subtype, node);
    case 4: return MediaNodeToText(subtype, node);
    case kEndType: return {};
    case kInstanceSeparatorType: return u"|";
    default: return Generic(type, subtype);
  }
}

}  // namespace

Result<String> ConvertDevicePathToText(ByteSpan path) {
  String text;
  ByteReader in(path);
  for (;;) {
    const auto header = TRY(in.Peek<DevicePathProtocol>());
    if (header.length < sizeof(header)) return EFI_INVALID_PARAMETER;
    const ByteSpan node = TRY(in.Take(header.length));
    const auto type = static_cast<uint8_t>(header.kind.type);
    if (text.size() < kDevicePathTextLength) text += NodeToText(type, header.kind.subtype, Fields(node));
    if ((type & kEndTypeMask) == kEndType && header.kind.subtype == kEndEntire) break;
  }
  if (text.size() > kDevicePathTextLength) text.resize(kDevicePathTextLength);
  return text;
}

}  // namespace foyer
