#pragma once

#include "platform/base/result.h"
#include "platform/uefi/types.h"

namespace foyer::board {

// The health monitor's settings: a driver-health form set with one form, where the thermal probe's placement is
// chosen. The probe asks to be configured until a placement is stored.
inline constexpr uint16_t kProbeFormId = 1;

// Makes the settings variable when it is missing and publishes the form set on the monitor's handle.
Result<HiiHandle> PublishProbeForm(Handle monitor);

// Whether a placement has been stored; an unreadable variable counts as none.
bool ProbePlacementSet();

}  // namespace foyer::board
