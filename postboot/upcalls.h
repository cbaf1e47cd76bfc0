#pragma once

// What the POST and boot layer needs of the graphical setup, which a later layer defines. Until one does, a call
// finds the function absent and does without.

#include "platform/base/text.h"
#include "platform/uefi/types.h"

namespace foyer {

// Runs the whole graphical setup. EFI_NOT_FOUND at once without a display or a pointer.
[[gnu::weak]] Status GuiStart();

// Null when no layer of this image shows setup.
inline Status (*SetupShower())() { return &GuiStart; }

enum class PortKind : uint8_t { kNone = 0, kUsb = 1, kNvme = 2, kSata = 3 };

// The board's connector label of a storage device ("SATA6G_1", "M.2_1"), in a buffer of 20 characters and a
// terminator. Fails when the board knows none.
[[gnu::weak]] Status GetDevicePortLabel(Handle device, std::span<char16_t> label, PortKind* kind);

inline bool PortLabelsKnown() { return &GetDevicePortLabel != nullptr; }

// Opens the legacy region below 1 MiB for writing, or closes it again, through every routine of the board's
// legacy-region table.
[[gnu::weak]] void SetLegacyRegionAccess(bool writable);

// Runs the exit command or board tool of an action code, as setup's exit page does; false for a code that names
// none.
namespace gui {
[[gnu::weak]] bool RunActionCodeRequest(uint64_t code);
}  // namespace gui

// The engine's announcement that setup is being entered, whose setup-entry hooks name the boot options.
[[gnu::weak]] void SignalSetupEntered();

}  // namespace foyer
