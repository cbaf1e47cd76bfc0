#pragma once

// The POST side's bodies of the engine's hooks.

#include "platform/base/status.h"

namespace foyer {

// Reads the keys typed since the last poll and acts on the first: setup, the boot menu or a Key#### option.
void PollPostKeys();

// Takes up the operating system's requests of "OsIndications".
Status ProcessOsIndications();

void SignalBeforeBoot();
void SignalBeforeLegacyBoot();
void SignalAfterLegacyBoot();

// What a boot-flow fallback does when no board takes it over.
Status BootFlowOverrideDefault();

// Requests of "OsIndications" for the recovery options.
extern bool OsRecoveryRequested;
extern bool PlatformRecoveryRequested;

}  // namespace foyer
