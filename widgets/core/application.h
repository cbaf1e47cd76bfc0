#pragma once

// The toolkit's loop. One pass renders and composes what was asked for, advances the animations, reads one key and
// the pointer, fires the due timers and runs the deferred updates. Popups run the loop nested until they close.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/protocols/console.h"
#include "platform/uefi/console.h"
#include "textui/objects/actions.h"

namespace foyer {

class CView;

class IKeyListener {
 public:
  virtual void OnKey(ActionCode action) = 0;
  virtual void UpdateEntry(CView* view, bool enabled) = 0;
  virtual void FocusFirst() = 0;
  virtual void Clear() = 0;
  virtual bool SetFocus(CView* view) = 0;
  virtual void Query(int32_t kind, CView** view) = 0;
  virtual void Reorder(CView* const* views, size_t count) = 0;
  virtual void InsertAfter(CView* view, CView* const* views, size_t count) = 0;
  virtual void Remove(CView* view, CView* const* views, size_t count) = 0;
  // The focused view when it may have the focus; else the first entry that may takes it.
  virtual CView* EnsureFocus() = 0;
  // The view gives up the focus when it has it; nothing else moves.
  virtual void DropFocusIf(CView* view) = 0;

 protected:
  ~IKeyListener() = default;
};

class IPointerListener {
 public:
  virtual void Move(int32_t x, int32_t y) = 0;
  virtual void LeftDown(int32_t x, int32_t y) = 0;
  virtual void LeftUp(int32_t x, int32_t y) = 0;
  virtual void SecondDown(int32_t, int32_t) {}
  virtual void SecondUp(int32_t, int32_t) {}
  virtual void ThirdButton(int32_t, int32_t) {}
  virtual void ForgetHover() {}

 protected:
  ~IPointerListener() = default;
};

class ITimerTarget {
 public:
  virtual void OnTick() = 0;

 protected:
  ~ITimerTarget() = default;
};

class IAppCallback {
 public:
  virtual void OnCallback(uint32_t type, uint32_t parameter) = 0;

 protected:
  ~IAppCallback() = default;
};

enum AppCallbackType : uint32_t { kCallbackRender = 1, kCallbackCompose = 2, kCallbackTick = 3 };

struct PointerReport {
  int32_t x = 0, y = 0;
  bool left = false, second = false, third = false, wheelUp = false, wheelDown = false;
};

// Where pointer reports come from.
class PointerSource {
 public:
  // 0 with a new report, or a negative status when nothing changed or there is no device.
  virtual int64_t Poll(PointerReport& report) = 0;

 protected:
  ~PointerSource() = default;
};

// Reports of the board's pointer device, with positions inside the screen.
class CPointerDeviceSource : public PointerSource {
 public:
  explicit CPointerDeviceSource(struct PointerDeviceProtocol* device, int32_t width, int32_t height);
  int64_t Poll(PointerReport& report) override;

 private:
  struct PointerDeviceProtocol* device_;
  int32_t x_ = -1, y_ = -1;
  uint32_t state_ = 0;
  int32_t width_, height_;
};

// Set around a call of Run that must make exactly one pass.
extern uint8_t SinglePassMode;

class CApplication {
 public:
  static constexpr size_t kKeyListeners = 5;
  static constexpr size_t kPointerListeners = 5;
  static constexpr size_t kTimers = 20;
  static constexpr size_t kCallbacks = 10;
  static constexpr int32_t kNoSlot = -1;

  static CApplication& Instance();

  // Runs passes until the innermost loop's done flag is set. Each nesting has a flag of its own.
  void Run();
  void SetModalDone() { modalDone_ = true; }
  bool QuitFlag() const { return quit_; }
  void SetQuitFlag(bool quit) { quit_ = quit; }

  int PollKeys();
  int PollPointer();
  int RunTimers();
  void DispatchKey();
  void DispatchPointer();
  void FireCallbacks(uint32_t type);
  // Both give the slot, or kNoSlot when the table is full.
  int32_t RegisterCallback(IAppCallback* object, uint32_t type, uint32_t parameter);
  int32_t RegisterTimer(ITimerTarget* object, uint32_t periodMilliseconds);
  int32_t AddKeyListener(IKeyListener* listener);
  int32_t AddPointerListener(IPointerListener* listener);
  // Takes one of the slots that pointer captures may use, or gives kNoSlot.
  int32_t TakeCaptureSlot(IPointerListener* listener);
  void FreePointerSlot(int32_t slot);
  IPointerListener* PointerListener(size_t slot) const { return pointerListeners_[slot]; }
  IKeyListener* KeyListener(size_t slot) const { return keyListeners_[slot]; }

  void CancelPointerCaptures();
  void UpdateFocusEntry(CView* view, bool enabled);
  void FocusFirst();
  // Every key listener keeps the focus it has, and one without any focuses its first entry.
  void EnsureFocus();
  void DropFocusIf(CView* view);
  void ClearFocusChain();
  bool SetFocusView(CView* view);
  void ResetPointerHover();

  void SetPointerSource(PointerSource* source) { pointerSource_ = source; }
  // Finds the console's key protocols; the first use does it on its own.
  void AttachConsoleInput();
  const KeyRecord& LastKey() const { return keyRecord_; }
  // When the last key was read, in microseconds since the processor's reset; 0 before the first.
  uint64_t LastKeyTime() const { return keyTime_; }
  // When the last compose pass ended, in the same clock; 0 before the first.
  uint64_t LastComposeTime() const { return composeTime_; }
  // Whether a render or a compose pass is still to come: false once everything asked for is on the screen.
  bool FramePending() const { return renderPending_ || composePending_; }
  bool HasKeyCodeInput() const { return keyCodeInput_ != nullptr; }
  int32_t PointerX() const { return pointerX_; }
  int32_t PointerY() const { return pointerY_; }

  // Runs at the end of every pass, for the program that owns the loop; null for none.
  void SetPassHook(void (*hook)()) { passHook_ = hook; }

  // Renders and composes what was asked for, and nothing else: no input is read and no timer fires. For code that
  // draws from a timer's notify function while a pass may be under way below it. True when it drew.
  bool DrawPass();

  void RequestRenderPass() { renderPending_ = true; }
  void RequestComposePass() { composePending_ = true; }
  void RequestTick() { tickPending_ = true; }

 private:
  struct Timer {
    ITimerTarget* object;
    uint32_t period;
    uint64_t last;
  };
  struct Callback {
    IAppCallback* object;
    uint32_t type;
    uint32_t parameter;
  };

  CApplication() = default;
  void RunOnePass();

  bool quit_ = false;
  bool modalDone_ = false;
  SimpleTextInputExProtocol* keyInputEx_ = nullptr;
  KeyCodeInputProtocol* keyCodeInput_ = nullptr;
  bool inputAttached_ = false;
  KeyRecord keyRecord_{};
  // A different key that came in behind the one read, kept for the next pass.
  std::optional<KeyRecord> nextKey_;
  uint64_t keyTime_ = 0, composeTime_ = 0;
  bool renderPending_ = false, composePending_ = false, tickPending_ = false;
  int32_t pointerX_ = 0, pointerY_ = 0;
  bool leftDown_ = false, thirdDown_ = false, secondDown_ = false;
  std::array<IKeyListener*, kKeyListeners> keyListeners_{};
  std::array<IPointerListener*, kPointerListeners> pointerListeners_{};
  std::array<Timer, kTimers> timers_{};
  std::array<Callback, kCallbacks> callbacks_{};
  PointerReport pointerReport_{};
  PointerSource* pointerSource_ = nullptr;
  void (*passHook_)() = nullptr;
};

}  // namespace foyer
