#pragma once

// The POST side of the driver: its interfaces, the arrival of the console devices, the POST screen and the two
// POST timers.

#include "platform/base/text.h"
#include "platform/protocols/console.h"
#include "postboot/post/post_protocol.h"
#include "textui/screen/graphics.h"

namespace foyer {

// The interfaces as installed; the graphical setup lends some slots of the POST protocol while it runs.
extern PostInterface PostProtocol;
extern ScreenSaveInterface ScreenSaveProtocol;
extern LogoInvalidateInterface LogoInvalidateProtocol;
extern StatusMessageInterface StatusMessageProtocol;

// Cleared by the handshake while setup runs: the message members then refuse.
extern bool PostOutputEnabled;
// Byte 80 of the password variable: 0 text POST, 1 logo, 2 scaled logo.
extern uint8_t QuietBoot;
// The text geometry of POST, to which the console returns after setup.
struct TextGeometry {
  size_t columns = 0;
  size_t rows = 0;
};
extern TextGeometry PostTextGeometry;
extern ConsoleControlProtocol* ConsoleControl;

// At driver start. A failure of the first leaves nothing installed.
Status InstallPostProtocols();
Status RegisterConsoleNotifications();
// Undoes both after a failed start: every interface and every event.
void RemovePostProtocols();

// The boot logo's code, where the driver has it, learns that the screen no longer shows the logo untouched.
[[gnu::weak]] void InvalidateBgrtLogo();
void LogoNoLongerShown();

void InitPostScreen();
// Reads every Key#### option into the POST hot keys.
void RegisterBootHotkeys();
bool PostScreenInitialised();
void FindGraphicsOutput();
// Whether a Graphics Output handle is the console's display.
bool HasConsoleMarker(Handle handle);
void ReturnToTextPostScreen();
// The whole screen while the quiet-boot logo is on; empty otherwise, and when there is no memory for it.
SavedScreen CaptureGraphicsScreen();
// Puts a captured picture back in graphics mode, in the mode it was taken in; without one, the logo is drawn again
// while quiet boot is on. A console that shows no logo goes back to the text POST screen.
void RestoreGraphicsScreenOrText(const SavedScreen& picture);
// Fills a rectangle of the display with one colour, only over the quiet-boot logo.
void FillGraphicsRect(size_t x, size_t y, size_t width, size_t height, BltPixel colour);
void DropSavedGraphics();
void SetConsoleScreenMode(ConsoleScreenMode mode);

// The 0.5 s timers that poll the POST hot keys (TPL_CALLBACK) and run HOOK_POST_TIMER (TPL_NOTIFY).
void StartKeyPollTimer();
void StopKeyPollTimer();
bool KeyPollTimerRunning();
void StartNotifyTimer();
void StopNotifyTimer();
bool NotifyTimerRunning();

Status EFIAPI ShowStatusMessageBox(StatusMessageInterface* self, StatusMessageLevel level, StatusMessageButtons buttons,
                                   HiiHandle hii, StringId message, uint32_t* answer);

// The sign-on line of every language, with the board's firmware version.
Status FormatFirmwareVersion(String& format);
void UpdateVersionStrings();
// The sign-on line's format filled with the board's firmware version, or with the build's own.
String FormatVersionLine(const String& format);

// The screen set aside around a SendForm is the engine's upcall; the driver names this to link it in.
void LinkSetupScreenSetAside();

}  // namespace foyer
