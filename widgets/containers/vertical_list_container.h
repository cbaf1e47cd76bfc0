#pragma once

// Container type 2002: a scrolling list that stacks its items from the top, moves the focus from item to item on
// the arrow, page, Home and End keys, and scrolls so that the newly focused item can be seen.

#include "widgets/core/control.h"

namespace foyer {

class CLinearLayout;
class CScrollView;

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
  CView* GetContainerView() override { return itemView_; }

  CView* ItemView() const { return itemView_; }
  CScrollView* Scroll() const { return scroll_; }

 protected:
  ~CVerticalListContainer() override = default;

 private:
  int32_t Margin() const;
  void Focus(CView* target);
  bool PageUp();
  bool PageDown();
  void FocusFirstWithin();
  CView* FirstVisibleChild() const;
  CView* LastVisibleChild() const;
  void ShowEnd(bool focus);

  CScrollView* scroll_ = nullptr;
  CView* itemView_ = nullptr;
  CLinearLayout* layout_ = nullptr;
};

}  // namespace foyer
