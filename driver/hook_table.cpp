// The hook table. A row is Row<default body, handlers in call order...>(id); a bare {id} has neither.

#include "boardtools/erase/erase_page.h"
#include "boardtools/fan/fan_data.h"
#include "boardtools/fan/fan_page.h"
#include "boardtools/hardware/board_info.h"
#include "boardtools/hardware/setup_links.h"
#include "boardtools/profiles/profile_page.h"
#include "boardtools/screenshot/capture.h"
#include "boardtools/update/flash_utility.h"
#include "boardtools/usb/volumes.h"
#include "engine/hooks/hooks.h"
#include "engine/values/engine_service.h"
#include "postboot/boot/boot_menu.h"
#include "postboot/boot/delete_option.h"
#include "postboot/boot/option_names.h"
#include "postboot/hooks/board_logo.h"
#include "postboot/hooks/boot_members.h"
#include "postboot/hooks/default_hooks.h"
#include "postboot/hooks/key_actions.h"
#include "postboot/hooks/platform_members.h"
#include "postboot/post/board_logo.h"
#include "postboot/post/logo.h"
#include "postboot/post/post_screen.h"
#include "postboot/post/post_summary.h"
#include "postboot/security/drive_security.h"
#include "postboot/security/post_password.h"
#include "postboot/security/tcg_drives.h"
#include "textui/browser/control_overrides.h"
#include "textui/passwords/password_variable.h"

namespace foyer {

// The USB volume list and the secure-erase page reach the layers below only through their weak upcalls, which alone
// would not bring them in.
[[gnu::used]] bool (*const kUsbVolumeList)(tools::UsbVolumeList&) = &tools::BuildUsbVolumeList;
[[gnu::used]] void (*const kScreenCapture)() = &tools::TakeScreenCapture;
[[gnu::used]] void (*const kSetupUpcalls)() = &tools::LinkSetupUpcalls;
[[gnu::used]] tools::EraseResult (*const kSecureErasePage)() = &tools::SecureEraseState;
[[gnu::used]] ByteVector (*const kProfilePage)(const std::vector<String>&, const Time&) = &tools::ExportSettingsText;
[[gnu::used]] Status (*const kFlashUtility)() = &tools::RunFlashUtility;
// Likewise the fan page and the summary panels' readings.
[[gnu::used]] gui::GuiNode* (*const kFanPage)() = &tools::FanPageRoot;
[[gnu::used]] uint64_t (*const kSummaryReadings)(uint32_t) = &tools::GetCpuInfoValue;

// clang-format off
constinit Hook<void> HOOK_DRAW_POST_LOGO = Row<DrawDefaultBootLogo, DrawBoardBootLogo, Draw4kBoardLogo, SignalConsoleInputReady, Draw4kLogoCover>(0xFFFF0001);

constinit Hook<uint8_t> HOOK_POST_SECURITY_CHECK = Row<PostPasswordGate, CheckUserPasswordAtPost, RegisterHddSecurityNotify, RegisterTcgSecurityNotify>(0xFFFF0002);

constinit Hook<void> HOOK_SETUP_ENTERED = Row<SetupEntryPasswordGate, SetupEntryPasswordGate, CacheSetupVariable, UpdateBootOptionNames, NotifyBootManagerSetupEntry>(0xFFFF0003);

constinit Hook<void> HOOK_BEFORE_BOOT_OPTION = Row<SignalBeforeBoot, SignalBeforeBoot>(0xFFFF0004);

constinit Hook<void> HOOK_ENGINE_STARTED = Row<ProcessOsIndications, ProcessOsIndications, InstallPostControlProtocol>(0xFFFF0005);

constinit Hook<void> HOOK_HANDSHAKE_START = Row<DoNothing, RunPostScreenHook>(0xFFFF0006);

constinit Hook<ActionCode, KeyRecord> HOOK_MAP_KEY = Row<MapKeyToActionDefault, MapKeyToActionDefault>(0xFFFF0007);

constinit Hook<void, EventHandle, void*> HOOK_POLL_POST_KEYS = Row<PollPostKeys, CheckSetupRequestHob, SuspendPostKeysForTrustedDevice, PollPostKeys, ResumePostKeysForTrustedDevice, NotifyPostKeyPoll>(0xFFFF0008);

constinit Hook<void> HOOK_BEFORE_LEGACY_BOOT = Row<SignalBeforeLegacyBoot, SignalBeforeLegacyBoot, SelectCommonGopMode, ClearLegacyBufferBeforeLegacyBoot, PublishRsdpAddress>(0xFFFF0009);

constinit Hook<void> HOOK_AFTER_LEGACY_BOOT = Row<SignalAfterLegacyBoot, SignalAfterLegacyBoot, RetryLegacyGroupBoot>(0xFFFF000A);

constinit Hook<void> HOOK_BEFORE_EFI_BOOT = Row<StopTimersBeforeEfiBoot, StopTimersBeforeEfiBoot, SelectCommonGopMode, CopyRsdpToLegacyRegion, CopySmbiosToLegacyRegion, NotifyBootStartProtocol, PublishRsdpAddress, LaunchBootManagerFromFixedDisk>(0xFFFF000B);

constinit Hook<void> HOOK_AFTER_EFI_BOOT = Row<DoNothing, DoNothing, NotifyBootEndProtocol>(0xFFFF000C);

constinit Hook<void> HOOK_AFTER_SAVE = Row<DoNothing, SyncSgxEpochVariable, DoNothing, CountSetupSaves, SendNetworkSettingsToBoard>(0xFFFF000D);

constinit Hook<void> HOOK_AFTER_LOAD_DEFAULTS = Row<DoNothing, ApplyPlatformSlotDefaults, ApplyPcdSetupPatches, DoNothing, UpdateSecureBootState, PublishTpmSetupState>(0xFFFF000E);

constinit Hook<void> HOOK_POST_WAIT_LOOP = Row<DoNothing, DoNothing>(0xFFFF000F);

constinit Hook<Status, void*> HOOK_RESERVED_10{0xFFFF0010};
constinit Hook<Status, void*> HOOK_RESERVED_11{0xFFFF0011};
constinit Hook<Status, void*> HOOK_RESERVED_12{0xFFFF0012};
constinit Hook<Status, void*> HOOK_RESERVED_13{0xFFFF0013};

constinit Hook<void, std::span<char16_t>> HOOK_ENCODE_PASSWORD = Row<EncodePasswordDefault, EncodePasswordDefault>(0xFFFF0014);

constinit Hook<Status, ControlColors&> HOOK_GET_COLORS = Row<GetControlColorsDefault, GetControlColorsDefault>(0xFFFF0015);

constinit Hook<void> HOOK_INPUT_REJECTED = Row<DoNothing, DoNothing>(0xFFFF0016);

constinit Hook<void> HOOK_AFTER_LOAD_USER_DEFAULTS = Row<DoNothing, DoNothing, SignalSetupValuesReloaded>(0xFFFF0017);

constinit Hook<void> HOOK_AFTER_BUILD_DEFAULTS = Row<DoNothing, DoNothing, SignalSetupValuesReloaded>(0xFFFF0018);

constinit Hook<void> HOOK_AFTER_DISCARD = Row<DoNothing, DoNothing, SignalSetupValuesReloaded, UpdateSecureBootState>(0xFFFF0019);

constinit Hook<void> HOOK_VALUE_CHANGED = Row<DoNothing, DoNothing>(0xFFFF001A);

constinit Hook<void> HOOK_SHOW_BOOT_POPUP = Row<RunTextBootPopup, ShowBootPopupThroughPostMenu>(0xFFFF001B);

constinit Hook<void> HOOK_BOOT_POPUP_SELECTED = Row<BootSelectedPopupEntry, BootPopupSelectedHook>(0xFFFF001C);

constinit Hook<void, const VariableCache&, const MessageDescriptor*> HOOK_LOAD_DEFAULTS = Row<LoadDefaultsDefault, LoadDefaultsDefault, SignalSetupValuesReloaded>(0xFFFF001D);

constinit Hook<void> HOOK_BEFORE_RESET = Row<DoNothing, DoNothing, DisableDriveSettingsPreservation>(0xFFFF001E);

constinit Hook<ActionCode, const PointerRecord&> HOOK_MAP_POINTER = Row<MapPointerToActionDefault, MapPointerToActionDefault>(0xFFFF001F);

constinit Hook<void> HOOK_BEFORE_BOOT_OVERRIDE = Row<SignalBeforeBoot, SignalBeforeBoot>(0xFFFF0020);

constinit Hook<void> HOOK_POST_SCREEN_INIT = Row<DoNothing, DoNothing>(0xFFFF0021);

constinit Hook<void> HOOK_PREPARE_SETUP = Row<PrepareSetupPagesDefault, InstallEngineServiceProtocol, PrepareSetupPagesDefault, tools::ReadFanSetupData,
                                             InstallControlOverrides>(0xFFFF0022);

constinit Hook<void> HOOK_TEXT_POST_SCREEN = Row<DoNothing, DoNothing, SignalConsoleInputReady, ResetTextPostConsole>(0xFFFF0023);

constinit Hook<void, EventHandle, void*> HOOK_POST_TIMER = Row<DoNothing, DoNothing>(0xFFFF0024);

constinit Hook<void> HOOK_LEAVE_LOGO = Row<DoNothing, DoNothing>(0xFFFF0025);

constinit Hook<uint8_t> HOOK_ENGINE_ENTRY = Row<DoNothing, CheckSetupAccessRequest>(0xFFFF0026);

constinit Hook<Status> HOOK_BOOT_FLOW_OVERRIDE{0xFFFF0027, BootFlowOverrideDefault};

constinit Hook<Status> HOOK_AFTER_BOOT_ATTEMPT{0xFFFF0028};

constinit Hook<void> HOOK_GUI_ENTRY = Row<DoNothing, ClearVgaNotFoundFlag>(0xFFFF0029);

constinit Hook<void> HOOK_RESERVED_2A = Row<DoNothing>(0xFFFF002A);
// clang-format on

}  // namespace foyer
