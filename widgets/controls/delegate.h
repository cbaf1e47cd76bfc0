#pragma once

// How a row or a button routes its activation to a method of the control that made it. The delegate is counted,
// so the control and every row that reports through it may let go of it in any order.

#include <cstdint>

#include "widgets/core/gui_object.h"

namespace foyer {

class CDelegate : public GuiObject {
 public:
  using Target = void (*)(void* control, int32_t argument);

  // Starts with one reference, the creator's.
  CDelegate(void* control, Target target) : control_(control), target_(target) {}

  void Retain() { ++referenceCount_; }
  void Release() {
    if (--referenceCount_ == 0) DeleteGuiObject(this);
  }
  void Invoke(int32_t argument) const { target_(control_, argument); }

  // A delegate whose target is a member of a control class.
  template <typename C, void (C::*Method)(int32_t)>
  static CDelegate* For(C* control) {
    return new CDelegate(control, [](void* target, int32_t argument) { (static_cast<C*>(target)->*Method)(argument); });
  }

 private:
  ~CDelegate() override = default;

  void* control_;
  Target target_;
  int32_t referenceCount_ = 1;
};

}  // namespace foyer
