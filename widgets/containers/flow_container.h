#pragma once

// Container type 2004: a group of controls laid out by a flow layout, which grows with them. While any of them has
// the focus or the pointer, the group shows a highlight behind them, and it tells its owner when the focus enters
// and leaves the group.

#include "widgets/containers/flow_layout.h"
#include "widgets/core/control.h"

namespace foyer {

class CFlowContainer : public CControl {
 public:
  explicit CFlowContainer(CView* parent);

  bool HandleKey(ActionCode) override { return false; }
  void OnYChanged() override;
  void OnContentWidthChanged() override;
  void OnHeightChanged() override;
  void HandleEvent(uint32_t event) override;
  void SetProperties(const GuiPropertyList* list) override;
  void SetState(int32_t newState) override;
  CView* GetContainerView() override { return itemView_; }

  CView* ItemView() const { return itemView_; }
  CView* Band() const { return band_; }
  CFlowLayout* Layout() const { return layout_; }
  bool IsFocused() const { return focused_; }

 protected:
  ~CFlowContainer() override = default;

 private:
  void ShowHighlight(bool hover);
  void HideHighlight();
  bool HasImage() const;
  bool MoveFocus(bool forward);

  CView* band_ = nullptr;
  CView* itemView_ = nullptr;
  CFlowLayout* layout_ = nullptr;
  int32_t appliedHeight_ = -1;
  int32_t mode_ = kFlowLeftToRight;
  bool hovered_ = false;
  bool focused_ = false;
  bool listening_ = false;
};

}  // namespace foyer
