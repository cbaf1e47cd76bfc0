#include "widgets/containers/tree_node_container.h"

#include <algorithm>

#include "platform/graphics/canvas.h"
#include "platform/graphics/theme.h"
#include "widgets/containers/class_identity.h"
#include "widgets/containers/vertical_list_container.h"
#include "widgets/controls/control_support.h"
#include "widgets/controls/label.h"
#include "widgets/core/application.h"
#include "widgets/core/focus_manager.h"
#include "widgets/media/image_cache.h"

namespace foyer {
namespace {

constexpr int32_t kIconCentre = 11, kHoverIconInset = 5;
constexpr int32_t kHotLeft = 15, kHotRight = 5, kHotTop = 7, kHotBottom = 21;
// The band behind a node's title row: the focus band while focused, hovered or not, the fill while only hovered; a
// disabled node shows none.
const StateColors kRowBand{
    .focused = theme::kControlFocusBand, .hovered = theme::kControlFill, .hoveredFocused = theme::kControlFocusBand};

CTreeNodeContainer* NodeOf(const CView* view) {
  if (view == nullptr || view->GetOwner() == nullptr || !view->GetOwner()->IsKindOf(kTreeNodeContainerClass)) {
    return nullptr;
  }
  return static_cast<CTreeNodeContainer*>(view->GetOwner());
}

// A node that Up and Down may land on.
CTreeNodeContainer* Walkable(const CView* view) {
  CTreeNodeContainer* node = NodeOf(view);
  return node != nullptr && view->GetHeight() != 0 && !node->Disabled() ? node : nullptr;
}

CView* LastInside(CTreeNodeContainer* node) {
  for (CView* child = node->ItemView()->GetLastChild(); child != nullptr; child = child->GetPrevious()) {
    CTreeNodeContainer* inner = Walkable(child);
    if (inner == nullptr) continue;
    if (inner->Expanded() && inner->Collapsible()) {
      if (CView* deeper = LastInside(inner)) return deeper;
    }
    return child;
  }
  return nullptr;
}

template <typename Owner>
Owner* FindAncestor(const CControl& control, const char16_t* kind) {
  for (CView* up = control.GetView()->GetParent(); up != nullptr; up = up->GetParent()) {
    if (up->GetOwner() != nullptr && up->GetOwner()->IsKindOf(kind)) return static_cast<Owner*>(up->GetOwner());
  }
  return nullptr;
}

}  // namespace

CVerticalListContainer* FindAncestorVerticalList(const CControl& control) {
  return FindAncestor<CVerticalListContainer>(control, kVerticalListContainerClass);
}

CTreeNodeContainer* FindAncestorTreeNode(const CControl& control) {
  return FindAncestor<CTreeNodeContainer>(control, kTreeNodeContainerClass);
}

void CTreeLayout::OnChildAdded(CView* view, CView* child) {
  AddItem(child);
  PlaceChildren(view);
}

void CTreeLayout::OnChildRemoved(CView* view, CView* child) {
  items_.Remove(child);
  PlaceChildren(view);
}

void CTreeLayout::RelinkChildren(CView* view) {
  if (view == nullptr) return;
  items_.Relink(view);
  PlaceChildren(view);
}

void CTreeLayout::PlaceChildren(CView* view) {
  if (view == nullptr) return;
  int32_t y = top_;
  int32_t top = INT32_MAX, bottom = INT32_MIN;
  for (CView* child = view->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->GetVisible() || child->GetFixedPosition()) continue;
    // Past the expand mark: the title beside it, the child nodes below it with marks of their own.
    child->SetX(left_ + kIndent);
    child->SetY(y);
    y += child->GetHeight() + spacing_;
    top = std::min(top, child->GetY());
    bottom = std::max(bottom, child->GetY() + child->GetHeight());
  }
  contentHeight_ = top >= bottom ? 0 : bottom - top + 2 * top_;
}

int32_t CTreeNodeContainer::RowHeight() { return ScaledY(static_cast<float>(kRowHeight)); }

CTreeNodeContainer::CTreeNodeContainer(CView* parent) : CControl(parent) {
  SetClassInfo(kTreeNodeContainerClass);
  contentView->SetClipChildren(true);
  itemView_ = new CView(contentView);
  layout_ = new CTreeLayout();
  itemView_->SetLayout(layout_);
  layout_->Release();
  title_ = Adopt(new CLabel(itemView_));
  title_->textSize = ScaledY(theme::kControlValue);
  title_->horizontalAlign = kLabelStart;
  title_->verticalAlign = kLabelCenter;
  title_->GetView()->SetColor(theme::kControlLight);
  title_->GetView()->SetHeight(RowHeight());
  title_->GetView()->SetAutoWidth(true);
}

void CTreeNodeContainer::SetProperties(const GuiPropertyList* list) {
  CControl::SetProperties(list);
  CView* titleView = title_->GetView();
  ForEachProperty(list, [&](const GuiPropertyEntry& entry) {
    switch (entry.id) {
      case kPropTextAlign: titleView->SetHAlign(static_cast<int32_t>(entry.Number())); break;
      case kPropVerticalAlign: titleView->SetVAlign(static_cast<int32_t>(entry.Number())); break;
      case kPropAutoSize: titleView->SetAutoSize(entry.Flag()); break;
      case kPropTextX: titleView->SetX(static_cast<int32_t>(entry.Number())); break;
      case kPropCollapsible: collapsible_ = entry.Flag(); break;
      case kPropExpandedIcon: expandedIcon_ = entry.ImageId(); break;
      case kPropCollapsedIcon: collapsedIcon_ = entry.ImageId(); break;
      case kPropHoverIcon: hoverIcon_ = entry.ImageId(); break;
      case kPropHotHoverIcon: hotHoverIcon_ = entry.ImageId(); break;
      default: break;
    }
  });
  layout_->SetLeftMargin(ScaledX(static_cast<float>(layoutWords.leftMargin)));
  layout_->SetTopMargin(ScaledY(static_cast<float>(layoutWords.topMargin)));
  layout_->SetRightMargin(ScaledX(static_cast<float>(layoutWords.columnGap)));
  layout_->SetSpacing(ScaledY(static_cast<float>(layoutWords.rowGap)));
  if (const auto font = FontOf(*this)) title_->SetFont(&*font);
  if (textSize != 0) {
    title_->textSize = static_cast<int32_t>(textSize);
    titleView->SetHeight(RowHeight());
  }
  layout_->PlaceChildren(itemView_);
  FollowItemsHeight(*this, itemView_, listening_);
}

void CTreeNodeContainer::SetValue(std::optional<BoundValue> newValue) {
  CControl::SetValue(std::move(newValue));
  if (!value) return;
  if (auto text = FormatBoundValue(*value, valueType, 0)) {
    valueText_ = std::move(*text);
    title_->SetText(valueText_);
  }
}

void CTreeNodeContainer::SetState(int32_t newState) {
  CControl::SetState(newState);
  if (newState == kStateNormal && FindAncestorTreeNode(*this) == nullptr) {
    disabledMark_ = false;
    view_->SetVisible(true);
    view_->SetInteractive(true);
    view_->SetFixedPosition(false);
  } else {
    disabledMark_ = newState != kStateNormal;
    view_->SetVisible(false);
    view_->SetInteractive(false);
    view_->SetFixedPosition(true);
  }
  expanded_ = false;
}

void CTreeNodeContainer::OnWidthChanged() {
  const CView* parent = view_->GetParent();
  contentView->SetWidth((parent != nullptr ? parent->GetWidth() : view_->GetWidth()) - kIndent);
  itemView_->SetWidth(contentView->GetWidth());
}

void CTreeNodeContainer::OnHeightChanged() {
  if (itemView_->GetAutoHeight()) {
    const int32_t h = layout_->ContentHeight();
    if (h == appliedHeight_) return;
    contentView->SetHeight(std::max(h, 0));
    itemView_->SetHeight(std::max(h, 0));
    appliedHeight_ = h;
    // The node's own view grows with its shown children, so the list below it moves on.
    if (view_->GetAutoHeight()) view_->SetHeight(std::max(h, 0) + 2 * contentPaddingY);
  } else {
    contentView->SetHeight(view_->GetHeight() - 2 * contentPaddingY);
    itemView_->SetHeight(contentView->GetHeight());
  }
}

bool CTreeNodeContainer::HasChildren() const {
  return itemView_->GetFirstChild() != nullptr && itemView_->GetFirstChild()->GetNext() != nullptr;
}

void CTreeNodeContainer::Collapse() {
  if (title_ == nullptr) return;
  for (CView* child = title_->GetView()->GetNext(); child != nullptr; child = child->GetNext()) {
    CTreeNodeContainer* node = NodeOf(child);
    if (node != nullptr && node->disabledMark_) continue;
    child->SetInteractive(false);
    child->SetFixedPosition(true);
    child->SetVisible(false);
  }
  expanded_ = false;
  layout_->PlaceChildren(itemView_);
  OnHeightChanged();
  view_->RequestRender();
}

void CTreeNodeContainer::Expand() {
  if (title_ == nullptr) return;
  for (CView* child = title_->GetView()->GetNext(); child != nullptr; child = child->GetNext()) {
    CTreeNodeContainer* node = NodeOf(child);
    if (node != nullptr && node->disabledMark_) continue;
    child->SetInteractive(true);
    child->SetFixedPosition(false);
    child->SetVisible(true);
  }
  expanded_ = true;
  layout_->PlaceChildren(itemView_);
  OnHeightChanged();
  view_->RequestRender();
}

void CTreeNodeContainer::ShowIcon(gfx::Canvas& canvas, uint16_t id, int32_t left) {
  if (id == 0) return;
  gfx::Bitmap* icon = CImageCache::Instance().LoadById(stateImages[0].package, id);
  if (icon == nullptr) return;
  const int32_t x = left >= 0 ? left : contentView->GetWidth() - icon->Width() - kHoverIconInset;
  const int32_t top = ScaledY(static_cast<float>(kIconCentre)) - icon->Height() / 2;  // whole pixels
  canvas.DrawBitmap(*icon, static_cast<float>(contentView->GetX() + x), static_cast<float>(contentView->GetY() + top));
}

void CTreeNodeContainer::Draw(gfx::Canvas& canvas) {
  CControl::Draw(canvas);
  const uint32_t band = kRowBand.For(CurrentLook());
  if (band != 0) {
    gfx::Paint paint;
    paint.color = band;
    canvas.DrawRect(gfx::Rect::OfSize(static_cast<float>(contentView->GetX()), static_cast<float>(contentView->GetY()),
                                      static_cast<float>(contentView->GetWidth()), static_cast<float>(RowHeight())),
                    paint);
  }
  if (hovered != 0 && hoverIcon_ != 0 && hotHoverIcon_ != 0) ShowIcon(canvas, hot_ ? hotHoverIcon_ : hoverIcon_, -1);
  if (collapsible_) ShowIcon(canvas, expanded_ ? expandedIcon_ : collapsedIcon_, 0);
}

void CTreeNodeContainer::Activate() {
  if (view_->GetFocusable()) Report(kEventActivated, &kValueZero);
}

void CTreeNodeContainer::OnClick(int32_t x, int32_t y, uint32_t, CView*) {
  x -= contentView->GetX();
  y -= contentView->GetY();
  const int32_t w = contentView->GetWidth();
  if (x > kIndent) {
    const int32_t row = RowHeight();
    if (w - row < x && x <= w && 1 <= y && y <= row) Activate();
  } else if (collapsible_) {
    expanded_ ? Collapse() : Expand();
  }
}

void CTreeNodeContainer::OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (state == kStateDisabled || state == kStateHidden) return;
  const int32_t lx = x - contentView->GetX(), ly = y - contentView->GetY(), w = contentView->GetWidth();
  const bool inZone = w - kHotLeft < lx && lx <= w - kHotRight && ScaledY(static_cast<float>(kHotTop)) <= ly &&
                      ly <= ScaledY(static_cast<float>(kHotBottom));
  if (inZone != hot_) {
    hot_ = inZone;
    CControl::OnPointerEnter(x, y, buttons, hit);
    view_->RequestRender();
  } else if (hovered == 0) {
    CControl::OnPointerEnter(x, y, buttons, hit);
    view_->RequestRender();
  }
}

void CTreeNodeContainer::OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (state == kStateDisabled || state == kStateHidden) return;
  hot_ = false;
  CControl::OnPointerLeave(x, y, buttons, hit);
  view_->RequestRender();
}

void CTreeNodeContainer::SetFocus() {
  CControl::SetFocus();
  if (CVerticalListContainer* list = FindAncestorVerticalList(*this)) {
    CView* items = list->ItemView();
    const CView* port = list->ContentView();
    const int32_t portBottom = port->ScreenY() + port->GetHeight();
    const int32_t top = view_->ScreenY() + contentView->GetY();
    // The title row is always wholly shown: no margin, no animation.
    const int32_t row = RowHeight();
    if (portBottom < top + row) {
      items->SetY(items->GetY() + portBottom - row - top);
    } else if (top < port->ScreenY()) {
      items->SetY(items->GetY() + port->ScreenY() - top);
    }
  }
  view_->RequestRender();
}

void CTreeNodeContainer::KillFocus() {
  CControl::KillFocus();
  view_->RequestRender();
}

CView* CTreeNodeContainer::FindPreviousNode(CView* node) {
  for (CView* sibling = node->GetPrevious(); sibling != nullptr; sibling = sibling->GetPrevious()) {
    CTreeNodeContainer* found = Walkable(sibling);
    if (found == nullptr) continue;
    if (found->Expanded() && found->Collapsible() && found->HasChildren()) {
      CView* last = LastInside(found);
      return last != nullptr ? last : sibling;
    }
    return sibling;
  }
  CTreeNodeContainer* self = NodeOf(node);
  CTreeNodeContainer* up = self != nullptr ? FindAncestorTreeNode(*self) : nullptr;
  return up != nullptr ? up->GetView() : nullptr;
}

CView* CTreeNodeContainer::FindNextNode(CView* node) {
  CTreeNodeContainer* self = NodeOf(node);
  if (self != nullptr && !self->disabledMark_ && self->Expanded() && self->Collapsible() && self->HasChildren()) {
    for (CView* child = self->title_->GetView()->GetNext(); child != nullptr; child = child->GetNext()) {
      if (Walkable(child) != nullptr) return child;
    }
  }
  for (CTreeNodeContainer* at = self; at != nullptr; at = FindAncestorTreeNode(*at)) {
    for (CView* sibling = at->GetView()->GetNext(); sibling != nullptr; sibling = sibling->GetNext()) {
      if (Walkable(sibling) != nullptr) return sibling;
    }
  }
  return nullptr;
}

bool CTreeNodeContainer::Page(bool down) {
  CVerticalListContainer* list = FindAncestorVerticalList(*this);
  if (list == nullptr) return true;
  CView* items = list->ItemView();
  const CView* port = list->ContentView();
  const int32_t start = items->GetY();
  const int32_t distance = down ? std::min(items->GetHeight() + items->GetY() - port->GetHeight(), port->GetHeight())
                                : std::min(-items->GetY(), port->GetHeight());
  if (distance <= 0) return true;
  CView* at = view_;
  while (true) {
    CView* next = down ? FindNextNode(at) : FindPreviousNode(at);
    if (next == nullptr) break;
    CApplication::Instance().SetFocusView(next);
    CDeferredUpdates::Instance().Run();
    at = next;
    if ((down ? start - items->GetY() : items->GetY() - start) >= distance) break;
  }
  return true;
}

bool CTreeNodeContainer::HandleKey(ActionCode action) {
  switch (action) {
    case ActionCode::kLeft:
      if (!collapsible_) return CControl::HandleKey(action);
      Collapse();
      return true;
    case ActionCode::kRight:
      if (!collapsible_) return CControl::HandleKey(action);
      Expand();
      return true;
    case ActionCode::kUp:
      if (CView* previous = FindPreviousNode(view_)) CApplication::Instance().SetFocusView(previous);
      return true;
    case ActionCode::kDown:
      if (CView* next = FindNextNode(view_)) CApplication::Instance().SetFocusView(next);
      return true;
    case ActionCode::kPageUp: return Page(false);
    case ActionCode::kPageDown: return Page(true);
    case ActionCode::kTab: view_->PostEventUp(kNavigateNextField); return true;
    case ActionCode::kEnter: Activate(); return true;
    default: return false;
  }
}

void CTreeNodeContainer::HandleEvent(uint32_t event) {
  switch (event) {
    case kRelayoutRequest: RelayoutParent(view_); return;
    case kNavigateUp: HandleKey(ActionCode::kUp); return;
    case kNavigateDown: HandleKey(ActionCode::kDown); return;
    case kNavigateShowFocused:
    case kNavigateNextField: view_->PostEventUp(event); return;
    case kNavigateCollapse:
    case kNavigateExpand: {
      if (CVerticalListContainer* list = FindAncestorVerticalList(*this)) {
        CView* first = list->ItemView()->GetFirstChild();
        while (first != nullptr && !first->GetVisible()) first = first->GetNext();
        if (first == view_) view_->SetFocus();
      }
      event == kNavigateCollapse ? Collapse() : Expand();
      view_->RequestRender();
      return;
    }
    case kFocusGainedBelow:
      view_->SetFocusLink(FocusedView);
      FocusedView = view_;
      view_->PostEventUp(event);
      return;
    default: return;
  }
}

}  // namespace foyer
