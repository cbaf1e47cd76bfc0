#pragma once

// Control type 1021: a button drawn from one image package with a picture per state, and an overlay that marks a
// selected button while it has the focus. A click or Enter reports event 9.

#include "widgets/controls/delegate.h"
#include "widgets/core/control.h"

namespace foyer {

class CImageButton : public CControl {
 public:
  explicit CImageButton(CView* parent);

  void OnClick(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  bool HandleKey(ActionCode action) override;
  void SetFocus() override;
  void KillFocus() override;
  void OnContentWidthChanged() override;
  void OnContentHeightChanged() override;
  void OnActivate() override;
  void SetProperties(const GuiPropertyList* list) override;
  void SetState(int32_t newState) override;
  CView* GetContainerView() override { return base_; }

  CView* Base() const { return base_; }
  CView* Overlay() const { return overlay_; }
  // The owner's mark of the active choice among several buttons.
  bool selected = false;

 protected:
  // Pictures, not colours, and a chosen button has pictures of its own for each look.
  void ShowLook(ControlLook look) override;
  ~CImageButton() override;

 private:
  void ShowBase(uint16_t id);

  CView* base_ = nullptr;
  CView* overlay_ = nullptr;
  CDelegate* delegate_ = nullptr;
  bool hasHoverImage_ = false;
};

}  // namespace foyer
