#pragma once

// The host of another driver's on-screen input applet. The applet draws through a graphics interface of ours, so
// its picture lands in a movable window of the display tree, and it reads the pointer through one of ours, which
// shows it the pointer only while the pointer is over its picture.

#include "platform/protocols/input_applet.h"
#include "platform/uefi/types.h"

namespace foyer {

class CAppletWindow;
class CView;

// Connects the applet when needed and makes sure that its window exists.
Status ConnectApplet();
// Activates the applet and shows its window at the applet's size and place, with its current picture.
void ShowAppletWindow();
// Closes an applet that an edit box opened, and sets the applet's mode to closed.
void DeactivateApplet();
// True when the pointer at (x, y) belongs to the applet, which then gets the pointer; otherwise it loses it.
bool UpdateAppletFocusByPointer(int32_t x, int32_t y);
// Places and sizes the window from the applet and shows the pixels, or the applet's current picture.
void ResizeAppletWindow(bool fetchPicture, const BltPixel* pixels, size_t length);
// When the graphical setup ends: the applet is deactivated, stopped and forgotten; the window stays for the next run.
void DisconnectApplet();

InputAppletProtocol* ConnectedApplet();
CAppletWindow* AppletWindow();
// Set by the edit box that opened the applet, so that only its own opening is closed again.
extern bool AppletOpenedByEditBox;

}  // namespace foyer
