#pragma once

// The focus chain: the views that may take the keyboard focus, in the order they were added, each enabled or not,
// and the entry that has the focus. Keys go to the focused view and then up its ancestors until one handles them.

#include <cstdint>
#include <vector>

#include "widgets/core/application.h"

namespace foyer {

class CView;

// The view of the control that gained the focus last.
extern CView* FocusedView;

enum FocusQuery : int32_t {
  kFocusPreviousEnabled = 1,
  kFocusNextEnabled = 2,
  kFocusFirst = 3,
  kFocusLast = 4,
  kFocusLastEnabled = 5,
  kFocusFirstEnabled = 6,
  kFocusCurrent = 7,
};

class CFocusManager : public IKeyListener {
 public:
  CFocusManager() = default;
  CFocusManager(const CFocusManager&) = delete;
  CFocusManager& operator=(const CFocusManager&) = delete;
  ~CFocusManager();

  void OnKey(ActionCode action) override { DispatchKey(action); }
  void UpdateEntry(CView* view, bool enabled) override { AddEntry(view, enabled); }
  void FocusFirst() override;
  void Clear() override;
  bool SetFocus(CView* view) override;
  void Query(int32_t kind, CView** view) override;
  void Reorder(CView* const* views, size_t count) override;
  void InsertAfter(CView* view, CView* const* views, size_t count) override;
  void Remove(CView* view, CView* const* views, size_t count) override;

  void DispatchKey(ActionCode action);
  void AddEntry(CView* view, bool enabled);
  CView* EnsureFocus() override;
  void DropFocusIf(CView* view) override;
  // A dying view leaves the chain without hearing of it.
  void Forget(CView* view);

  CView* CurrentView() const;
  // The views of the chain in order.
  std::vector<CView*> Views() const;
  size_t Count() const { return count_; }
  int32_t listenerIndex = -1;

 private:
  struct Entry {
    bool enabled;
    CView* view;
    Entry* following;
    Entry* preceding;
  };

  Entry* Find(const CView* view) const;
  void Unlink(Entry* entry);

  Entry* last_ = nullptr;
  Entry* first_ = nullptr;
  Entry* current_ = nullptr;
  size_t count_ = 0;
};

}  // namespace foyer
