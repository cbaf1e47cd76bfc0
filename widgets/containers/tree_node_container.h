#pragma once

// Container type 2008: one node of an expandable tree inside a vertical list. A 23-pixel title row, and below it the
// child nodes, indented. A collapsible node opens and closes by its left icon or Right and Left; Up and Down walk
// the visible nodes of the whole tree; the icon at the right of the row, shown on hover, reports the node.

#include <cstdint>
#include <vector>

#include "widgets/containers/flow_layout.h"
#include "widgets/core/control.h"
#include "widgets/core/listener.h"

namespace foyer {

class CLabel;

// Stacks the visible children below each other, indented past the expand icon, and measures their height.
class CTreeLayout : public ILayout {
 public:
  static constexpr int32_t kIndent = 20;

  void Layout(CView* view) override { PlaceChildren(view); }
  void OnChildAdded(CView* view, CView* child) override;
  void OnChildRemoved(CView* view, CView* child) override;
  void AddItem(CView* item) override { items_.Add(item); }
  void RelinkChildren(CView* view) override;

  void PlaceChildren(CView* view);
  void SetLeftMargin(int32_t margin) { left_ = margin; }
  void SetTopMargin(int32_t margin) { top_ = margin; }
  void SetRightMargin(int32_t margin) { right_ = margin; }
  void SetSpacing(int32_t spacing) { spacing_ = spacing; }
  int32_t ContentHeight() const { return contentHeight_; }
  const std::vector<CView*>& Items() const { return items_.All(); }

 protected:
  ~CTreeLayout() override = default;

 private:
  int32_t left_ = 0, top_ = 0, right_ = 0, spacing_ = 0;
  int32_t contentHeight_ = -1;
  LayoutItems items_;
};

class CTreeNodeContainer : public CControl {
 public:
  // A title row's height in the 1024 x 768 layout; RowHeight() is what it takes on the screen in use.
  static constexpr int32_t kRowHeight = 23;
  static constexpr int32_t kIndent = CTreeLayout::kIndent;

  explicit CTreeNodeContainer(CView* parent);

  static int32_t RowHeight();

  void Draw(gfx::Canvas& canvas) override;
  bool DrawsNothing() const override { return false; }
  void OnClick(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  bool HandleKey(ActionCode action) override;
  void SetFocus() override;
  void KillFocus() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void HandleEvent(uint32_t event) override;
  void SetProperties(const GuiPropertyList* list) override;
  void SetValue(std::optional<BoundValue> newValue) override;
  void SetState(int32_t newState) override;
  CView* GetContainerView() override { return itemView_; }

  void Collapse();
  void Expand();
  bool Expanded() const { return expanded_; }
  bool Collapsible() const { return collapsible_; }
  bool Disabled() const { return disabledMark_; }
  bool Hot() const { return hot_; }
  CLabel* Title() const { return title_; }
  CView* ItemView() const { return itemView_; }
  CTreeLayout* Layout() const { return layout_; }
  // The nodes above and below in display order, or null.
  static CView* FindPreviousNode(CView* node);
  static CView* FindNextNode(CView* node);

 protected:
  ~CTreeNodeContainer() override = default;

 private:
  bool HasChildren() const;
  void Activate();
  bool Page(bool down);
  void ShowIcon(gfx::Canvas& canvas, uint16_t id, int32_t left);

  CView* itemView_ = nullptr;
  CTreeLayout* layout_ = nullptr;
  int32_t appliedHeight_ = -1;
  String valueText_;
  CLabel* title_ = nullptr;
  bool collapsible_ = false;
  bool expanded_ = false;
  uint16_t collapsedIcon_ = 0, expandedIcon_ = 0, hoverIcon_ = 0, hotHoverIcon_ = 0;
  bool disabledMark_ = false;
  bool hot_ = false;
  bool listening_ = false;
};

// The owner of the nearest ancestor of a control's view that is a vertical list or a tree node, or null.
class CVerticalListContainer;
CVerticalListContainer* FindAncestorVerticalList(const CControl& control);
CTreeNodeContainer* FindAncestorTreeNode(const CControl& control);

}  // namespace foyer
