#include "widgets/core/focus_manager.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "widgets/core/compositor.h"
#include "widgets/core/view.h"

namespace foyer {
namespace {

// What a greyed or hidden control that still has the focus is offered itself: moving away from it.
bool IsNavigation(ActionCode action) {
  switch (action) {
    case ActionCode::kLeft:
    case ActionCode::kRight:
    case ActionCode::kUp:
    case ActionCode::kDown:
    case ActionCode::kPageUp:
    case ActionCode::kPageDown:
    case ActionCode::kTab:
    case ActionCode::kShiftTab:
    case ActionCode::kHome:
    case ActionCode::kEnd: return true;
    default: return false;
  }
}

// Would change a setting.
bool IsEdit(ActionCode action) {
  return action == ActionCode::kEnter || action == ActionCode::kPlus || action == ActionCode::kMinus;
}

}  // namespace

CView* FocusedView = nullptr;

CFocusManager::~CFocusManager() {
  for (Entry* entry = first_; entry != nullptr;) delete std::exchange(entry, entry->following);
}

CFocusManager::Entry* CFocusManager::Find(const CView* view) const {
  if (view == nullptr) return nullptr;
  for (Entry* entry = first_; entry != nullptr; entry = entry->following) {
    if (entry->view == view) return entry;
  }
  return nullptr;
}

CView* CFocusManager::CurrentView() const { return current_ != nullptr ? current_->view : nullptr; }
std::vector<CView*> CFocusManager::Views() const {
  std::vector<CView*> views;
  for (const Entry* entry = first_; entry != nullptr; entry = entry->following) views.push_back(entry->view);
  return views;
}

void CFocusManager::DispatchKey(ActionCode action) {
  const DispatchScope scope;
  if (current_ == nullptr) {
    if (CView* fallback = CCompositor::Instance().DefaultKeyView()) fallback->HandleKey(action);
    return;
  }
  CView* const view = current_->view;
  CView* receiver = view;
  if (!current_->enabled) {
    if (IsEdit(action)) return;
    if (!IsNavigation(action)) receiver = nullptr;
  } else if (view->GetKeysToNextEntry() && current_->following != nullptr) {
    receiver = current_->following->view;
  }
  if (receiver != nullptr && receiver->HandleKey(action)) return;
  for (CView* ancestor = view->GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent()) {
    if (ancestor->HandleKey(action)) return;
  }
}

void CFocusManager::AddEntry(CView* view, bool enabled) {
  if (view == nullptr) return;
  if (Entry* entry = Find(view)) {
    entry->enabled = enabled;
    return;
  }
  auto* entry = new Entry{enabled, view, nullptr, last_};
  if (last_ != nullptr) {
    last_->following = entry;
  } else {
    first_ = entry;
  }
  last_ = entry;
  ++count_;
}

void CFocusManager::FocusFirst() {
  for (Entry* entry = first_; entry != nullptr; entry = entry->following) {
    if (entry->enabled) {
      SetFocus(entry->view);
      return;
    }
  }
}

bool CFocusManager::SetFocus(CView* view) {
  Entry* entry = Find(view);
  if (entry == nullptr || !entry->enabled) return false;
  if (current_ != nullptr) current_->view->KillFocus();
  current_ = entry;
  view->SetFocus();
  return true;
}

CView* CFocusManager::EnsureFocus() {
  if (current_ != nullptr && current_->enabled) return current_->view;
  FocusFirst();
  return CurrentView();
}

void CFocusManager::DropFocusIf(CView* view) {
  if (current_ == nullptr || current_->view != view) return;
  view->KillFocus();
  current_ = nullptr;
}

void CFocusManager::Query(int32_t kind, CView** view) {
  const auto enabledFrom = [](Entry* entry, bool forward) {
    for (; entry != nullptr; entry = forward ? entry->following : entry->preceding) {
      if (entry->enabled) return entry;
    }
    return static_cast<Entry*>(nullptr);
  };
  Entry* answer = nullptr;
  switch (kind) {
    case kFocusPreviousEnabled: answer = current_ ? enabledFrom(current_->preceding, false) : nullptr; break;
    case kFocusNextEnabled: answer = current_ ? enabledFrom(current_->following, true) : nullptr; break;
    case kFocusFirst: answer = first_; break;
    case kFocusLast: answer = last_; break;
    case kFocusLastEnabled: answer = enabledFrom(last_, false); break;
    case kFocusFirstEnabled: answer = enabledFrom(first_, true); break;
    case kFocusCurrent: answer = current_; break;
    default: break;
  }
  if (answer != nullptr && view != nullptr) *view = answer->view;
}

void CFocusManager::InsertAfter(CView* view, CView* const* views, size_t count) {
  Entry* anchor = Find(view);
  if (anchor == nullptr || count == 0) return;
  Entry* const after = anchor->following;
  Entry* previous = anchor;
  for (size_t i = 0; i < count; ++i) {
    auto* entry = new Entry{true, views[i], nullptr, previous};
    previous->following = entry;
    previous = entry;
    ++count_;
  }
  previous->following = after;
  if (after != nullptr) {
    after->preceding = previous;
  } else {
    last_ = previous;
  }
}

void CFocusManager::Unlink(Entry* entry) {
  if (entry->preceding != nullptr) {
    entry->preceding->following = entry->following;
  } else {
    first_ = entry->following;
  }
  if (entry->following != nullptr) {
    entry->following->preceding = entry->preceding;
  } else {
    last_ = entry->preceding;
  }
  if (current_ == entry) current_ = nullptr;
  --count_;
  delete entry;
}

void CFocusManager::Remove(CView* view, CView* const* views, size_t count) {
  if (count == 0 || Find(view) == nullptr || Find(views[count - 1]) == nullptr) return;
  for (size_t i = 0; i < count; ++i) {
    if (Entry* entry = Find(views[i]); entry != nullptr && entry->view != view) Unlink(entry);
  }
}

void CFocusManager::Reorder(CView* const* views, size_t count) {
  std::vector<Entry*> run;
  run.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    Entry* entry = Find(views[i]);
    if (entry == nullptr) return;
    run.push_back(entry);
  }
  if (run.empty()) return;
  const auto inRun = [&run](const Entry* entry) { return std::find(run.begin(), run.end(), entry) != run.end(); };
  // Views that are not one run of the chain, or name an entry twice, would close the chain into a cycle: refuse.
  Entry* start = nullptr;
  for (Entry* entry : run) {
    if (!inRun(entry->preceding)) start = entry;
  }
  size_t length = 0;
  for (Entry* entry = start; entry != nullptr && inRun(entry); entry = entry->following) ++length;
  if (length != run.size()) return;
  // Its ends are the entries whose neighbour lies outside it.
  Entry* before = nullptr;
  Entry* after = nullptr;
  for (Entry* entry : run) {
    if (!inRun(entry->preceding)) before = entry->preceding;
    if (!inRun(entry->following)) after = entry->following;
  }
  for (size_t i = 0; i < run.size(); ++i) {
    run[i]->preceding = i == 0 ? before : run[i - 1];
    run[i]->following = i + 1 < run.size() ? run[i + 1] : after;
  }
  if (before != nullptr) {
    before->following = run.front();
  } else {
    first_ = run.front();
  }
  if (after != nullptr) {
    after->preceding = run.back();
  } else {
    last_ = run.back();
  }
}

void CFocusManager::Clear() {
  if (!CApplication::Instance().QuitFlag() && current_ != nullptr) current_->view->KillFocus();
  for (Entry* entry = first_; entry != nullptr;) delete std::exchange(entry, entry->following);
  first_ = last_ = current_ = nullptr;
  count_ = 0;
}

void CFocusManager::Forget(CView* view) {
  if (Entry* entry = Find(view)) Unlink(entry);
}

}  // namespace foyer
