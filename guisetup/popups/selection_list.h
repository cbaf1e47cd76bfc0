#pragma once

// The selection popup: a titled list of texts to pick one from, with a legend and "Cancel", in a band across the
// screen. It also serves the POST protocol's menu member while the graphical setup runs. A list that a button opens
// drops down from the button instead, in a panel of its own size.

#include <optional>
#include <vector>

#include "platform/base/text.h"
#include "platform/uefi/types.h"
#include "textui/dialogs/post_dialog_types.h"
#include "widgets/core/control.h"

namespace foyer {
class COptionList;
}  // namespace foyer

namespace foyer::gui {

class PopupDialog;

// How a list in a band stands: the selection popup's, or the boot menu's, whose column stands higher in a band of its
// own, "Cancel" at its right.
enum class SelectionLook : uint8_t { kList, kBootMenu };

// An open selection list, which the user answers with a row or with Cancel and Esc.
class SelectionList {
 public:
  SelectionList() = default;
  ~SelectionList();
  SelectionList(const SelectionList&) = delete;
  SelectionList& operator=(const SelectionList&) = delete;

  // With a button, the list drops down from it.
  void BuildSelectionPopup(StringView title, StringView legend, std::vector<String> rows, size_t highlighted = 0,
                           const CView* below = nullptr, SelectionLook look = SelectionLook::kList);
  // The chosen row, or none on cancel.
  std::optional<size_t> Run();
  void Close();

  PopupDialog& Dialog() { return *dialog_; }
  COptionList* List() const { return list_; }
  // The answer so far: unset until the user answered.
  const std::optional<std::optional<size_t>>& Answer() const { return answer_; }

 private:
  static int64_t OnList(void* item, const ControlEvent& event, const void* value);
  COptionList* BuildBand(StringView title, StringView legend, SelectionLook look);
  COptionList* BuildDropDown(StringView title, StringView legend);
  // Puts the drop-down's panel just below a button, inside the screen.
  void PlaceBelow(const CView* button);
  // Cancel and Esc: an answer of no row.
  bool OnSelectionPopupCancel();

  PopupDialog* dialog_ = nullptr;
  COptionList* list_ = nullptr;
  std::vector<String> rows_;
  int32_t dropDownHeight_ = 0;
  std::optional<std::optional<size_t>> answer_;
};

// Runs one list to its answer.
std::optional<size_t> RunSelectionPopup(StringView title, StringView legend, std::vector<String> rows,
                                        size_t highlighted = 0, const CView* below = nullptr,
                                        SelectionLook look = SelectionLook::kList);

}  // namespace foyer::gui
