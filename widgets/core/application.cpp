#include "widgets/core/application.h"

#include <algorithm>
#include <cstring>

#include "engine/hooks/hooks.h"
#include "platform/hardware/clock.h"
#include "platform/protocols/pointer_device.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "widgets/controls/applet_host.h"
#include "widgets/core/compositor.h"
#include "widgets/core/listener.h"
#include "widgets/core/pointer_dispatcher.h"
#include "widgets/core/timers.h"
#include "widgets/core/view.h"

namespace foyer {
namespace {

// The first capture slot: slot 0 belongs to the pointer dispatcher.
constexpr size_t kFirstCaptureSlot = 1;
// An idle pass gives the processor back for this long, so that an idle screen does not spin.
constexpr Duration kIdleRest = Milliseconds(1);
// Where a cancelled press is put, far enough from the release at (0, 0) that no click results.
constexpr int32_t kCancelledPress = 100;

CApplication* application = nullptr;

}  // namespace

uint8_t SinglePassMode = 0;

CPointerDeviceSource::CPointerDeviceSource(PointerDeviceProtocol* device, int32_t width, int32_t height)
    : device_(device), width_(width), height_(height) {
  if (device_ != nullptr) device_->SetArea(device_, 0, 0, width, height);
}

int64_t CPointerDeviceSource::Poll(PointerReport& report) {
  if (device_ == nullptr) return -1;
  device_->Refresh(device_);
  int32_t x = 0, y = 0, z = 0;
  uint32_t state = PointerDeviceProtocol::kIdle;
  if (Failed(device_->GetPosition(device_, &x, &y, &z))) return static_cast<int64_t>(EFI_NOT_READY);
  if (UpdateAppletFocusByPointer(x, y)) {
    // Over the input applet's picture the applet reads the buttons itself; the toolkit only sees the move.
    x_ = x;
    y_ = y;
    report = PointerReport{};
    report.x = x;
    report.y = y;
    return 0;
  }
  device_->GetButtonState(device_, &state);
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  if (x == x_ && y == y_ && state == state_) return static_cast<int64_t>(EFI_NOT_READY);
  x_ = x;
  y_ = y;
  state_ = state;
  report = PointerReport{};
  report.x = x;
  report.y = y;
  report.left = state == PointerDeviceProtocol::kLeft;
  report.second = state == PointerDeviceProtocol::kSecond;
  report.third = state == PointerDeviceProtocol::kThird;
  report.wheelUp = state == PointerDeviceProtocol::kWheelUp;
  report.wheelDown = state == PointerDeviceProtocol::kWheelDown;
  return 0;
}

CApplication& CApplication::Instance() {
  if (application == nullptr) application = new CApplication();
  return *application;
}

void CApplication::AttachConsoleInput() {
  inputAttached_ = true;
  const Handle console = System().consoleInHandle;
  if (console == nullptr) return;
  keyCodeInput_ = HandleProtocol<KeyCodeInputProtocol>(console);
  if (keyCodeInput_ == nullptr) keyInputEx_ = HandleProtocol<SimpleTextInputExProtocol>(console);
}

void CApplication::Run() {
  // A popup's loop ends on its own flag; the loop it was opened from goes on.
  const bool outer = modalDone_;
  modalDone_ = false;
  while (!modalDone_) {
    RunOnePass();
    if (SinglePassMode == 1) modalDone_ = true;
  }
  modalDone_ = outer;
}

bool CApplication::DrawPass() {
  // Compose follows render in the same pass: a repaint invalidates the view it painted.
  const bool rendered = std::exchange(renderPending_, false);
  if (rendered) FireCallbacks(kCallbackRender);
  const bool composed = std::exchange(composePending_, false);
  if (composed) {
    FireCallbacks(kCallbackCompose);
    composeTime_ = NowMicroseconds();
  }
  return rendered || composed;
}

void CApplication::RunOnePass() {
  bool busy = DrawPass();
  if (tickPending_) {
    tickPending_ = false;
    busy = true;
    FireCallbacks(kCallbackTick);
  }
  busy |= PollKeys() == 0;
  busy |= PollPointer() == 0;
  RunTimers();
  CDeferredUpdates::Instance().Run();
  if (passHook_ != nullptr) passHook_();
  if (!busy && !renderPending_ && !composePending_ && !tickPending_) Stall(kIdleRest);
}

int CApplication::PollKeys() {
  if (!inputAttached_) AttachConsoleInput();
  if (keyCodeInput_ != nullptr) {
    KeyRecord key{};
    if (nextKey_) {
      key = *std::exchange(nextKey_, std::nullopt);
    } else if (Failed(keyCodeInput_->ReadKeyStrokeEx(keyCodeInput_, &key)) || key.IsBareModifier()) {
      return -1;
    }
    keyRecord_ = key;
    // Repeats of the key that queued up behind a slow frame are dropped, so that a held key does not run on; the
    // first other key is kept for the next pass, so that nothing typed is lost.
    for (KeyRecord extra{}; Succeeded(keyCodeInput_->ReadKeyStrokeEx(keyCodeInput_, &extra));) {
      if (extra.IsBareModifier()) continue;
      if (extra.scanCode != key.scanCode || extra.character != key.character || extra.shiftState != key.shiftState) {
        nextKey_ = extra;
        break;
      }
    }
  } else if (keyInputEx_ != nullptr) {
    KeyData key{};
    if (Failed(keyInputEx_->ReadKeyStrokeEx(keyInputEx_, &key))) return -1;
    keyRecord_ = KeyRecord{};
    keyRecord_.scanCode = key.key.scanCode;
    keyRecord_.character = key.key.character;
    keyRecord_.shiftState = key.shiftState;
    keyRecord_.toggleState = key.toggleState;
  } else {
    return -1;
  }
  keyTime_ = NowMicroseconds();
  DispatchKey();
  return 0;
}

int CApplication::PollPointer() {
  if (pointerSource_ == nullptr || pointerSource_->Poll(pointerReport_) < 0) return -1;
  if (pointerReport_.wheelUp || pointerReport_.wheelDown) {
    // A wheel step is an arrow key with nothing held.
    keyRecord_ = KeyRecord{};
    keyRecord_.scanCode = pointerReport_.wheelUp ? SCAN_UP : SCAN_DOWN;
    DispatchKey();
    return 0;
  }
  DispatchPointer();
  return 0;
}

int CApplication::RunTimers() {
  const uint64_t now = NowMs();
  for (Timer& timer : timers_) {
    if (timer.object == nullptr || timer.period == 0) continue;
    const auto elapsed = static_cast<uint32_t>(now - timer.last);
    if (elapsed < timer.period) continue;
    const uint32_t periods = elapsed / timer.period;
    // Advanced first: a tick may open a popup that runs this loop again.
    timer.last += static_cast<uint64_t>(periods) * timer.period;
    for (uint32_t i = 0; i < periods; ++i) timer.object->OnTick();
  }
  return 0;
}

void CApplication::DispatchKey() {
  // A key puts a tooltip away: what it points at may be covered or gone once the key has done its work.
  if (CView* tip = CCompositor::Instance().TooltipView(); tip != nullptr && tip->GetVisible()) tip->SetVisible(false);
  const ActionCode action = RunHook(HOOK_MAP_KEY, keyRecord_);
  for (IKeyListener* listener : keyListeners_) {
    if (listener != nullptr) listener->OnKey(action);
  }
}

void CApplication::DispatchPointer() {
  const int32_t x = pointerX_ = pointerReport_.x;
  const int32_t y = pointerY_ = pointerReport_.y;
  const auto all = [this](auto call) {
    for (IPointerListener* listener : pointerListeners_) {
      if (listener != nullptr) call(*listener);
    }
  };
  if (pointerReport_.left) {
    if (leftDown_) {
      all([&](IPointerListener& l) { l.Move(x, y); });
    } else {
      all([&](IPointerListener& l) { l.LeftDown(x, y); });
    }
    if (secondDown_) all([&](IPointerListener& l) { l.SecondUp(x, y); });
    leftDown_ = true;
    thirdDown_ = secondDown_ = false;
  } else if (pointerReport_.second) {
    if (secondDown_) {
      all([&](IPointerListener& l) { l.Move(x, y); });
    } else {
      all([&](IPointerListener& l) { l.SecondDown(x, y); });
    }
    if (leftDown_) all([&](IPointerListener& l) { l.LeftUp(x, y); });
    secondDown_ = true;
    leftDown_ = thirdDown_ = false;
  } else if (pointerReport_.third) {
    all([&](IPointerListener& l) { l.ThirdButton(x, y); });
    if (leftDown_) all([&](IPointerListener& l) { l.LeftUp(x, y); });
    if (secondDown_) all([&](IPointerListener& l) { l.SecondUp(x, y); });
    thirdDown_ = true;
    leftDown_ = secondDown_ = false;
  } else {
    if (leftDown_) all([&](IPointerListener& l) { l.LeftUp(x, y); });
    if (secondDown_) all([&](IPointerListener& l) { l.SecondUp(x, y); });
    leftDown_ = secondDown_ = thirdDown_ = false;
    // A release may have run a popup to its end, with the pointer moved on meanwhile: where it is now counts.
    all([&](IPointerListener& l) { l.Move(pointerX_, pointerY_); });
  }
  if (CView* cursor = CCompositor::Instance().CursorView()) {
    cursor->SetX(pointerX_);
    cursor->SetY(pointerY_);
  }
}

void CApplication::FireCallbacks(uint32_t type) {
  for (const Callback& callback : callbacks_) {
    if (callback.object != nullptr && callback.type == type) callback.object->OnCallback(type, callback.parameter);
  }
}

int32_t CApplication::RegisterCallback(IAppCallback* object, uint32_t type, uint32_t parameter) {
  for (size_t i = 0; i < kCallbacks; ++i) {
    if (callbacks_[i].object != nullptr) continue;
    callbacks_[i] = {object, type, parameter};
    return static_cast<int32_t>(i);
  }
  return kNoSlot;
}

int32_t CApplication::RegisterTimer(ITimerTarget* object, uint32_t periodMilliseconds) {
  for (size_t i = 0; i < kTimers; ++i) {
    if (timers_[i].object != nullptr) continue;
    timers_[i] = {object, periodMilliseconds, NowMs()};
    return static_cast<int32_t>(i);
  }
  return kNoSlot;
}

int32_t CApplication::AddKeyListener(IKeyListener* listener) {
  for (size_t i = 0; i < kKeyListeners; ++i) {
    if (keyListeners_[i] != nullptr) continue;
    keyListeners_[i] = listener;
    return static_cast<int32_t>(i);
  }
  return kNoSlot;
}

int32_t CApplication::AddPointerListener(IPointerListener* listener) {
  for (size_t i = 0; i < kPointerListeners; ++i) {
    if (pointerListeners_[i] != nullptr) continue;
    pointerListeners_[i] = listener;
    return static_cast<int32_t>(i);
  }
  return kNoSlot;
}

int32_t CApplication::TakeCaptureSlot(IPointerListener* listener) {
  for (size_t i = kFirstCaptureSlot; i < kPointerListeners; ++i) {
    if (pointerListeners_[i] != nullptr) continue;
    pointerListeners_[i] = listener;
    return static_cast<int32_t>(i);
  }
  return kNoSlot;
}

void CApplication::FreePointerSlot(int32_t slot) {
  if (slot >= 0 && static_cast<size_t>(slot) < kPointerListeners) pointerListeners_[slot] = nullptr;
}

void CApplication::CancelPointerCaptures() {
  CPointerDispatcher& dispatcher = CPointerDispatcher::Instance();
  const bool hadPress = dispatcher.HasPress();
  const int32_t pressX = dispatcher.PressX(), pressY = dispatcher.PressY();
  dispatcher.SetPress(kCancelledPress, kCancelledPress);
  if (pointerListeners_[0] != nullptr) pointerListeners_[0]->LeftUp(0, 0);
  for (size_t i = kFirstCaptureSlot; i < kPointerListeners; ++i) {
    IPointerListener* capture = pointerListeners_[i];
    if (capture == nullptr) continue;
    dispatcher.SetPress(kCancelledPress, kCancelledPress);
    capture->LeftUp(0, 0);
    pointerListeners_[i] = nullptr;
  }
  if (hadPress) {
    dispatcher.SetPress(pressX, pressY);
  } else {
    dispatcher.CancelPress();
  }
}

void CApplication::UpdateFocusEntry(CView* view, bool enabled) {
  for (IKeyListener* listener : keyListeners_) {
    if (listener != nullptr) listener->UpdateEntry(view, enabled);
  }
}

void CApplication::FocusFirst() {
  for (IKeyListener* listener : keyListeners_) {
    if (listener != nullptr) listener->FocusFirst();
  }
}

void CApplication::EnsureFocus() {
  for (IKeyListener* listener : keyListeners_) {
    if (listener != nullptr) listener->EnsureFocus();
  }
}

void CApplication::DropFocusIf(CView* view) {
  for (IKeyListener* listener : keyListeners_) {
    if (listener != nullptr) listener->DropFocusIf(view);
  }
}

void CApplication::ClearFocusChain() {
  for (IKeyListener* listener : keyListeners_) {
    if (listener != nullptr) listener->Clear();
  }
}

bool CApplication::SetFocusView(CView* view) {
  bool result = false;
  for (IKeyListener* listener : keyListeners_) {
    if (listener != nullptr) result = listener->SetFocus(view);
  }
  return result;
}

void CApplication::ResetPointerHover() {
  for (IPointerListener* listener : pointerListeners_) {
    if (listener != nullptr) listener->ForgetHover();
  }
}

}  // namespace foyer
