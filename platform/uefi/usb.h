#pragma once

#include "platform/uefi/types.h"

namespace foyer {

struct [[gnu::packed]] UsbDeviceRequest {
  uint8_t requestType, request;
  uint16_t value, index, length;
};
static_assert(sizeof(UsbDeviceRequest) == 8);

struct [[gnu::packed]] UsbInterfaceDescriptor {
  uint8_t length, descriptorType, interfaceNumber, alternateSetting, endpointCount;
  uint8_t interfaceClass, interfaceSubClass, interfaceProtocol, interfaceName;
};
static_assert(sizeof(UsbInterfaceDescriptor) == 9);

struct [[gnu::packed]] UsbEndpointDescriptor {
  uint8_t length, descriptorType, endpointAddress, attributes;
  uint16_t maxPacketSize;
  uint8_t interval;
};
static_assert(sizeof(UsbEndpointDescriptor) == 7);

enum class UsbDataDirection : uint32_t { In, Out, None };

// Called with each completed interrupt transfer; `status` holds the bus's transfer result bits.
using UsbTransferCallback = Status(EFIAPI*)(void* data, size_t length, void* context, uint32_t status);

struct UsbIoProtocol {
  static constexpr Guid kGuid = "2B2F68D6-0CD2-44CF-8E8B-BBA20B1B5B75"_guid;
  static constexpr uint8_t kHidClass = 3;
  static constexpr uint8_t kEndpointIn = 0x80;
  static constexpr uint8_t kInterruptTransfer = 3;

  Status(EFIAPI* ControlTransfer)(UsbIoProtocol*, UsbDeviceRequest*, UsbDataDirection, uint32_t timeout, void* data,
                                  size_t length, uint32_t* status);
  void* BulkTransfer;
  Status(EFIAPI* AsyncInterruptTransfer)(UsbIoProtocol*, uint8_t endpoint, bool newTransfer, size_t interval,
                                         size_t length, UsbTransferCallback callback, void* context);
  void* SyncInterruptTransfer;
  void* IsochronousTransfer;
  void* AsyncIsochronousTransfer;
  void* GetDeviceDescriptor;
  void* GetConfigDescriptor;
  Status(EFIAPI* GetInterfaceDescriptor)(UsbIoProtocol*, UsbInterfaceDescriptor*);
  Status(EFIAPI* GetEndpointDescriptor)(UsbIoProtocol*, uint8_t index, UsbEndpointDescriptor*);
  void* GetStringDescriptor;
  void* GetSupportedLanguages;
  void* PortReset;
};

}  // namespace foyer
