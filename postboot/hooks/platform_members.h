#pragma once

// The platform's and the board's own members of the engine's hooks: the console-input signal, the ACPI pointer
// variable, a boot-manager launch before an EFI boot, the fix-ups of the platform's setup stores after defaults are
// loaded or changes saved, and the setup-request and access checks.

#include <array>

#include "platform/base/span.h"
#include "platform/base/text.h"
#include "platform/uefi/types.h"

namespace foyer {

// HOOK_DRAW_POST_LOGO and HOOK_TEXT_POST_SCREEN.
void SignalConsoleInputReady();

// HOOK_SETUP_ENTERED.
void CacheSetupVariable();
Status NotifyBootManagerSetupEntry();

// HOOK_POLL_POST_KEYS.
void CheckSetupRequestHob();
Status NotifyPostKeyPoll();

// HOOK_BEFORE_LEGACY_BOOT and HOOK_BEFORE_EFI_BOOT.
Status PublishRsdpAddress();
void LaunchBootManagerFromFixedDisk();

// HOOK_AFTER_SAVE.
void SyncSgxEpochVariable();
void CountSetupSaves();
void SendNetworkSettingsToBoard();

// HOOK_AFTER_LOAD_DEFAULTS, and HOOK_AFTER_DISCARD for the secure-boot state.
void ApplyPlatformSlotDefaults();
void ApplyPcdSetupPatches();
void UpdateSecureBootState();
void PublishTpmSetupState();

// HOOK_ENGINE_ENTRY: 0, the engine starts.
uint8_t CheckSetupAccessRequest();

// HOOK_GUI_ENTRY.
void ClearVgaNotFoundFlag();

// Success for a chain of EFI_SIGNATURE_LISTs of the known types, with the signatures counted.
Status ValidateSignatureLists(ByteSpan data, uint32_t& signatureCount);

// "a.b.c.d" into four bytes in text order; EFI_INVALID_PARAMETER, with the bytes zeroed, for anything else.
Status ParseIpv4Text(std::array<uint8_t, 4>& address, StringView text);

// The private copy of "Setup" made when setup was entered; empty before.
ByteSpan CachedSetupVariable();

}  // namespace foyer
