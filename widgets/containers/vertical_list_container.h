#pragma once

// Container type 2002: a scrolling list that stacks its items from the top, moves the focus from item to item on
// the arrow, page, Home and End keys, and scrolls so that the newly focused item can be seen.

#include "widgets/containers/list_axis.h"
#include "widgets/core/control.h"

namespace foyer {

// Shows and marks the last item, keeping the keyboard focus where it is.
inline constexpr auto kActionShowLast = static_cast<ActionCode>(25);

class CVerticalListContainer : public CControl {
 public:
  explicit CVerticalListContainer(CView* parent);

  bool HandleKey(ActionCode action) override;
  void OnContentWidthChanged() override;
  void OnContentHeightChanged() override;
  void HandleEvent(uint32_t event) override;
  void SetProperties(const GuiPropertyList* list) override;
  CView* GetContainerView() override { return axis_.ItemView(); }

  CView* ItemView() const { return axis_.ItemView(); }
  CScrollView* Scroll() const { return axis_.Scroll(); }

 protected:
  ~CVerticalListContainer() override = default;

 private:
  void Focus(CView* target);
  bool PageUp();
  bool PageDown();
  void FocusFirstWithin();
  CView* FirstVisibleChild() const;
  CView* LastVisibleChild() const;
  void ShowEnd(bool focus);

  ListAxis axis_;
};

}  // namespace foyer
