#pragma once

// The rows of an option list: static texts that report their activation, with their row index, through a
// delegate. The selectable item is the kind the widget factory makes, which takes the real keyboard focus.

#include "widgets/controls/delegate.h"
#include "widgets/controls/static_text.h"

namespace foyer {

class CListItem : public CStaticText {
 public:
  CListItem(CView* parent, int32_t width);

  void OnClick(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  // The list drives the highlight: the row is marked without taking the keyboard focus.
  void SetFocus() override;
  void KillFocus() override;
  void OnActivate() override;
  void SetProperties(const GuiPropertyList* list) override;
  CView* GetContainerView() override { return nullptr; }

  // Keeps a reference to the delegate.
  CDelegate* SetSelectCallback(CDelegate* delegate, int32_t index);
  int32_t Index() const { return index_; }

 protected:
  ~CListItem() override;

 private:
  CDelegate* delegate_ = nullptr;
  int32_t index_ = 0;
};

class CSelectableListItem : public CListItem {
 public:
  // Reports its own activation as event 9.
  explicit CSelectableListItem(CView* parent);

  bool HandleKey(ActionCode action) override;
  void SetFocus() override;

 protected:
  ~CSelectableListItem() override = default;
};

}  // namespace foyer
