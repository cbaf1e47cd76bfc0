#pragma once

// Deferred event handlers and the layouts that containers share. A view event only marks the listener nodes that
// listen for it; the loop runs every marked node once per pass, after input and timers, so no handler ever runs
// inside a setter.

#include <cstdint>
#include <functional>
#include <vector>

#include "widgets/core/gui_object.h"

namespace foyer {

class CView;

class CListenerNode : public GuiObject {
 public:
  // Starts with one reference and joins the deferred-update list.
  CListenerNode();
  ~CListenerNode() override;

  void Retain() { ++referenceCount_; }
  void Release();
  int32_t ReferenceCount() const { return referenceCount_; }
  void Signal();
  bool IsPending() const { return pending_; }
  virtual void OnSignal() {}

 private:
  friend class CDeferredUpdates;

  bool pending_ = false;
  CListenerNode* next_ = nullptr;
  CListenerNode* previous_ = nullptr;
  int32_t referenceCount_ = 1;
};

// A node that runs a function of its owner.
class CFunctionListener : public CListenerNode {
 public:
  explicit CFunctionListener(std::function<void()> work) : work_(std::move(work)) {}
  void OnSignal() override { work_(); }

 private:
  std::function<void()> work_;
};

class CDeferredUpdates {
 public:
  static CDeferredUpdates& Instance();

  // Runs signalled nodes, newest first, until none is pending.
  void Run();
  bool IsDirty() const { return dirty_; }

 private:
  friend class CListenerNode;

  void Link(CListenerNode* node);
  void Unlink(CListenerNode* node);

  CListenerNode* head_ = nullptr;
  bool dirty_ = false;
  // Where the running walk stands; a node that unlinks itself moves it on.
  CListenerNode* walkNext_ = nullptr;
};

// How a container places its children. A view holds one reference to its layout.
class ILayout : public GuiObject {
 public:
  virtual void Layout(CView* view) = 0;
  virtual void OnChildAdded(CView* view, CView* child) = 0;
  virtual void OnChildRemoved(CView* view, CView* child) = 0;
  virtual void AddItem(CView* item) = 0;
  virtual void RelinkChildren(CView* view) = 0;

  void Retain() { ++referenceCount_; }
  void Release();

 private:
  int32_t referenceCount_ = 1;
};

// Stacks the visible children that are not fixed in place along one axis.
class CLinearLayout : public ILayout {
 public:
  static constexpr size_t kGrowth = 200;

  explicit CLinearLayout(bool vertical = true, int32_t start = 0, int32_t spacing = 0)
      : vertical_(vertical), start_(start), spacing_(spacing) {}

  void Layout(CView* view) override;
  void OnChildAdded(CView* view, CView* child) override;
  void OnChildRemoved(CView* view, CView* child) override;
  void AddItem(CView* item) override;
  void RelinkChildren(CView* view) override;

  void SetVertical(bool vertical) { vertical_ = vertical; }
  void SetStart(int32_t start) { start_ = start; }
  void SetSpacing(int32_t spacing) { spacing_ = spacing; }
  std::vector<CView*>& Items() { return items_; }
  size_t Capacity() const { return items_.capacity(); }

 private:
  bool vertical_;
  int32_t start_;
  int32_t spacing_;
  std::vector<CView*> items_;
  CView* placing_ = nullptr;  // the view whose children a pass is placing
};

}  // namespace foyer
