#pragma once

#include <cstddef>

#include "platform/uefi/types.h"

namespace foyer {

// The board's pointer: an absolute position inside a screen area and a button-state code. Setup needs it even on
// a machine without a mouse, where the position simply stays put.
struct PointerDeviceProtocol {
  static constexpr Guid kGuid = "C7A7030C-C3D8-45EE-BED9-5D9E76762953"_guid;

  // Button-state codes. The left code lasts while the button is held; each wheel step is one report of its code,
  // and an idle report comes between two steps.
  enum State : uint32_t {
    kIdle = 0,
    kSecond = 1,
    kThird = 4,
    kLeft = 6,
    kWheelUp = 7,
    kWheelDown = 10,
  };
  // Modes of SetMode.
  static constexpr uint32_t kAbsolute = 3;
  static constexpr uint32_t kReportsQueued = 2;

  uint64_t revision;
  // Takes in what the device reported since the last refresh.
  Status(EFIAPI* Refresh)(PointerDeviceProtocol*);  // 0x08
  // The screen area that positions lie in; the position moves to its centre.
  Status(EFIAPI* SetArea)(PointerDeviceProtocol*, int32_t left, int32_t top, int32_t right, int32_t bottom);
  Status(EFIAPI* Resume)(PointerDeviceProtocol*);   // 0x18: reports are taken in again
  Status(EFIAPI* Suspend)(PointerDeviceProtocol*);  // 0x20: reports are dropped, as while a device boots
  void* reserved1;
  // The position and the wheel's count of steps.
  Status(EFIAPI* GetPosition)(PointerDeviceProtocol*, int32_t* x, int32_t* y, int32_t* z);  // 0x30
  Status(EFIAPI* SetPosition)(PointerDeviceProtocol*, int32_t x, int32_t y);
  Status(EFIAPI* SetMode)(PointerDeviceProtocol*, uint32_t mode);           // 0x40
  Status(EFIAPI* GetButtonState)(PointerDeviceProtocol*, uint32_t* state);  // 0x48
  void* reserved2[2];
  Status(EFIAPI* Release)(PointerDeviceProtocol*);  // 0x60: lets the device go until Resume
  void* reserved3[3];
  Status(EFIAPI* SetQueueMode)(PointerDeviceProtocol*, uint32_t mode);  // 0x80
  void* reserved4[2];
  // Non-zero while the user is working the pointer (a button held): screens hold their periodic refreshes.
  Boolean(EFIAPI* Busy)(PointerDeviceProtocol*);     // 0x98
  Status(EFIAPI* Activate)(PointerDeviceProtocol*);  // 0xA0
};
static_assert(offsetof(PointerDeviceProtocol, Refresh) == 0x08);
static_assert(offsetof(PointerDeviceProtocol, GetPosition) == 0x30);
static_assert(offsetof(PointerDeviceProtocol, GetButtonState) == 0x48);
static_assert(offsetof(PointerDeviceProtocol, Release) == 0x60);
static_assert(offsetof(PointerDeviceProtocol, SetQueueMode) == 0x80);
static_assert(offsetof(PointerDeviceProtocol, Busy) == 0x98);
static_assert(offsetof(PointerDeviceProtocol, Activate) == 0xA0);

}  // namespace foyer
