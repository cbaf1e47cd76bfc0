#pragma once

// Control type 1011: the date picker's editor over the hour, minute and second of the bound time.

#include "widgets/controls/date_picker.h"

namespace foyer {

class CTimePicker : public CDatePicker {
 public:
  explicit CTimePicker(CView* parent) : CDatePicker(parent, PickerKind::kTime) {}

 protected:
  ~CTimePicker() override = default;
};

}  // namespace foyer
