#pragma once

#include "textui/browser/control_overrides.h"
#include "textui/browser/date_time_controls.h"
#include "textui/browser/question_controls.h"

namespace foyer::test {

// The overrides patch method tables that every test of the process shares: whatever way the test ends, they are put
// back when this goes.
class OverriddenControls {
 public:
  OverriddenControls() { InstallControlOverrides(); }
  ~OverriddenControls() {
    DateCtrlClass = date_;
    TimeCtrlClass = time_;
    NumericCtrlClass = numeric_;
  }
  OverriddenControls(const OverriddenControls&) = delete;
  OverriddenControls& operator=(const OverriddenControls&) = delete;

 private:
  ControlMethods date_ = DateCtrlClass, time_ = TimeCtrlClass, numeric_ = NumericCtrlClass;
};

}  // namespace foyer::test
