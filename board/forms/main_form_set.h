#pragma once

#include "board/forms/store_layout.h"
#include "platform/base/byte_writer.h"
#include "platform/protocols/main_form_ids.h"
#include "platform/uefi/hii.h"
#include "platform/uefi/types.h"

namespace foyer::board {

// Form ids of the main form set.
namespace form {
inline constexpr uint16_t kCpuConfiguration = 10100;
inline constexpr uint16_t kChipset = 10101;
inline constexpr uint16_t kStorage = 10102;
inline constexpr uint16_t kUsb = 10103;
inline constexpr uint16_t kOnboardDevices = 10104;
inline constexpr uint16_t kPower = 10105;
inline constexpr uint16_t kNetwork = 10106;
inline constexpr uint16_t kSecurity = 10107;
inline constexpr uint16_t kFanControl = 10108;
inline constexpr uint16_t kDriveSecurity = 10109;
inline constexpr uint16_t kLegacyGroup = 10110;
inline constexpr uint16_t kDriverHealth = 10111;
}  // namespace form

// Question ids that conditions and callbacks name.
namespace question {
inline constexpr uint16_t kCpuRatioMode = 0x1001;
inline constexpr uint16_t kMemoryProfile = 0x1002;
inline constexpr uint16_t kCoreVoltageMode = 0x1003;
inline constexpr uint16_t kRtcWake = 0x1004;
inline constexpr uint16_t kNetworkMode = 0x1005;
inline constexpr uint16_t kLegacySupport = 0x1006;
inline constexpr uint16_t kSecureBootMode = 0x1007;
inline constexpr uint16_t kTuningMode = 0x1008;
inline constexpr uint16_t kFrontPanel = 0x1009;  // answers FORM_DISCARD_EXIT
inline constexpr uint16_t kErpReady = 0x100A;
inline constexpr uint16_t kSataMode = 0x100B;  // RAID keeps the drives from being erased
inline constexpr uint16_t kCoreVoltage = 0x100C;
inline constexpr uint16_t kCasLatency = 0x100D;
inline constexpr uint16_t kRcdDelay = 0x100E;
inline constexpr uint16_t kRasTime = 0x100F;
inline constexpr uint16_t kBusClockMode = 0x1010;
inline constexpr uint16_t kUserProfile = 0x1020;   // opens the profile page
inline constexpr uint16_t kFirstReading = 0x1100;  // the hardware monitor's live readings, one each
inline constexpr uint16_t kReadingCount = 6;
inline constexpr uint16_t kFirstFanControl = 0x1110;  // one each, five in all
inline constexpr uint16_t kFirstFanProfile = 0x1118;
inline constexpr uint16_t kLanguageMarker = 0x1200;
inline constexpr uint16_t kBootOrderMarker = 0x1201;
inline constexpr uint16_t kCommandMarker = 0x1202;
inline constexpr uint16_t kDynamicPageMarker = 0x1203;
inline constexpr uint16_t kDriveMarker = 0x1204;
inline constexpr uint16_t kBootNowMarker = 0x1205;
inline constexpr uint16_t kDriverMarker = 0x1206;
inline constexpr uint16_t kLegacyDevMarker = 0x1207;
inline constexpr uint16_t kLegacyGroupMarker = 0x1208;
inline constexpr uint16_t kDriverHealthMarker = 0x1209;
inline constexpr uint16_t kControllerMarker = 0x120A;
inline constexpr uint16_t kDynamicItemsMarker = 0x120B;
inline constexpr uint16_t kShellMarker = 0x120C;
inline constexpr uint16_t kFirstOrdinary = 0x1300;
}  // namespace question

// Exit-page commands, the parameters of the command questions.
namespace command {
inline constexpr uint16_t kSaveAndExit = 1, kExit = 2, kSave = 3, kPreviousValues = 4, kLoadDefaults = 5,
                          kSaveUserDefaults = 6, kRestoreUserDefaults = 7, kSaveAndReset = 9, kReset = 10,
                          kBiosUpdate = 0x27, kSecureErase = 0x28;
}  // namespace command

// The forms package of the main form set, header included.
ByteVector BuildMainFormsPackage();

// The whole package list: the forms and the board's strings in every language.
ByteVector BuildMainPackageList();

// Installs the package list on a handle of its own, which also carries the form set's device path.
Status PublishMainFormSet();

// What the board's driver answers for the form set's interactive questions: the front panel's action leaves the
// form set without saving, which is the way to the front panel. EFI_UNSUPPORTED for the questions it leaves alone.
Status AnswerMainFormCallback(BrowserAction action, uint16_t questionId, BrowserActionRequest* request);

// The handle that the board's configuration access goes on, and the HII handle of the form set.
Handle MainFormSetDriverHandle();
HiiHandle MainFormSetHiiHandle();

}  // namespace foyer::board
