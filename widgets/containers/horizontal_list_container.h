#pragma once

// Container type 2003: a scrolling row of items. Left and Right move the focus along it, wrapping from end to end
// unless it stops there, and may select each item that they reach.

#include "widgets/containers/list_axis.h"
#include "widgets/core/control.h"

namespace foyer {

class CHorizontalListContainer : public CControl {
 public:
  explicit CHorizontalListContainer(CView* parent);

  bool HandleKey(ActionCode action) override;
  void OnContentWidthChanged() override;
  void OnContentHeightChanged() override;
  void HandleEvent(uint32_t event) override;
  void SetProperties(const GuiPropertyList* list) override;
  CView* GetContainerView() override { return axis_.ItemView(); }

  CView* ItemView() const { return axis_.ItemView(); }

  bool selectOnMove = false;
  bool stopAtEnds = false;

 protected:
  ~CHorizontalListContainer() override = default;

 private:
  bool Move(bool forward);

  ListAxis axis_;
};

}  // namespace foyer
