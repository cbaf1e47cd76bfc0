#pragma once

// Turns pointer reports into hover, press, release, click and drag events on the views under the pointer.

#include <cstdint>
#include <vector>

#include "widgets/core/application.h"

namespace foyer {

class CFocusManager;
class CView;

class CPointerDispatcher : public IPointerListener {
 public:
  // A press and its release further apart than this on either axis are no click.
  static constexpr int32_t kClickSlop = 20;

  static CPointerDispatcher& Instance();
  static CPointerDispatcher* ExistingInstance();

  void Move(int32_t x, int32_t y) override { OnMove(x, y); }
  void LeftDown(int32_t x, int32_t y) override { OnLeftDown(x, y); }
  void LeftUp(int32_t x, int32_t y) override { OnLeftUp(x, y); }
  void SecondDown(int32_t x, int32_t y) override;
  void SecondUp(int32_t x, int32_t y) override;
  void ThirdButton(int32_t x, int32_t y) override;
  // The view under the pointer is told that the pointer left it, so that it shows no hover mark afterwards.
  void ForgetHover() override;

  void OnMove(int32_t x, int32_t y);
  void OnLeftDown(int32_t x, int32_t y);
  void OnLeftUp(int32_t x, int32_t y);

  // The subtree that is hit-tested; the earlier root is kept for PopHitRoot.
  void PushHitRoot(CView* root);
  void PopHitRoot();
  void ClearHitRoots();
  CView* HitRoot() const { return hitRoot_; }
  CView* PressedView() const { return pressedView_; }
  CView* HoveredView() const { return hoveredView_; }
  CFocusManager& FocusManager() { return *focusManager_; }

  // Where the last press was; a cancelled press has none and never clicks.
  bool HasPress() const { return hasPress_; }
  int32_t PressX() const { return pressX_; }
  int32_t PressY() const { return pressY_; }
  void SetPress(int32_t x, int32_t y);
  void CancelPress() { hasPress_ = false; }

  void Forget(CView* view);

 private:
  CPointerDispatcher();
  CView* HitAt(int32_t x, int32_t y) const;

  std::vector<CView*> rootStack_;
  CView* hitRoot_ = nullptr;
  CView* pressedView_ = nullptr;
  int32_t listenerIndex_ = -1;
  CView* hoveredView_ = nullptr;
  bool hasPress_ = false;
  int32_t pressX_ = 0, pressY_ = 0;
  CFocusManager* focusManager_ = nullptr;
};

}  // namespace foyer
