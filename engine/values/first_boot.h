#pragma once

// Defaults that only an expression can give are evaluated once, on the first boot after a firmware update, and
// stored in the default caches and in NVRAM; also without anyone entering setup, when the platform says so.

#include "engine/forms/records.h"
#include "platform/services/variable.h"
#include "platform/uefi/types.h"

namespace foyer {

inline constexpr VariableName kFirstBootEvaluatedMarker{u"EvaluateDefaults4FirstBoot",
                                                        "4B4D31BE-88C6-446A-A4A9-4AD0F612B32E"_guid};
// Installed by the platform when the first-boot evaluation may run before setup.
inline constexpr Guid kFirstBootTriggerProtocol = "451EAC81-7D0D-4B4D-A3D0-1CB3FE1D6666"_guid;
// Told before the first of the evaluation's writes.
inline constexpr Guid kFirstBootDefaultsWritten = "71202EEE-5F53-40D9-AB3D-9E0C26D96657"_guid;

// Inside the first-boot event, the others are told once before the first write to storage, at the level they
// expect; outside it, nothing happens.
void AnnounceFirstBootWrite();

// Runs whenever the default caches are built. EFI_UNSUPPORTED when it wrote nothing.
Status EvaluateFirstBootDefaults();

// The notify function of the first-boot trigger.
void OnFirstBootDefaultsEvent(EventHandle event);
Status RegisterFirstBootDefaultsNotify();
// Closes that watch again, as a failed start must.
void UnregisterFirstBootDefaultsNotify();

// Loads the defaults of one default id into every question of the control's page (a RESET_BUTTON).
Status LoadFormDefaults(const ControlRecord& control, uint16_t defaultId);

}  // namespace foyer
