#pragma once

#include "platform/uefi/types.h"

namespace foyer {

struct [[gnu::packed]] UsbDeviceDescriptor {
  uint8_t length, descriptorType;
  uint16_t bcdUsb;
  uint8_t deviceClass, deviceSubClass, deviceProtocol, maxPacketSize0;
  uint16_t idVendor, idProduct, bcdDevice;
  uint8_t manufacturer, product, serialNumber, numConfigurations;
};
static_assert(sizeof(UsbDeviceDescriptor) == 18);

struct [[gnu::packed]] UsbInterfaceDescriptor {
  uint8_t length, descriptorType, interfaceNumber, alternateSetting, numEndpoints;
  uint8_t interfaceClass, interfaceSubClass, interfaceProtocol, interface;
};
static_assert(sizeof(UsbInterfaceDescriptor) == 9);

struct [[gnu::packed]] UsbEndpointDescriptor {
  uint8_t length, descriptorType, endpointAddress, attributes;
  uint16_t maxPacketSize;
  uint8_t interval;
};
static_assert(sizeof(UsbEndpointDescriptor) == 7);

// Called with each completed interrupt transfer; `status` holds the bus's transfer result bits.
using UsbTransferCallback = Status(EFIAPI*)(void* data, size_t length, void* context, uint32_t status);

struct UsbIoProtocol {
  static constexpr Guid kGuid = "2B2F68D6-0CD2-44CF-8E8B-BBA20B1B5B75"_guid;
  static constexpr uint8_t kHidClass = 3;
  static constexpr uint8_t kEndpointIn = 0x80;
  static constexpr uint8_t kInterruptTransfer = 3;

  UnusedSlot controlTransfer, bulkTransfer;
  Status(EFIAPI* AsyncInterruptTransfer)(UsbIoProtocol*, uint8_t endpoint, bool newTransfer, size_t interval,
                                         size_t length, UsbTransferCallback callback, void* context);
  UnusedSlot syncInterruptTransfer, isochronousTransfer, asyncIsochronousTransfer;
  Status(EFIAPI* GetDeviceDescriptor)(UsbIoProtocol*, UsbDeviceDescriptor* descriptor);
  UnusedSlot getConfigDescriptor;
  Status(EFIAPI* GetInterfaceDescriptor)(UsbIoProtocol*, UsbInterfaceDescriptor* descriptor);
  Status(EFIAPI* GetEndpointDescriptor)(UsbIoProtocol*, uint8_t index, UsbEndpointDescriptor* descriptor);
  Status(EFIAPI* GetStringDescriptor)(UsbIoProtocol*, uint16_t language, uint8_t stringId, char16_t** text);
  Status(EFIAPI* GetSupportedLanguages)(UsbIoProtocol*, uint16_t** languages, uint16_t* tableSize);
  UnusedSlot portReset;
};

struct DiskIoProtocol {
  static constexpr Guid kGuid = "CE345171-BA0B-11D2-8E4F-00A0C969723B"_guid;
};

}  // namespace foyer

namespace foyer {

// The driver-naming protocols. The first version takes ISO 639-2 codes ("eng"), the second RFC 4646 ("en-US").
struct ComponentName2Protocol {
  static constexpr Guid kGuid = "6A7A5CFF-E8D9-4F70-BADA-75AB3025CE14"_guid;
  static constexpr Guid kFirstVersionGuid = "107A772C-D5E1-11D4-9A46-0090273FC14D"_guid;
  UnusedSlot getDriverName;
  Status(EFIAPI* GetControllerName)(ComponentName2Protocol*, Handle controller, Handle child, const char* language,
                                    char16_t** name);
  const char* supportedLanguages;
};

struct PciIoProtocol {
  static constexpr Guid kGuid = "4CF5B200-68B8-4CA5-9EEC-B23E3F50029A"_guid;
  static constexpr uint32_t kWidth8 = 0;
  UnusedSlot pollMem, pollIo, memRead, memWrite, ioRead, ioWrite;
  Status(EFIAPI* PciRead)(PciIoProtocol*, uint32_t width, uint32_t offset, size_t count, void* buffer);
  UnusedSlot pciWrite, copyMem, map, unmap, allocateBuffer, freeBuffer, flush;
  Status(EFIAPI* GetLocation)(PciIoProtocol*, size_t* segment, size_t* bus, size_t* device, size_t* function);
};

}  // namespace foyer
