#pragma once

// The boot flow: a request, made during POST, to do something other than the normal boot. It lives in memory as
// BootFlowValue and, for other drivers, in the variable "BootFlow"; the two are separate.

#include "platform/services/variable.h"

namespace foyer {

inline constexpr VariableName kBootFlowVariable{u"BootFlow", "EF152FB4-7B2F-427D-BDB4-7E0A05826E64"_guid};

inline constexpr uint32_t kBootFlowNone = 0;
inline constexpr uint32_t kBootFlowFirmwareUi = 4;
inline constexpr uint32_t kBootFlowBootMenu = 6;
inline constexpr uint32_t kBootFlowHandBack = 7;  // give the boot back to the platform
inline constexpr uint32_t kBootFlowHotkey = 0xA;
inline constexpr uint32_t kBootFlowBoardKey = 0x1005;
inline constexpr uint32_t kBootFlowQuickUpdate = 0xA001;

extern uint32_t BootFlowValue;
// Set when the boot flow forbids booting: setup is entered again each time it returns.
extern bool StayInSetup;

// The first u32 of "BootFlow", 0 when it is absent or shorter.
uint32_t ReadBootFlowVariable();
Status WriteBootFlowVariable(uint32_t flow);

}  // namespace foyer
