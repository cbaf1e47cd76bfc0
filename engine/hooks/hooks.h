#pragma once

// The hooks that the engine raises. driver/hook_table.cpp says what runs for each; the driver never changes a row.

#include "engine/hooks/hook.h"
#include "platform/uefi/types.h"

namespace foyer {

enum class ActionCode : uint32_t;
struct ControlColors;
struct KeyRecord;
struct MessageDescriptor;
struct PointerRecord;
class VariableCache;

extern Hook<void> HOOK_DRAW_POST_LOGO;
extern Hook<uint8_t> HOOK_POST_SECURITY_CHECK;
extern Hook<void> HOOK_SETUP_ENTERED;
extern Hook<void> HOOK_BEFORE_BOOT_OPTION;
extern Hook<void> HOOK_ENGINE_STARTED;
extern Hook<void> HOOK_HANDSHAKE_START;
extern Hook<ActionCode, KeyRecord> HOOK_MAP_KEY;
extern Hook<void, EventHandle, void*> HOOK_POLL_POST_KEYS;  // Runs from a timer too: handlers must not wait.
extern Hook<void> HOOK_BEFORE_LEGACY_BOOT;
extern Hook<void> HOOK_AFTER_LEGACY_BOOT;
extern Hook<void> HOOK_BEFORE_EFI_BOOT;
extern Hook<void> HOOK_AFTER_EFI_BOOT;
extern Hook<void> HOOK_AFTER_SAVE;
extern Hook<void> HOOK_AFTER_LOAD_DEFAULTS;
extern Hook<void> HOOK_POST_WAIT_LOOP;
extern Hook<Status, void*> HOOK_RESERVED_10;
extern Hook<Status, void*> HOOK_RESERVED_11;
extern Hook<Status, void*> HOOK_RESERVED_12;
extern Hook<Status, void*> HOOK_RESERVED_13;
extern Hook<void, std::span<char16_t>> HOOK_ENCODE_PASSWORD;
extern Hook<Status, ControlColors&> HOOK_GET_COLORS;
extern Hook<void> HOOK_INPUT_REJECTED;
extern Hook<void> HOOK_AFTER_LOAD_USER_DEFAULTS;
extern Hook<void> HOOK_AFTER_BUILD_DEFAULTS;
extern Hook<void> HOOK_AFTER_DISCARD;
extern Hook<void> HOOK_VALUE_CHANGED;
extern Hook<void> HOOK_SHOW_BOOT_POPUP;
extern Hook<void> HOOK_BOOT_POPUP_SELECTED;
extern Hook<void, const VariableCache&, const MessageDescriptor*> HOOK_LOAD_DEFAULTS;
extern Hook<void> HOOK_BEFORE_RESET;
extern Hook<ActionCode, const PointerRecord&> HOOK_MAP_POINTER;
extern Hook<void> HOOK_BEFORE_BOOT_OVERRIDE;
extern Hook<void> HOOK_POST_SCREEN_INIT;
extern Hook<void> HOOK_PREPARE_SETUP;
extern Hook<void> HOOK_TEXT_POST_SCREEN;
extern Hook<void, EventHandle, void*> HOOK_POST_TIMER;  // Runs at TPL_NOTIFY.
extern Hook<void> HOOK_LEAVE_LOGO;
extern Hook<uint8_t> HOOK_ENGINE_ENTRY;
extern Hook<Status> HOOK_BOOT_FLOW_OVERRIDE;
extern Hook<Status> HOOK_AFTER_BOOT_ATTEMPT;
extern Hook<void> HOOK_GUI_ENTRY;
extern Hook<void> HOOK_RESERVED_2A;

inline uint8_t RunPostSecurityHook() { return RunHookCombined(HOOK_POST_SECURITY_CHECK); }

// Handlers whose results OR to exactly this keep the engine from starting.
inline constexpr uint8_t kEngineVetoed = 1;
inline uint8_t RunEngineEntryHook() { return RunHookCombined(HOOK_ENGINE_ENTRY); }

}  // namespace foyer
