#pragma once

// The window that shows the input applet's picture: a frame with a title band that the user may drag, and the
// picture inside it. Only the applet host makes one.

#include "widgets/core/control.h"

namespace foyer {

class CAppletWindow : public CControl {
 public:
  static constexpr int32_t kFirstTitleHeight = 15;
  static constexpr int32_t kTitleShare = 5;  // the title band is a fifth of the picture's height
  static constexpr int32_t kPictureInset = 2;

  explicit CAppletWindow(CView* parent);

  void OnPointerDown(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnPointerUp(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnXChanged() override;
  void OnYChanged() override;
  void OnContentWidthChanged() override;
  void OnContentHeightChanged() override;
  CView* GetContainerView() override { return picture_; }

  CView* Picture() const { return picture_; }
  bool IsBeingMoved() const { return dragMove && mover.active; }

  int32_t titleHeight = kFirstTitleHeight;
  bool pressed = false;
  bool overFrame = false;

 protected:
  ~CAppletWindow() override = default;

 private:
  CView* picture_ = nullptr;
};

}  // namespace foyer
