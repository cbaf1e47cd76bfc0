#pragma once

#include <cstdint>

#include "platform/uefi/usb.h"

namespace foyer::test {

// A USB tablet: a HID interface with one interrupt IN endpoint, whose reports carry the buttons, an absolute
// position over the whole screen and wheel steps. It is on the machine once plugged in, and stays across reboots.
class Tablet {
 public:
  static constexpr uint8_t kLeftButton = 1;

  void PowerOn();
  void Plug();
  bool Plugged() const { return plugged_; }

  // Each call is one report to whoever started the interrupt transfer; without one, the report is lost.
  void Report(int32_t x, int32_t y, uint8_t buttons, int8_t wheel = 0);
  void MoveTo(int32_t x, int32_t y) { Report(x, y, buttons_); }
  void Press(int32_t x, int32_t y) { Report(x, y, kLeftButton); }
  void Release(int32_t x, int32_t y) { Report(x, y, 0); }

 private:
  void Attach();

  bool plugged_ = false;
  uint8_t buttons_ = 0;
  UsbTransferCallback callback_ = nullptr;
  void* context_ = nullptr;
  UsbIoProtocol usb_{};
  Handle handle_ = nullptr;
};

}  // namespace foyer::test
