/*
 * Simulates a USB tablet by answering the USB I/O calls that a HID driver makes and by pushing
 * reports to it. The driver reads the descriptors and starts an interrupt transfer, which stores
 * its callback; Report then calls that callback directly with six bytes. Plugging in is remembered
 * across PowerOn, whereas the callback and handle are forgotten and the protocol is installed
 * again.
 */
#include "tests/firmware/tablet.h"

#include "platform/services/protocol.h"
#include "tests/firmware/firmware.h"

namespace foyer::test {
namespace {

constexpr int32_t kRange = 0x7FFF;  // absolute axes report 0 to this, whatever the screen's size
constexpr uint8_t kEndpoint = UsbIoProtocol::kEndpointIn | 1;
constexpr uint8_t kReportBytes = 6;
constexpr uint8_t kIntervalMs = 8;

Tablet& Self() { return Firmware::Current().tablet; }

// The report a position on the screen becomes: the smallest raw value that scales back to that pixel.
uint16_t RawAxis(int32_t pixel, uint32_t pixels) {
  // At least 1, so that a screen one pixel wide or less causes no division by zero.
  const int64_t last = pixels > 1 ? pixels - 1 : 1;
  const int64_t clamped = pixel < 0 ? 0 : (pixel > last ? last : pixel);
  // Rounds up. With 800 pixels, pixel 1 gives (32767 + 798) / 799 = 42, and 42 * 799 / 32767 is 1
  // again; 41 would scale back to 0.
  return static_cast<uint16_t>((clamped * kRange + last - 1) / last);
}

}  // namespace

void Tablet::PowerOn() {
  // The callback and context belong to a driver of the previous start and must not be called any
  // more.
  callback_ = nullptr;
  context_ = nullptr;
  buttons_ = 0;
  handle_ = nullptr;
  if (plugged_) Attach();
}

void Tablet::Plug() {
  if (plugged_) return;
  plugged_ = true;
  Attach();
}

void Tablet::Attach() {
  usb_ = {};
  usb_.AsyncInterruptTransfer = Efi([](UsbIoProtocol*, uint8_t endpoint, bool newTransfer, size_t, size_t length,
                                       UsbTransferCallback callback, void* context) {
    if (endpoint != kEndpoint) return EFI_INVALID_PARAMETER;
    // Stopping the transfer clears the callback, after which Report sends nothing.
    if (!newTransfer) {
      Self().callback_ = nullptr;
      return EFI_SUCCESS;
    }
    // A shorter transfer is refused because Report always delivers all six bytes.
    if (callback == nullptr || length < kReportBytes) return EFI_INVALID_PARAMETER;
    // There is one slot, so starting a second transfer replaces the first.
    Self().callback_ = callback;
    Self().context_ = context;
    return EFI_SUCCESS;
  });
  usb_.GetDeviceDescriptor = Efi([](UsbIoProtocol*, UsbDeviceDescriptor* descriptor) {
    if (descriptor == nullptr) return EFI_INVALID_PARAMETER;
    *descriptor = {.length = sizeof(UsbDeviceDescriptor),
                   .descriptorType = 1,
                   .bcdUsb = 0x0200,
                   .maxPacketSize0 = 8,
                   .numConfigurations = 1};
    return EFI_SUCCESS;
  });
  usb_.GetInterfaceDescriptor = Efi([](UsbIoProtocol*, UsbInterfaceDescriptor* descriptor) {
    if (descriptor == nullptr) return EFI_INVALID_PARAMETER;
    *descriptor = {.length = sizeof(UsbInterfaceDescriptor),
                   .descriptorType = 4,
                   .numEndpoints = 1,
                   .interfaceClass = UsbIoProtocol::kHidClass};
    return EFI_SUCCESS;
  });
  usb_.GetEndpointDescriptor = Efi([](UsbIoProtocol*, uint8_t index, UsbEndpointDescriptor* descriptor) {
    if (descriptor == nullptr) return EFI_INVALID_PARAMETER;
    // Index 0 is the only one, in keeping with numEndpoints above.
    if (index != 0) return EFI_NOT_FOUND;
    *descriptor = {.length = sizeof(UsbEndpointDescriptor),
                   .descriptorType = 5,
                   .endpointAddress = kEndpoint,
                   .attributes = UsbIoProtocol::kInterruptTransfer,
                   .maxPacketSize = 8,
                   .interval = kIntervalMs};
    return EFI_SUCCESS;
  });
  usb_.GetStringDescriptor = Efi([](UsbIoProtocol*, uint16_t, uint8_t, char16_t**) { return EFI_NOT_FOUND; });
  usb_.GetSupportedLanguages = Efi([](UsbIoProtocol*, uint16_t**, uint16_t*) { return EFI_UNSUPPORTED; });
  InstallProtocol(handle_, usb_);
}

void Tablet::Report(int32_t x, int32_t y, uint8_t buttons, int8_t wheel) {
  // Stored even if the report is lost, so a later MoveTo still carries the buttons last set.
  buttons_ = buttons;
  if (callback_ == nullptr) return;
  const Display& display = Firmware::Current().display;
  const uint16_t rawX = RawAxis(x, display.Width()), rawY = RawAxis(y, display.Height());
  // Each axis goes low byte first: 42 is sent as 0x2A, 0x00. A wheel step of -1 becomes 0xFF.
  uint8_t report[kReportBytes] = {buttons,
                                  static_cast<uint8_t>(rawX),
                                  static_cast<uint8_t>(rawX >> 8),
                                  static_cast<uint8_t>(rawY),
                                  static_cast<uint8_t>(rawY >> 8),
                                  static_cast<uint8_t>(wheel)};
  // Runs within this call, and the report lies on the stack, so the callback must copy what it
  // wants to keep.
  callback_(report, sizeof(report), context_, 0);
}

}  // namespace foyer::test
