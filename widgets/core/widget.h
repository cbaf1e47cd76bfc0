#pragma once

// A widget is the behaviour of one view: it draws the view's content and answers its input. Every event has a
// default that does nothing or passes the event to the parent view, so it reaches the nearest widget that cares.

#include <cstdint>

#include "textui/objects/actions.h"
#include "widgets/core/gui_object.h"

namespace foyer {

namespace gfx {
class Canvas;
}  // namespace gfx
class CView;

// Identifies a class for IsKindOf: the address of its name.
using ClassInfo = const char16_t*;

class CWidget : public GuiObject {
 public:
  // Created with two references: the creator's, which it drops once the widget is wired up, and the view's.
  CWidget() = default;

  void Retain() { ++referenceCount_; }
  void Release();
  int32_t ReferenceCount() const { return referenceCount_; }

  CView* GetView() const { return view_; }
  // A null view gives back the view's reference.
  virtual void SetViewOrRelease(CView* view);
  virtual void Draw(gfx::Canvas& canvas);
  // True when Draw would put no pixel down: such a widget's view then keeps no surface at all.
  virtual bool DrawsNothing() const { return false; }
  // What a view's OwnerNotify passes on. Nothing in the toolkit sends it or answers it; the slot stays in the
  // interface.
  virtual void OnNotify(int64_t a, int64_t b, int64_t c, int64_t d);
  virtual void OnPointerDown(int32_t x, int32_t y, uint32_t buttons, CView* hit);
  virtual void OnPointerUp(int32_t x, int32_t y, uint32_t buttons, CView* hit);
  virtual void OnClickOutside(int32_t x, int32_t y, uint32_t buttons, CView* hit);
  virtual void OnClick(int32_t x, int32_t y, uint32_t buttons, CView* hit);
  virtual void OnThirdButton(int32_t x, int32_t y, uint32_t buttons, CView* hit);
  virtual void OnPointerDrag(int32_t x, int32_t y, uint32_t buttons, CView* hit);
  virtual void OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit);
  virtual void OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit);
  // True when the key was handled.
  virtual bool HandleKey(ActionCode action);
  virtual void SetFocus();
  virtual void KillFocus();
  virtual void OnXChanged();
  virtual void OnYChanged();
  virtual void OnWidthChanged();
  virtual void OnHeightChanged();
  virtual void OnTimer(uint32_t parameter);
  // Four open questions that a view may put to its owner: the toolkit gives them no meaning, asks none and answers
  // none (the first and third answer 0), so they stay in the interface without a name of what they ask.
  virtual int64_t OwnerQuery1(int64_t argument);
  virtual void OwnerQuery2(int64_t argument);
  virtual int64_t OwnerQuery3(int64_t argument);
  virtual void OwnerQuery4(int64_t argument);
  virtual void HandleEvent(uint32_t event);
  virtual void SyncFocusedFlag();
  // The view has left the tree and dies when the dispatch that let it go returns: stop what would act meanwhile.
  virtual void OnLeftTree() {}
  bool IsKindOf(ClassInfo info) const { return classInfo_ != nullptr && classInfo_ == info; }
  void SetClassInfo(ClassInfo info) { classInfo_ = info; }
  ClassInfo GetClassInfo() const { return classInfo_; }

 protected:
  ~CWidget() override = default;

  CView* view_ = nullptr;

 private:
  ClassInfo classInfo_ = nullptr;
  int32_t referenceCount_ = 2;
};

// Drops the creator's reference of a widget that was just made and wired up.
template <typename W>
W* Adopt(W* widget) {
  widget->Release();
  return widget;
}

}  // namespace foyer
