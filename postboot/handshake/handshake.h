#pragma once

// The POST handshake: after POST the platform's boot manager hands the rest of the boot to PostHandshake.

#include <cstdint>

#include "platform/uefi/types.h"
#include "postboot/boot/boot_flow.h"

namespace foyer {

// Who may do what for the rest of the boot. Restricted keeps the handshake out of setup.
enum class AccessLevel : uint8_t { kUndecided = 0, kRestricted = 1, kFull = 2, kGranted = 3 };
extern AccessLevel SystemAccessLevel;
// Keeps the level for the rest of the boot and tells other drivers, in "SystemAccess", whether it is restricted.
Status SetSystemAccess(AccessLevel level);

// Raised by the POST hot keys, the boot menu's flow and a flow's start page.
extern bool SetupRequested;
// Set while the handshake shows setup.
extern bool HandshakeSetupActive;

// Slot 0 of the POST protocol. A first call normally never returns.
Status EFIAPI PostHandshake();

// The common way out when the boot is handed back to the platform.
Status EndHandshake();

}  // namespace foyer
