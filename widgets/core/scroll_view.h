#pragma once

// A widget that clips a content view and scrolls it by dragging, with kinetic gliding and a vertical thumb.

#include "platform/graphics/theme.h"
#include "widgets/core/gestures.h"
#include "widgets/core/widget.h"

namespace foyer {

class CListenerNode;

enum ScrollOrientation : int32_t { kScrollVertical = 1, kScrollBoth = 2 };

class CScrollView : public CWidget {
 public:
  static constexpr int32_t kThumbInset = 10;
  static constexpr float kThumbWidth = 3.0f;
  static constexpr uint32_t kThumbColor = theme::kControlLight;

  CScrollView(CView* parent, int32_t orientation);

  void SetContent(CView* content);
  void UpdateScrollRange();
  CView* Content() const { return content_; }
  CKineticScroller& Scroller() { return scroller_; }
  // The thumb's top and length, when there is one.
  bool ThumbGeometry(int32_t& top, int32_t& length) const;

  void Draw(gfx::Canvas& canvas) override;
  void OnPointerDown(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnPointerUp(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void HandleEvent(uint32_t event) override;

 private:
  void UpdateLimits(bool horizontal, bool vertical);

  int32_t orientation_;
  CKineticScroller scroller_;
  CView* content_ = nullptr;
};

}  // namespace foyer
