#include "widgets/core/listener.h"

#include <algorithm>
#include <utility>

#include "widgets/core/view.h"

namespace foyer {

CListenerNode::CListenerNode() { CDeferredUpdates::Instance().Link(this); }

CListenerNode::~CListenerNode() { CDeferredUpdates::Instance().Unlink(this); }

void CListenerNode::Release() {
  if (--referenceCount_ == 0) DeleteGuiObject(this);
}

void CListenerNode::Signal() {
  pending_ = true;
  CDeferredUpdates::Instance().dirty_ = true;
}

CDeferredUpdates& CDeferredUpdates::Instance() {
  static CDeferredUpdates* instance = new CDeferredUpdates();
  return *instance;
}

void CDeferredUpdates::Link(CListenerNode* node) {
  node->next_ = head_;
  node->previous_ = nullptr;
  if (head_ != nullptr) head_->previous_ = node;
  head_ = node;
}

void CDeferredUpdates::Unlink(CListenerNode* node) {
  if (walkNext_ == node) walkNext_ = node->next_;
  if (node->previous_ != nullptr) node->previous_->next_ = node->next_;
  if (node->next_ != nullptr) node->next_->previous_ = node->previous_;
  if (head_ == node) head_ = node->next_;
  node->next_ = node->previous_ = nullptr;
}

void CDeferredUpdates::Run() {
  // The work of a node may free any node, the next one included: Unlink keeps walkNext_ valid. Objects freed by the
  // work wait until this walk is over.
  const DispatchScope scope;
  const CListenerNode* const outerNext = walkNext_;
  while (dirty_) {
    dirty_ = false;
    for (CListenerNode* node = head_; node != nullptr; node = walkNext_) {
      walkNext_ = node->next_;
      if (!node->pending_) continue;
      node->pending_ = false;
      node->OnSignal();
    }
  }
  walkNext_ = const_cast<CListenerNode*>(outerNext);
}

void ILayout::Release() {
  if (--referenceCount_ == 0) DeleteGuiObject(this);
}

void CLinearLayout::Layout(CView* view) {
  // Each child that the pass moves asks its parent to lay out again. The pass is placing every child where that
  // would put it, so the nested pass is left out, and a list of n rows costs n moves rather than n squared.
  if (placing_ == view) return;
  CView* const outer = std::exchange(placing_, view);
  int32_t position = start_;
  for (CView* child = view->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->GetVisible() || child->GetFixedPosition()) continue;
    if (vertical_) {
      child->SetY(position);
      position += child->GetHeight() + spacing_;
    } else {
      child->SetX(position);
      position += child->GetWidth() + spacing_;
    }
  }
  placing_ = outer;
}

void CLinearLayout::OnChildAdded(CView* view, CView* child) {
  AddItem(child);
  Layout(view);
}

void CLinearLayout::OnChildRemoved(CView* view, CView* child) {
  // A removed child must not come back when the children are relinked from the items.
  std::erase(items_, child);
  Layout(view);
}

void CLinearLayout::AddItem(CView* item) {
  if (items_.size() == items_.capacity()) items_.reserve(items_.capacity() + kGrowth);
  items_.push_back(item);
}

void CLinearLayout::RelinkChildren(CView* view) {
  CView* previous = nullptr;
  view->SetFirstChild(items_.empty() ? nullptr : items_.front());
  for (size_t i = 0; i < items_.size(); ++i) {
    items_[i]->SetPrevious(previous);
    items_[i]->SetNext(i + 1 < items_.size() ? items_[i + 1] : nullptr);
    previous = items_[i];
  }
  view->SetLastChild(previous);
  Layout(view);
}

}  // namespace foyer
