#pragma once

// ATA drive security at POST: the table of drives with a security interface, the unlock prompt for each locked one,
// the page's password actions, and the freeze of every drive before an operating system is started.

#include <cstdint>

#include "platform/base/span.h"
#include "platform/base/text.h"
#include "platform/protocols/drive_security.h"

namespace foyer {

// HOOK_POST_SECURITY_CHECK: watches for drives and asks for the password of each locked one, once a boot.
// Signalled around a drive's password prompt, by the ATA and the self-encrypting drive paths alike.
constexpr Guid kDrivePromptStarted = "8E8D584A-6E32-44BF-B96E-1D2707C4EB5C"_guid;
constexpr Guid kDrivePromptEnded = "E22AF903-FD6F-4D22-94CE-F849C614C345"_guid;

// Marks each drive as handled, once, and installs or reinstalls `ready` on `readyHandle` to say the drives are done.
void MarkDrivesHandled(std::span<const Handle> drives, const Guid& ready, Handle& readyHandle);

uint8_t RegisterHddSecurityNotify();

// (Re)builds the table; drives seen before keep their records. The table holds only drives that answered.
uint16_t EnumerateHddSecurityDevices();
HddSecurityDevice* GetHddSecurityDevice(size_t index);
bool GetHddModelName(Handle drive, String& model);

// Unlocks with the user or the master password. EFI_ACCESS_DENIED when the drive refuses.
Status SendHddPassword(StringView text, HddSecurityDevice& record, bool user);
void UnlockHddPrompt(HddSecurityDevice& record);

// "IDESecDev", and the drive-security page's variable for its status part: words that are 0 or 1, then the
// page's password questions.
struct [[gnu::packed]] HddSecurityPageData {
  uint16_t driveCount;  // "IDESecDev" only
  uint16_t supported;
  uint16_t enabled;
  uint16_t locked;
  uint16_t frozen;
  uint16_t passwordShown;  // password flags bit 17
  uint16_t masterUnlocks;  // password flags bit 16
  uint16_t masterPasswordOffered;
  uint16_t masterOnPage;  // written only when the board shows the master password on the page
  uint8_t passwords[128];
};
static_assert(sizeof(HddSecurityPageData) == 146);

// Fills the status fields of a drive page (the first 18 bytes; a shorter page is not touched) and makes the drive
// the one the page shows. SaveHddSecurityDevice does it for "IDESecDev" and gives the drive's name string.
void ReadHddSecurityStatus(MutableByteSpan page, size_t index);
StringId SaveHddSecurityDevice(size_t index);

// Sets, or with an empty text clears, a password of an unlocked drive.
bool SetHddPassword(size_t index, StringView text, bool user);
// The check of a password question of the drive page (variable 6) at `offset`, for the drive the page shows:
// EFI_NOT_FOUND outside setup, EFI_UNSUPPORTED when the drive has no such password to check. Without `send` success
// means the drive has the password set; with it, that the drive took the text.
Status HddPasswordControlCallback(uint16_t offset, StringView text, bool send);
// The page variable takes the state of the drive it shows, or of the drive it is to show.
void RefreshHddSecurityPage();
void RefreshHddSecurityPage(size_t drive);
// A new password text of the drive page (variable 6): EFI_UNSUPPORTED for another variable, EFI_ACCESS_DENIED
// when the drive did not take it.
Status HddPasswordValueCallback(uint16_t variable, uint16_t offset, StringView text);

// Before a boot: freezes every drive's security once, and wipes every password copy.
void FreezeHddSecurityDevices();

// HOOK_ENGINE_STARTED: the POST control interface for other drivers.
void InstallPostControlProtocol();
// A start that fails after the engine started takes it away again, as its functions go with the image.
void UninstallPostControlProtocol();

// HOOK_BOOT_POPUP_SELECTED: marks the boot as chosen from the boot menu, then boots the chosen entry.
void BootPopupSelectedHook();

void ResetDriveSecurityState();

}  // namespace foyer
