#pragma once

// Container type 2003: a scrolling row of items. Left and Right move the focus along it, wrapping from end to end
// unless it stops there, and may select each item that they reach.

#include "widgets/core/control.h"

namespace foyer {

class CLinearLayout;
class CScrollView;

class CHorizontalListContainer : public CControl {
 public:
  explicit CHorizontalListContainer(CView* parent);

  bool HandleKey(ActionCode action) override;
  void OnContentWidthChanged() override;
  void OnContentHeightChanged() override;
  void HandleEvent(uint32_t event) override;
  void SetProperties(const GuiPropertyList* list) override;
  CView* GetContainerView() override { return itemView_; }

  CView* ItemView() const { return itemView_; }

  bool selectOnMove = false;
  bool stopAtEnds = false;

 protected:
  ~CHorizontalListContainer() override = default;

 private:
  bool Move(bool forward);
  int32_t Margin() const;

  CScrollView* scroll_ = nullptr;
  CView* itemView_ = nullptr;
  CLinearLayout* layout_ = nullptr;
};

}  // namespace foyer
