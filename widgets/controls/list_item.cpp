#include "widgets/controls/list_item.h"

#include "platform/graphics/theme.h"
#include "widgets/core/view.h"

namespace foyer {
namespace {

constexpr int32_t kRowRightInset = 10;

}  // namespace

CListItem::CListItem(CView* parent, int32_t width) : CStaticText(parent) {
  view_->SetX(0);
  view_->SetY(0);
  view_->SetWidth(width);
  view_->SetHeight(0);
  contentView->SetMarginX(0);
  contentView->SetMarginY(0);
  CLabel* label = Label();
  // A row too long for the list goes on to a second line between words, never inside one.
  label->wordBreak = true;
  label->rightInset = kRowRightInset;
  label->GetView()->SetColor(theme::kControlLight);
  view_->SetHasContent(false);
  view_->SetInteractive(true);
  view_->SetFocusable(true);
}

CListItem::~CListItem() {
  if (delegate_ != nullptr) delegate_->Release();
}

void CListItem::OnClick(int32_t, int32_t, uint32_t, CView*) { OnActivate(); }

void CListItem::SetFocus() {
  focused = true;
  UpdateStateColors();
}

void CListItem::KillFocus() {
  CControl::KillFocus();
  UpdateStateColors();
}

void CListItem::OnActivate() {
  if (delegate_ != nullptr) delegate_->Invoke(index_);
}

void CListItem::SetProperties(const GuiPropertyList* list) {
  CStaticText::SetProperties(list);
  CView* labelView = Label()->GetView();
  labelView->SetAutoHeight(true);
  if (CView* parent = view_->GetParent()) labelView->SetWidth(parent->GetWidth());
}

CDelegate* CListItem::SetSelectCallback(CDelegate* delegate, int32_t index) {
  if (delegate != nullptr) delegate->Retain();
  if (delegate_ != nullptr) delegate_->Release();
  delegate_ = delegate;
  index_ = index;
  return delegate;
}

CSelectableListItem::CSelectableListItem(CView* parent)
    : CListItem(parent, parent != nullptr ? parent->GetWidth() : 0) {
  auto* delegate =
      new CDelegate(this, [](void* item, int32_t) { static_cast<CSelectableListItem*>(item)->SendActivatedEvent(); });
  SetSelectCallback(delegate, 0);
  delegate->Release();
}

bool CSelectableListItem::HandleKey(ActionCode action) {
  if (action == ActionCode::kTab) return false;
  if (action != ActionCode::kEnter) return CControl::HandleKey(action);
  OnActivate();
  return true;
}

void CSelectableListItem::SetFocus() {
  focused = true;
  CControl::SetFocus();
  UpdateStateColors();
}

}  // namespace foyer
