#pragma once

// Control type 1005 shows a picture and swaps it by state: a normal picture, a hover picture in a view above it, and
// a disabled one. Type 1017 adds a text over the picture, which shows the bound value.

#include "widgets/controls/label.h"
#include "widgets/core/control.h"

namespace foyer {

class CImageBox : public CControl {
 public:
  explicit CImageBox(CView* parent);

  void OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnContentWidthChanged() override;
  void OnContentHeightChanged() override;
  void SetProperties(const GuiPropertyList* list) override;
  void SetState(int32_t newState) override;
  CView* GetContainerView() override { return image_; }

  CView* Image() const { return image_; }
  CView* Hover() const { return hover_; }

 protected:
  // Pictures, not colours: the hover picture lies over the image, and a greyed box may have a picture of its own.
  void ShowLook(ControlLook look) override;
  ~CImageBox() override = default;

 private:
  bool HasHoverImage() const;

  CView* image_ = nullptr;
  CView* hover_ = nullptr;
};

class CImageWithText : public CImageBox {
 public:
  static constexpr int32_t kNoPosition = -1;

  explicit CImageWithText(CView* parent);

  void SetProperties(const GuiPropertyList* list) override;
  void SetValue(std::optional<BoundValue> newValue) override;
  void SetState(int32_t newState) override;

  CLabel* Label() const { return label_; }

  int32_t labelX = kNoPosition, labelY = kNoPosition;

 protected:
  ~CImageWithText() override = default;

 private:
  CLabel* label_ = nullptr;
};

}  // namespace foyer
