#pragma once

// The POST side's bodies of the engine's hooks.

#include <cstddef>

#include "platform/base/status.h"

namespace foyer {

// Reads the keys typed since the last poll and acts on the first: setup, the boot menu or a Key#### option.
void PollPostKeys();

// Takes up the operating system's requests of "OsIndications".
Status ProcessOsIndications();

// The POST password box, which the POST security screens draw: the access level that the typed password gives, at
// most `attemptsAllowed` tries. Where this image has neither it nor a shared-globals provider, a gate that must ask
// cannot, and the machine stays at the gate.
enum class AccessLevel : uint8_t;
[[gnu::weak]] AccessLevel PostPasswordPrompt(std::size_t& attemptsAllowed);

// Asks for the POST password when one is set. True when it was given.
uint8_t PostPasswordGate();
// Asks for the setup password before setup opens, unless the platform waived it; a wrong one halts the machine.
void SetupEntryPasswordGate();

// Loads the defaults into the current values, after asking when a confirmation is given.
class VariableCache;
struct MessageDescriptor;
void LoadDefaultsDefault(const VariableCache& defaults, const MessageDescriptor* confirmation);

// HOOK_BEFORE_EFI_BOOT: the POST timers must not fire into the image being started.
void StopTimersBeforeEfiBoot();

void SignalBeforeBoot();
void SignalBeforeLegacyBoot();
void SignalAfterLegacyBoot();

// Before setup's pages are shown: detached forms become top-level pages and the reserved forms are hidden from the
// count of other drivers' forms.
void PrepareSetupPagesDefault();

// What a boot-flow fallback does when no board takes it over.
Status BootFlowOverrideDefault();

// Requests of "OsIndications" for the recovery options.
extern bool OsRecoveryRequested;
extern bool PlatformRecoveryRequested;

}  // namespace foyer
