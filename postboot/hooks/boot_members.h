#pragma once

// The boot side's members of the engine's hooks: firmware tables copied into the legacy region, two protocols of
// other drivers told of an EFI boot, a retry of a legacy group's further devices, SATA drives told before a reset,
// and the suspension of the POST hot keys for trusted devices. Also the board command channel.

#include <cstdint>

#include "platform/base/span.h"
#include "platform/uefi/types.h"

namespace foyer {

// HOOK_BEFORE_LEGACY_BOOT.
void ClearLegacyBufferBeforeLegacyBoot();
// HOOK_BEFORE_EFI_BOOT.
Status CopyRsdpToLegacyRegion();
Status CopySmbiosToLegacyRegion();
Status NotifyBootStartProtocol();
// HOOK_AFTER_EFI_BOOT.
Status NotifyBootEndProtocol();
// HOOK_AFTER_LEGACY_BOOT.
void RetryLegacyGroupBoot();
// HOOK_BEFORE_RESET: the number of SATA device lists walked.
size_t DisableDriveSettingsPreservation();
// HOOK_POLL_POST_KEYS, around PollPostKeys.
void SuspendPostKeysForTrustedDevice();
void ResumePostKeysForTrustedDevice();

// Sends a command code and at most 1020 bytes of data to the board; EFI_ACCESS_DENIED when the board refuses.
Status SendBoardCommand(uint32_t code, ByteSpan data);
Status GetSetupCommandTimeout(uint32_t& timeout);

}  // namespace foyer
