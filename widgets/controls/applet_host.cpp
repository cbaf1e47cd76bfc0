#include "widgets/controls/applet_host.h"

#include <cstring>

#include "platform/protocols/pointer_device.h"
#include "platform/services/protocol.h"
#include "widgets/controls/applet_picture.h"
#include "widgets/controls/applet_window.h"
#include "widgets/core/compositor.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/view.h"

namespace foyer {

bool AppletOpenedByEditBox = false;

namespace {

// The key under which the picture's bitmap is cached.
constexpr Guid kPictureKey = InputAppletProtocol::kGuid;

struct Host {
  InputAppletProtocol* applet = nullptr;
  GraphicsOutputProtocol* screen = nullptr;
  PointerDeviceProtocol* pointer = nullptr;
  GraphicsOutputProtocol graphics{};
  PointerDeviceProtocol pointerFilter{};
  CAppletWindow* window = nullptr;
  AppletPicture picture;
};

Host host;

struct Placement {
  uint32_t top = 0, left = 0, width = 0, height = 0;
};

Placement AppletPlacement() {
  Placement placement;
  InputAppletProtocol* applet = host.applet;
  applet->GetPosition(applet, 0, &placement.top, &placement.left);
  applet->GetSize(applet, &placement.width, &placement.height);
  return placement;
}

bool MovingByDrag() { return host.window != nullptr && host.window->IsBeingMoved(); }

// Whether the pointer at (x, y) lies strictly inside the picture, with the window at rest.
bool OverPicture(int32_t x, int32_t y) {
  const Placement at = AppletPlacement();
  const auto left = static_cast<int64_t>(at.left), top = static_cast<int64_t>(at.top);
  return left < x && x < left + at.width && top < y && y < top + at.height && !MovingByDrag();
}

bool PointerIsTheApplets() {
  if (host.pointer == nullptr) return false;
  int32_t x = 0, y = 0, z = 0;
  if (Failed(host.pointer->GetPosition(host.pointer, &x, &y, &z))) return false;
  return OverPicture(x, y);
}

Status EFIAPI FilteredPosition(PointerDeviceProtocol*, int32_t* x, int32_t* y, int32_t* z) {
  if (host.applet == nullptr) return EFI_SUCCESS;
  if (host.applet->active == 0) return EFI_UNSUPPORTED;
  int32_t realX = 0, realY = 0, realZ = 0;
  host.pointer->GetPosition(host.pointer, &realX, &realY, &realZ);
  const bool mine = OverPicture(realX, realY);
  if (x != nullptr) *x = mine ? realX : 0;
  if (y != nullptr) *y = mine ? realY : 0;
  if (z != nullptr) *z = mine ? realZ : 0;
  return mine ? EFI_SUCCESS : EFI_NOT_READY;
}

Status EFIAPI FilteredButtons(PointerDeviceProtocol*, uint32_t* state) {
  if (host.applet == nullptr) return EFI_SUCCESS;
  if (host.applet->active == 0) return EFI_UNSUPPORTED;
  if (PointerIsTheApplets()) return host.pointer->GetButtonState(host.pointer, state);
  if (state != nullptr) *state = PointerDeviceProtocol::kIdle;
  return EFI_NOT_READY;
}

void ShowPicture() {
  CView* picture = host.window->Picture();
  picture->SetShowImage(true);
  picture->SetImageFromPixels(reinterpret_cast<const uint32_t*>(host.picture.pixels.data()),
                              host.picture.pixels.size() * sizeof(BltPixel), kPictureKey);
}

Status EFIAPI WindowBlt(GraphicsOutputProtocol*, BltPixel* buffer, BltOperation operation, size_t sourceX,
                        size_t sourceY, size_t destinationX, size_t destinationY, size_t width, size_t height, size_t) {
  if (host.window == nullptr || host.window->Picture() == nullptr || host.applet == nullptr) return EFI_NOT_FOUND;
  const Placement at = AppletPlacement();
  if (host.picture.width != at.width || host.picture.height != at.height) host.picture.Resize(at.width, at.height);
  host.picture.left = static_cast<int32_t>(at.left);
  host.picture.top = static_cast<int32_t>(at.top);
  switch (operation) {
    case BltOperation::VideoToBuffer:
      CopyFromPicture(host.picture, buffer, sourceX, sourceY, width, height);
      return EFI_SUCCESS;
    case BltOperation::BufferToVideo:
      if (buffer == nullptr) {
        host.window->GetView()->SetVisible(false);
        return EFI_SUCCESS;
      }
      host.window->GetView()->SetVisible(true);
      CopyIntoPicture(host.picture, buffer, destinationX, destinationY, width, height);
      ResizeAppletWindow(false, nullptr, 0);
      return EFI_SUCCESS;
    default: return EFI_SUCCESS;
  }
}

// The applet sees the substitute, not the screen's instance; the mode calls go to the real driver as its own.
Status EFIAPI ForwardQueryMode(GraphicsOutputProtocol*, uint32_t mode, size_t* infoSize, GraphicsModeInfo** info) {
  if (host.screen == nullptr) return EFI_NOT_FOUND;
  return host.screen->QueryMode(host.screen, mode, infoSize, info);
}

Status EFIAPI ForwardSetMode(GraphicsOutputProtocol*, uint32_t mode) {
  if (host.screen == nullptr) return EFI_NOT_FOUND;
  return host.screen->SetMode(host.screen, mode);
}

}  // namespace

InputAppletProtocol* ConnectedApplet() { return host.applet; }
CAppletWindow* AppletWindow() { return host.window; }

Status ConnectApplet() {
  if (host.applet == nullptr) {
    auto* applet = static_cast<InputAppletProtocol*>(TRY(LocateInterface(InputAppletProtocol::kGuid)));
    host.screen = CGopBlitter::Instance().Gop();
    host.pointer = LocateProtocol<PointerDeviceProtocol>();
    if (host.screen != nullptr) {
      host.graphics = *host.screen;
    }
    host.graphics.QueryMode = ForwardQueryMode;
    host.graphics.SetMode = ForwardSetMode;
    host.graphics.Blt = WindowBlt;
    if (host.pointer != nullptr) {
      host.pointerFilter = *host.pointer;
      host.pointerFilter.GetPosition = FilteredPosition;
      host.pointerFilter.GetButtonState = FilteredButtons;
    }
    host.applet = applet;
    applet->SetPointerInterface(applet, host.pointer != nullptr ? &host.pointerFilter : nullptr);
    applet->SetGraphicsOutput(applet, &host.graphics, 1);
    applet->Start(applet);
  }
  if (host.window == nullptr) {
    // In the page layer, where the pointer can reach the frame to drag it; above the pages once it is shown.
    CView* layer = CGuiRoot::Instance().PageLayer();
    if (layer != nullptr) {
      host.window = Adopt(new CAppletWindow(layer));
      host.window->GetView()->SetVisible(false);
      // The cursor stays above the window.
      if (CWidget* cursor = CGuiRoot::Instance().cursorWidget) cursor->GetView()->BringToFront();
    }
    if (host.window == nullptr) {
      InputAppletProtocol* applet = host.applet;
      applet->Deactivate(applet);
      applet->Stop(applet);
      applet->SetGraphicsOutput(applet, nullptr, 0);
      host.applet = nullptr;
      return EFI_NOT_FOUND;
    }
  }
  return EFI_SUCCESS;
}

void ShowAppletWindow() {
  if (host.window == nullptr || host.applet == nullptr) return;
  host.applet->Activate(host.applet);
  host.window->GetView()->SetVisible(true);
  host.window->GetView()->BringToFront();
  ResizeAppletWindow(true, nullptr, 0);
}

void DeactivateApplet() {
  if (AppletOpenedByEditBox && host.applet != nullptr) {
    host.applet->Deactivate(host.applet);
    AppletOpenedByEditBox = false;
    if (host.window != nullptr) host.window->GetView()->SendToBack();
  }
  if (host.applet != nullptr) host.applet->SetMode(host.applet, InputAppletMode::kClosed);
}

bool UpdateAppletFocusByPointer(int32_t x, int32_t y) {
  InputAppletProtocol* applet = host.applet;
  if (applet == nullptr) return false;
  const bool mine = applet->active != 0 && OverPicture(x, y);
  applet->SetPointerInterface(applet, mine && host.pointer != nullptr ? &host.pointerFilter : nullptr);
  return mine;
}

void ResizeAppletWindow(bool fetchPicture, const BltPixel* pixels, size_t length) {
  if (host.window == nullptr || host.applet == nullptr) return;
  const Placement at = AppletPlacement();
  CAppletWindow& window = *host.window;
  if (at.height != 0) window.titleHeight = static_cast<int32_t>(at.height) / CAppletWindow::kTitleShare;
  CView* view = window.GetView();
  const int32_t padX = window.contentPaddingX, padY = window.contentPaddingY;
  const int32_t x = static_cast<int32_t>(at.left) - padX - CAppletWindow::kPictureInset;
  const int32_t y = static_cast<int32_t>(at.top) - padY - window.titleHeight;
  const int32_t width = static_cast<int32_t>(at.width) + 2 * padX + 2 * CAppletWindow::kPictureInset;
  const int32_t height = static_cast<int32_t>(at.height) + window.titleHeight + 2 * padY + CAppletWindow::kPictureInset;
  if (view->GetX() != x) view->SetX(x);
  if (view->GetY() != y) view->SetY(y);
  if (view->GetWidth() != width) view->SetWidth(width);
  if (view->GetHeight() != height) view->SetHeight(height);
  window.OnYChanged();  // the title band follows the picture's height

  if (host.picture.width != at.width || host.picture.height != at.height) host.picture.Resize(at.width, at.height);
  host.picture.left = static_cast<int32_t>(at.left);
  host.picture.top = static_cast<int32_t>(at.top);
  if (fetchPicture) {
    BltPixel* buffer = host.picture.pixels.data();
    host.applet->GetPicture(host.applet, &buffer);
  } else if (pixels != nullptr && length >= host.picture.pixels.size() * sizeof(BltPixel)) {
    std::memcpy(host.picture.pixels.data(), pixels, host.picture.pixels.size() * sizeof(BltPixel));
  }
  ShowPicture();
}

void DisconnectApplet() {
  if (host.applet == nullptr) return;
  InputAppletProtocol* applet = host.applet;
  applet->Deactivate(applet);
  applet->Stop(applet);
  applet->SetGraphicsOutput(applet, nullptr, 0);
  host.applet = nullptr;
  AppletOpenedByEditBox = false;
}

}  // namespace foyer
