#pragma once

// The stores of the board's main form set: their names, GUIDs, sizes and varstore ids, and the bytes that its
// screens and tools give a meaning. Foyer's engine, the board's configuration driver and its defaults all use
// these, so they live here.

#include "platform/protocols/board_settings.h"
#include "platform/protocols/setup_stores.h"

namespace foyer::board {

// The board's main form set and its class.
inline constexpr Guid MainFormSetGuid = "7B59104A-C00D-4158-87FF-F04D6396A915"_guid;
inline constexpr uint16_t kMainFormSetClass = 1;
inline constexpr uint16_t kMainFormSetSubclass = 0;

inline constexpr Guid GlobalVariableGuid = "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"_guid;

struct StoreLayout {
  const char* name;
  Guid guid;
  uint16_t size;
  uint16_t varStoreId;
};

// Buffer stores, reached through the board's configuration access, which keeps each as a UEFI variable.
inline constexpr StoreLayout kSetupVarStore{"Setup", kSetupStore.guid, kSetupStore.size, 1};
inline constexpr StoreLayout kFanVarStore{"ZeloAiroSetupData", kFanSetupStore.guid, kFanSetupStore.size, 2};
inline constexpr StoreLayout kPchVarStore{"PchSetup", kPchSetupStore.guid, kPchSetupStore.size, 3};
inline constexpr StoreLayout kSaVarStore{"SaSetup", kSaSetupStore.guid, kSaSetupStore.size, 4};
inline constexpr StoreLayout kCpuVarStore{"CpuSetup", kCpuSetupStore.guid, kCpuSetupStore.size, 5};
inline constexpr StoreLayout kOverclockVarStore{"VARSTORE_OCMR_SETTINGS_NAME", kOverclockStore.guid,
                                                kOverclockStore.size, 6};
inline constexpr StoreLayout kPasswordVarStore{"DODAZIZISetup", kPasswordVariableName.guid,
                                               static_cast<uint16_t>(kPasswordVariableSize), 7};

inline constexpr StoreLayout kBufferVarStores[] = {kSetupVarStore, kFanVarStore,       kPchVarStore,     kSaVarStore,
                                                   kCpuVarStore,   kOverclockVarStore, kPasswordVarStore};

// UEFI variables that questions of the form set edit or that mark its special questions.
inline constexpr StoreLayout kLanguageVarStore{"PlatformLang", GlobalVariableGuid, 2, 8};
inline constexpr StoreLayout kLanguageCodesVarStore{"PlatformLangCodes", GlobalVariableGuid, 2, 9};
inline constexpr StoreLayout kTimeoutVarStore{"Timeout", GlobalVariableGuid, 2, 10};
inline constexpr StoreLayout kCommandVarStore{"SetupCommand", "D5E1A8C2-5B47-4C0E-9F3A-6E21B7C40D19"_guid, 2, 11};
inline constexpr StoreLayout kBootOrderVarStore{"BootOrder", GlobalVariableGuid, 2, 12};
inline constexpr StoreLayout kBootManagerVarStore{"BootManager", "B4909CF3-7B93-4751-9BD8-5BA8220B9BB2"_guid, 2, 13};
inline constexpr StoreLayout kDynamicPageVarStore{"DynamicPageCount", "B63BF800-F267-4F55-9217-E97FB3B69846"_guid, 8,
                                                  14};
inline constexpr uint32_t kBootServiceAccess = 2, kNonVolatileAccess = 3, kRuntimeAccess = 7;

// The engine's own variables whose first u16 counts the copies of a dynamic question, or that such a copy edits.
inline constexpr StoreLayout kDynamicItemsVarStore{"DynamicItems", "2F4B7E90-63A1-4C58-B9D2-08E5C1A7F364"_guid, 2, 15};
inline constexpr StoreLayout kDriveSecurityVarStore{"IDESecDev", "3DD0DE67-02D7-4129-914A-9F377CC34B0D"_guid, 146, 16};
inline constexpr StoreLayout kLegacyOrderVarStore{"LegacyDevOrder", "A56074DB-65FE-45F7-BD21-2D2BDD8E9652"_guid, 2, 17};
inline constexpr StoreLayout kBootNowVarStore{"BootNowCount", "052E6EB0-F240-42C5-8309-45874545C6B4"_guid, 2, 18};
inline constexpr StoreLayout kLegacyDevVarStore{"LegacyDev", kLegacyOrderVarStore.guid, 2, 19};
// The legacy groups' two variables share their GUID, and so their special kind.
inline constexpr StoreLayout kLegacyGroupVarStore{"LegacyGroup", kLegacyDevVarStore.guid, 2, 20};
inline constexpr StoreLayout kDriverHealthVarStore{"DriverHealthCount", "7459A7D4-6533-4480-BBA7-79E25A4443C9"_guid, 8,
                                                   21};
inline constexpr StoreLayout kHealthControllerVarStore{"DrvHealthCtrlCnt", "58279C2D-FB19-466E-B42E-CD437016DC25"_guid,
                                                       8, 22};
inline constexpr StoreLayout kDriverManagerVarStore{"DriverManager", "C0B4FB05-15E5-4588-9FE9-B3D39C067715"_guid, 2,
                                                    23};
inline constexpr StoreLayout kDriverOrderVarStore{"DriverOrder", GlobalVariableGuid, 2, 24};

// Stores that keep nothing: a delete list's selection, and the marker of the shell's goto, which carries the GUID of
// the shell's file.
inline constexpr StoreLayout kDeleteBootVarStore{"DeleteBootOption", "8D1A6F52-7C34-4E09-A1B8-3F95E2C70D61"_guid, 2,
                                                 25};
inline constexpr StoreLayout kDeleteDriverVarStore{"DeleteDriverOption", "B7E04C19-5A2D-4F83-96C1-E3D8A05F72B4"_guid, 2,
                                                   26};
inline constexpr StoreLayout kShellVarStore{"ShellCommand", "C57AD6B7-0515-40A8-9D21-551652854E37"_guid, 2, 27};

// "Setup" bytes.
namespace setup {
inline constexpr uint16_t kFastBoot = 1;
inline constexpr uint16_t kBootNumLock = 2;
inline constexpr uint16_t kFullScreenLogo = 3;
inline constexpr uint16_t kStartMode = 4;  // 0 advanced page, 1 easy page at setup entry
inline constexpr uint16_t kPostWord = 5;   // u16
inline constexpr uint16_t kPostBeep = 7;
inline constexpr uint16_t kDeviceClassOrder = 100;  // one byte per kind of boot device
inline constexpr uint8_t kDeviceClassCount = 4;
// NVMe, SATA, USB, network: the option values of the kinds, first to last.
inline constexpr uint8_t kDeviceClassDefaultOrder[kDeviceClassCount] = {2, 3, 1, 4};
inline constexpr uint16_t kCpuRatio = 16;
inline constexpr uint16_t kCpuRatioMode = 17;
inline constexpr uint16_t kMemoryProfile = 24;
inline constexpr uint16_t kMemoryFrequency = 25;  // u16, MT/s
inline constexpr uint16_t kCoreVoltageMode = 32;
inline constexpr uint16_t kCoreVoltage = 33;  // u16, mV
inline constexpr uint16_t kDramVoltage = 36;  // u16, mV
inline constexpr uint16_t kCasLatency = 40;
inline constexpr uint16_t kRcdDelay = 41;
inline constexpr uint16_t kRpDelay = 42;
inline constexpr uint16_t kRasTime = 43;
inline constexpr uint16_t kCommandRate = 44;
inline constexpr uint16_t kOverclockProfile = 48;
inline constexpr uint16_t kSerialPort = 64;
inline constexpr uint16_t kHdAudio = 65;
inline constexpr uint16_t kOnboardLan = 66;
inline constexpr uint16_t kLanBoot = 67;
inline constexpr uint16_t kUsbLegacy = 68;
inline constexpr uint16_t kXhciHandoff = 69;
inline constexpr uint16_t kUsbPortPower = 70;
inline constexpr uint16_t kAcPowerLoss = 80;
inline constexpr uint16_t kErpReady = 81;
inline constexpr uint16_t kWakeOnLan = 82;
inline constexpr uint16_t kRtcWake = 83;
inline constexpr uint16_t kRtcWakeHour = 84;
inline constexpr uint16_t kRtcWakeMinute = 85;
inline constexpr uint16_t kLedLighting = 86;
inline constexpr uint16_t kSlotConfiguration = 1184;
inline constexpr uint16_t kSlotBifurcation = 1224;
inline constexpr uint16_t kResizeBar = 1916;
inline constexpr uint16_t kLegacySupport = 1960;
inline constexpr uint16_t kStartOnEasyPage = 1971;
inline constexpr uint16_t kTuningMode = 1972;      // 0 to 3, 3 customised
inline constexpr uint16_t kPageTransition = 1973;  // 0 pages slide
inline constexpr uint16_t kSecureBootMode = 2003;
inline constexpr uint16_t kSecureBootKeys = 2004;
inline constexpr uint16_t kTpmDevice = 2008;
inline constexpr uint16_t kPostDelay = 2016;  // seconds; above 10 waits for Esc
inline constexpr uint16_t kWaitForF1 = 2017;
inline constexpr uint16_t kPublishRsdp = 2021;
inline constexpr uint16_t kTuningBase = 2022;
inline constexpr uint16_t kBootLogoStyle = 2024;
inline constexpr uint16_t kNetworkMode = 2031;     // 0 off, 1 static, 2 DHCP
inline constexpr uint16_t kNetworkAddress = 2032;  // 15 UCS-2 characters each
inline constexpr uint16_t kNetworkMask = 2062;
inline constexpr uint16_t kNetworkGateway = 2092;
inline constexpr uint16_t kNetworkTextLength = 15;
}  // namespace setup

// "ZeloAiroSetupData": one block of 24 bytes per fan, laid out as the fan tools read it (fan_control.h).
namespace fan {
inline constexpr uint16_t kFanCount = 5;
inline constexpr uint16_t kBlockSize = 24;
inline constexpr uint16_t kControl = 0;        // 0 full speed, 1 auto, 2 DC, 3 PWM
inline constexpr uint16_t kLowSpeedLimit = 7;  // the panels warn at or below 100 + 100 × this RPM
inline constexpr uint16_t kProfile = 8;        // 0 Standard, 1 Silent, 2 Turbo, 3 Manual
}  // namespace fan

namespace pch {
inline constexpr uint16_t kDriveSecurityFreeze = 67;  // set together with RAID
inline constexpr uint16_t kSataMode = 68;             // 1 RAID; must be 0 for the secure-erase tool
inline constexpr uint16_t kSataHotPlug = 142;
inline constexpr uint16_t kDeepSleep = 270;
inline constexpr uint16_t kPcieAspm = 1270;
}  // namespace pch

namespace sa {
inline constexpr uint16_t kPrimaryDisplay = 62;
inline constexpr uint16_t kIgpuMemory = 87;
inline constexpr uint16_t kIgpuMultiMonitor = 91;
inline constexpr uint16_t kAbove4GDecoding = 252;
inline constexpr uint16_t kVtd = 382;
inline constexpr uint16_t kPegLinkSpeed = 811;
inline constexpr uint16_t kPegAspm = 815;
}  // namespace sa

namespace cpu {
inline constexpr uint16_t kHyperThreading = 9;
inline constexpr uint16_t kTurboBoost = 11;
inline constexpr uint16_t kCStates = 15;
inline constexpr uint16_t kActiveCores = 70;  // 255 all
inline constexpr uint16_t kVirtualization = 74;
}  // namespace cpu

namespace overclock {
inline constexpr uint16_t kBusClockMode = 0;     // u16: 0 the processor's own, else the one at kBusClock
inline constexpr uint16_t kProfileSlot = 2;      // u16
inline constexpr uint16_t kCoreRatioLimit = 68;  // u16
inline constexpr uint16_t kRingRatioLimit = 72;  // u16
inline constexpr uint16_t kBusClock = 21;        // u32, in units of 100 Hz
inline constexpr uint16_t kPowerLimit1 = 25;     // u32, W
inline constexpr uint16_t kPowerLimit2 = 1437;   // u32, W
inline constexpr uint16_t kIccMax = 1435;        // u16
inline constexpr uint16_t kProfileName1 = 1827;  // texts of 20 characters
inline constexpr uint16_t kProfileName2 = 1867;
inline constexpr uint16_t kProfileName3 = 12627;
inline constexpr uint16_t kProfileName4 = 12667;
inline constexpr uint8_t kProfileNameLength = 20;
}  // namespace overclock

// "IDESecDev": the drive page's passwords follow the drive's status words.
namespace drive {
inline constexpr uint16_t kUserPassword = 18;
inline constexpr uint16_t kMasterPassword = 82;
inline constexpr uint16_t kPasswordLength = 32;
}  // namespace drive

// Passwords in "DODAZIZISetup": 20 characters each, as UCS-2.
namespace password {
inline constexpr uint16_t kUser = 0;
inline constexpr uint16_t kAdministrator = 40;
inline constexpr uint16_t kMaximumLength = 20;
}  // namespace password

}  // namespace foyer::board
