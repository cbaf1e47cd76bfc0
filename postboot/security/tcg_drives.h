#pragma once

// Self-encrypting drives at POST: the table of drives with a TCG security interface, the admin and user password
// prompts through the POST protocol's dialogs, and the freeze at ReadyToBoot, which the firmware may veto.

#include <cstdint>

#include "platform/base/text.h"
#include "platform/protocols/drive_security.h"

namespace foyer {

// HOOK_POST_SECURITY_CHECK: watches for such drives until ReadyToBoot, then freezes them.
uint8_t RegisterTcgSecurityNotify();

uint16_t EnumerateSecuredDrives();
HddSecurityDevice* GetSecuredDrive(size_t index);
// A locked drive whose first block reads counts as unlocked.
bool ReadTcgLockState(Handle handle, TcgSecurityProtocol& security, uint8_t& locked);
bool GetTcgModelName(Handle handle, String& model);
// user false is the admin password.
Status SendTcgPassword(StringView text, HddSecurityDevice& record, bool user);
void UnlockTcgDrivePrompt(HddSecurityDevice& record);
void FreezeTcgDrives();
void EFIAPI OnReadyToBootFreezeTcgDrives(EventHandle event, void* context);

// After defaults or user defaults are loaded, or changes discarded: tells the drivers of the group that the setup
// values were reloaded, with callbacks allowed while they run.
Status SignalSetupValuesReloaded();

void ResetTcgDriveState();

}  // namespace foyer
