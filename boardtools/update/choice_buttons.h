#pragma once

// A row of choices in a popup's content, of which one at a time is chosen: the first press of a button chooses it
// and marks it, a press of the chosen one acts on it, and so does the popup's "Next" on whatever is chosen.

#include <cstdint>
#include <functional>
#include <vector>

#include "guisetup/popups/dialog.h"

namespace foyer::tools {

class ChoiceButtons {
 public:
  static constexpr int32_t kNone = -1;
  static constexpr int32_t kHeight = 48;  // on the 1024 x 768 grid
  static constexpr int32_t kMarkHeight = 4;

  // Lays the buttons out side by side across the content, `y` below its top, and puts them first in the keyboard
  // order. Nothing is chosen.
  void Build(gui::PopupDialog& dialog, int32_t y, const std::vector<String>& texts);

  int32_t Chosen() const { return chosen_; }
  void Choose(int32_t index);
  CValueButton* Button(size_t index) const { return index < buttons_.size() ? buttons_[index] : nullptr; }
  // Runs `onAct` on the chosen button; false when none is chosen.
  bool ActOnChosen();

  // A press of a button that was already chosen.
  std::function<void(int32_t)> onAct;

 private:
  struct Slot {
    ChoiceButtons* row;
    int32_t index;
  };
  static int64_t OnButton(void* item, const ControlEvent& event, const void* value);

  std::vector<CValueButton*> buttons_;
  std::vector<CView*> marks_;
  std::vector<Slot> slots_;
  int32_t chosen_ = kNone;
};

}  // namespace foyer::tools
