// The emulator's USB tablet reports absolute positions, so the firmware has no driver for it: this reads its
// interrupt endpoint itself. Reports arrive at the bus's notify level and are only copied there.

#include "board/input/tablet.h"

#include <algorithm>

#include "platform/base/byte_reader.h"
#include "platform/hardware/cpu.h"
#include "platform/protocols/pointer_device.h"
#include "platform/services/protocol.h"
#include "platform/uefi/usb.h"

namespace foyer::board {
namespace {

using State = PointerDeviceProtocol::State;

// Raw axis values run from 0 to this maximum; OnReport caps larger ones so that Scale can't land
// outside the area.
constexpr int32_t kTabletRange = 0x7FFF;
// Each wheel step takes two states, so the queue holds 16 steps; Queue drops what comes after
// that.
constexpr size_t kQueuedStates = 32;
constexpr size_t kLongestReport = 16;
constexpr int32_t kDefaultWidth = 1024, kDefaultHeight = 768;

// One report of the tablet: buttons, 16-bit absolute x and y, and a signed wheel step count.
struct [[gnu::packed]] TabletReport {
  uint8_t buttons;
  uint16_t x, y;
  int8_t wheel;
};
// The fields take 1 + 2 + 2 + 1 = 6 bytes. Without the packing, x would be aligned to an even
// offset and every later field would be read from the wrong byte.
static_assert(sizeof(TabletReport) == 6);

// One instance is shared by the transfer callback, which writes the raw values, and by the
// protocol functions, which derive x, y, z and the queue from them. The area's right and bottom
// edges are exclusive.
struct Pointer {
  UsbIoProtocol* device = nullptr;
  uint8_t endpoint = 0;
  bool suspended = false;
  int32_t left = 0, top = 0, right = kDefaultWidth, bottom = kDefaultHeight;
  // Written by the transfer callback.
  volatile int32_t rawX = kTabletRange / 2, rawY = kTabletRange / 2;
  volatile uint8_t buttons = 0;
  volatile int32_t wheelSteps = 0;
  int32_t x = kDefaultWidth / 2, y = kDefaultHeight / 2, z = 0;
  // Wheel steps become one state each, with an idle state between them.
  uint32_t queue[kQueuedStates] = {};
  size_t queued = 0;
};

Pointer pointer;

// Runs at the notify level, so it only stores the newest position and buttons. Wheel steps are
// added up instead, because several reports may arrive between two calls of Refresh. A failed
// transfer, a report too short for the structure and anything received while suspended leave the
// state as it was.
Status EFIAPI OnReport(void* data, size_t length, void*, uint32_t status) {
  if (status != 0 || data == nullptr || pointer.suspended) return EFI_SUCCESS;
  const auto report = ReadAt<TabletReport>(BytesAt(data, length), 0);
  if (!report) return EFI_SUCCESS;
  pointer.rawX = std::min<int32_t>(report->x, kTabletRange);
  pointer.rawY = std::min<int32_t>(report->y, kTabletRange);
  pointer.buttons = report->buttons;
  pointer.wheelSteps = pointer.wheelSteps + report->wheel;
  return EFI_SUCCESS;
}

// The first HID interface with an interrupt IN endpoint, its transfers started.
void FindDevice() {
  // Refresh calls this each time, so a tablet that appears late is still found. Once a device is
  // taken, the search isn't repeated.
  if (pointer.device != nullptr) return;
  for (const Handle handle : LocateHandles<UsbIoProtocol>()) {
    auto* usb = HandleProtocol<UsbIoProtocol>(handle);
    UsbInterfaceDescriptor interface {};
    if (usb == nullptr || Failed(usb->GetInterfaceDescriptor(usb, &interface))) continue;
    // A boot keyboard is a HID device too, and is the firmware's.
    constexpr uint8_t kBootInterface = 1, kKeyboardProtocol = 1;
    if (interface.interfaceClass != UsbIoProtocol::kHidClass ||
        (interface.interfaceSubClass == kBootInterface && interface.interfaceProtocol == kKeyboardProtocol))
      continue;
    for (uint8_t index = 0; index < interface.numEndpoints; ++index) {
      UsbEndpointDescriptor endpoint{};
      if (Failed(usb->GetEndpointDescriptor(usb, index, &endpoint))) continue;
      if ((endpoint.endpointAddress & UsbIoProtocol::kEndpointIn) == 0 ||
          (endpoint.attributes & 3) != UsbIoProtocol::kInterruptTransfer)
        continue;
      // Never asks for less than a whole report nor for more than 16 bytes: a packet size of 4
      // becomes 6, 8 stays 8, and 64 becomes 16.
      const size_t length = std::clamp<size_t>(endpoint.maxPacketSize, sizeof(TabletReport), kLongestReport);
      // The polling interval must be at least 1, hence the lower bound. The device is recorded
      // only once its transfer has started; after a failure the search goes on with the next
      // endpoint.
      if (Failed(usb->AsyncInterruptTransfer(usb, endpoint.endpointAddress, true,
                                             std::max<uint8_t>(endpoint.interval, 1), length, OnReport, nullptr)))
        continue;
      pointer.device = usb;
      pointer.endpoint = endpoint.endpointAddress;
      return;
    }
  }
}

// Maps 0..kTabletRange onto low..high - 1. For an area from 0 to 1024, raw 0 gives 0, 16383 gives
// 511 and 32767 gives 1023. The product is formed in 64 bits because a wide area would overflow
// 32.
int32_t Scale(int32_t raw, int32_t low, int32_t high) {
  return low + static_cast<int32_t>(static_cast<int64_t>(raw) * std::max(high - low - 1, 0) / kTabletRange);
}

void Queue(uint32_t state) {
  if (pointer.queued < kQueuedStates) pointer.queue[pointer.queued++] = state;
}

Status EFIAPI Refresh(PointerDeviceProtocol*) {
  FindDevice();
  if (pointer.suspended) return EFI_SUCCESS;
  // With interrupts masked, no report can arrive between reading the wheel count and clearing it;
  // its steps would otherwise be lost. Masking also keeps rawX and rawY from the same report.
  const uint64_t flags = cpu::MaskInterrupts();
  const int32_t rawX = pointer.rawX, rawY = pointer.rawY, steps = pointer.wheelSteps;
  pointer.wheelSteps = 0;
  cpu::RestoreInterrupts(flags);
  pointer.x = Scale(rawX, pointer.left, pointer.right);
  pointer.y = Scale(rawY, pointer.top, pointer.bottom);
  pointer.z += steps;
  // Two steps up become up, idle, up, idle, so that a reader who looks for changes sees two
  // separate steps. z has already counted them all, even those the queue has no room for.
  for (int32_t i = 0; i < std::abs(steps); ++i) {
    Queue(steps > 0 ? State::kWheelUp : State::kWheelDown);
    Queue(State::kIdle);
  }
  return EFI_SUCCESS;
}

// Reports one button at a time, the left before the second and the second before the third: with
// bits 0 and 1 both set the answer is kLeft.
uint32_t ButtonState() {
  const uint8_t buttons = pointer.buttons;
  if ((buttons & 1) != 0) return State::kLeft;
  if ((buttons & 2) != 0) return State::kSecond;
  if ((buttons & 4) != 0) return State::kThird;
  return State::kIdle;
}

PointerDeviceProtocol tablet{
    .revision = 1,
    .Refresh = Efi([](PointerDeviceProtocol* self) { return Refresh(self); }),
    .SetArea = Efi([](PointerDeviceProtocol*, int32_t left, int32_t top, int32_t right, int32_t bottom) {
      if (right <= left || bottom <= top) return EFI_INVALID_PARAMETER;
      pointer.left = left, pointer.top = top, pointer.right = right, pointer.bottom = bottom;
      // The centre holds only until the next Refresh, which computes the position again from the
      // raw values.
      pointer.x = (left + right) / 2, pointer.y = (top + bottom) / 2;
      return EFI_SUCCESS;
    }),
    .Resume = Efi([](PointerDeviceProtocol*) {
      pointer.suspended = false;
      return EFI_SUCCESS;
    }),
    .Suspend = Efi([](PointerDeviceProtocol*) {
      pointer.suspended = true;
      pointer.queued = 0;
      return EFI_SUCCESS;
    }),
    .reserved1 = nullptr,
    .GetPosition = Efi([](PointerDeviceProtocol*, int32_t* x, int32_t* y, int32_t* z) {
      if (x == nullptr || y == nullptr) return EFI_INVALID_PARAMETER;
      *x = pointer.x, *y = pointer.y;
      if (z != nullptr) *z = pointer.z;
      return EFI_SUCCESS;
    }),
    .SetPosition = Efi([](PointerDeviceProtocol*, int32_t x, int32_t y) {
      pointer.x = std::clamp(x, pointer.left, pointer.right - 1);
      pointer.y = std::clamp(y, pointer.top, pointer.bottom - 1);
      return EFI_SUCCESS;
    }),
    .SetMode = Efi([](PointerDeviceProtocol*, uint32_t) { return EFI_SUCCESS; }),
    .GetButtonState = Efi([](PointerDeviceProtocol*, uint32_t* state) {
      if (state == nullptr) return EFI_INVALID_PARAMETER;
      // Queued wheel states go out first, one for each call, and the buttons are looked at only
      // when none is left.
      if (pointer.queued > 0) {
        *state = pointer.queue[0];
        std::copy(pointer.queue + 1, pointer.queue + pointer.queued, pointer.queue);
        --pointer.queued;
      } else {
        *state = ButtonState();
      }
      return EFI_SUCCESS;
    }),
    .reserved2 = {},
    .Release = Efi([](PointerDeviceProtocol*) {
      pointer.suspended = true;
      return EFI_SUCCESS;
    }),
    .reserved3 = {},
    .SetQueueMode = Efi([](PointerDeviceProtocol*, uint32_t) { return EFI_SUCCESS; }),
    .reserved4 = {},
    .Busy = Efi([](PointerDeviceProtocol*) -> Boolean { return pointer.buttons != 0 ? 1 : 0; }),
    .Activate = Efi([](PointerDeviceProtocol* self) { return Refresh(self); }),
};

}  // namespace

Status InstallTabletPointer() { return InstallProtocol(tablet); }

}  // namespace foyer::board
