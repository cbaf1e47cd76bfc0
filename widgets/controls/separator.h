#pragma once

// Control type 1018: a thin horizontal bar across a page, drawn by a bar shape that the separator owns.

#include "platform/graphics/theme.h"
#include "widgets/core/control.h"

namespace foyer {

class CSeparatorShape : public CWidget {
 public:
  explicit CSeparatorShape(CView* parent);
  void Draw(gfx::Canvas& canvas) override;

  int32_t fillStyle = 1;    // solid
  int32_t orientation = 0;  // horizontal

 protected:
  ~CSeparatorShape() override = default;
};

class CSeparator : public CControl {
 public:
  static constexpr int32_t kBarHeight = 2;
  static constexpr uint32_t kDefaultColor = theme::kControlLight;

  explicit CSeparator(CView* parent);

  void OnXChanged() override;
  void OnYChanged() override;
  void OnContentWidthChanged() override;
  void OnContentHeightChanged() override;
  void SetProperties(const GuiPropertyList* list) override;
  CSeparatorShape* Bar() const { return bar_; }

 protected:
  ~CSeparator() override = default;

 private:
  CSeparatorShape* bar_ = nullptr;
};

// The pointer cursor: a plain widget whose 32 x 32 view shows the toolkit's normal cursor image. Without the image
// it draws an arrow of its own.
class CCursorWidget : public CWidget {
 public:
  static constexpr int32_t kSide = 32;

  void Draw(gfx::Canvas& canvas) override;

 protected:
  ~CCursorWidget() override = default;
};

// Makes the cursor's view under the parent; the widget comes back with its two references.
CCursorWidget* InitCursorWidget(CView* parent);

}  // namespace foyer
