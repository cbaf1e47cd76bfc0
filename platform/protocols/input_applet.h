#pragma once

// An on-screen keyboard that another driver provides. Foyer hosts its picture in a window of its own: the applet
// draws through the graphics interface and reads the pointer through the pointer interface that Foyer hands it.

#include "platform/uefi/graphics_output.h"
#include "platform/uefi/types.h"

namespace foyer {

struct PointerDeviceProtocol;

enum class InputAppletMode : uint32_t {
  kClosed = 0,
  kDigits = 1,
  kFullKeyboard = 3,
};

struct InputAppletProtocol {
  static constexpr Guid kGuid = "96FD60F3-0BC8-4A11-84F1-2EB1CB5BA5A3"_guid;

  // Called once, after the host has handed over both interfaces.
  Status(EFIAPI* Start)(InputAppletProtocol*);
  UnusedSlot reserved1, reserved2;
  Status(EFIAPI* Activate)(InputAppletProtocol*);
  Status(EFIAPI* Deactivate)(InputAppletProtocol*);
  UnusedSlot reserved5, reserved6;
  Status(EFIAPI* SetMode)(InputAppletProtocol*, InputAppletMode mode);
  // The size of the picture in pixels.
  Status(EFIAPI* GetSize)(InputAppletProtocol*, uint32_t* width, uint32_t* height);
  // The screen position of the picture's top-left pixel. The second argument is always 0.
  Status(EFIAPI* SetPosition)(InputAppletProtocol*, uint32_t reserved, uint32_t top, uint32_t left);
  Status(EFIAPI* GetPosition)(InputAppletProtocol*, uint32_t reserved, uint32_t* top, uint32_t* left);
  // The pointer while it is over the picture, or null while it is elsewhere.
  Status(EFIAPI* SetPointerInterface)(InputAppletProtocol*, PointerDeviceProtocol* pointer);
  // Not 0 while the applet is active; the applet keeps it.
  Boolean active;
  uint8_t reservedBytes[7];
  Status(EFIAPI* Stop)(InputAppletProtocol*);
  // Where the applet draws: a graphics interface and 1, or null and 0.
  Status(EFIAPI* SetGraphicsOutput)(InputAppletProtocol*, GraphicsOutputProtocol* output, uint8_t enabled);
  UnusedSlot reserved15;
  // Fills the host's buffer of width x height pixels (as GetSize gives them) with the current picture. Each pixel
  // is a BltPixel whose reserved byte is 0xFF, so that the buffer reads as opaque 32-bit ARGB.
  Status(EFIAPI* GetPicture)(InputAppletProtocol*, BltPixel** pixels);
};
static_assert(offsetof(InputAppletProtocol, SetMode) == 0x38);
static_assert(offsetof(InputAppletProtocol, active) == 0x60);
static_assert(offsetof(InputAppletProtocol, SetGraphicsOutput) == 0x70);
static_assert(sizeof(InputAppletProtocol) == 0x88);

}  // namespace foyer
