#pragma once

// The frame of every popup of the graphical setup: the page dimmed behind it, a panel in the middle of the screen
// (or a band across the whole screen) with a title, a message, room for content, and a row of buttons. The popup
// keeps the keyboard and the pointer to itself while it is open; a button or Esc gives its answer.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/base/text.h"
#include "widgets/containers/popup_container.h"
#include "widgets/controls/edit_box.h"
#include "widgets/controls/label.h"
#include "widgets/controls/option_list.h"
#include "widgets/controls/value_button.h"

namespace foyer::gui {

// Where the parts of a band popup stand, on the 1024 x 768 grid; they are scaled to the screen. The band runs across
// the whole screen. What stands from `lowerTop` down (the buttons, and any content the popup adds there) moves down
// with a title or a message that needs more lines than the grid leaves them, and the band grows with it.
struct BandLayout {
  struct Box {
    int32_t x = 0, y = 0, width = 0, height = 0;
  };
  int32_t top = 0;
  int32_t height = 0;
  Box title;
  float titleSize = 0;
  Box message;
  float messageSize = 0;
  // Where the lower part starts on the grid.
  int32_t lowerTop = 0;
  // The lower part follows the message at once, nearer or further than the grid puts it, as in a column that
  // stacks its parts.
  bool stacked = false;
  // Kept at least between the text above and the lower part, on the grid.
  int32_t lowerGap = 16;
  // One per button, in the order of the buttons.
  std::vector<Box> buttons;
};

// The confirm dialog's band, which the message boxes share: "Ok" and "Cancel", or "Ok" alone in the middle.
const BandLayout& ConfirmBand(size_t buttons);

class PopupDialog {
 public:
  static constexpr int32_t kEscape = -1;
  static constexpr int32_t kPanelWidth = 560;
  static constexpr int32_t kPadding = 24;
  static constexpr int32_t kButtonHeight = 36;
  static constexpr int32_t kButtonMinimumWidth = 120;
  static constexpr int32_t kGap = 16;

  PopupDialog() = default;
  PopupDialog(const PopupDialog&) = delete;
  PopupDialog& operator=(const PopupDialog&) = delete;
  ~PopupDialog();

  // Builds the popup over the page layer with `contentHeight` pixels of room under the message, and focuses the
  // button `focus`. An open popup is closed first.
  void Open(StringView title, StringView message, const std::vector<String>& buttons, size_t focus = 0,
            int32_t contentHeight = 0, int32_t panelWidth = kPanelWidth);
  // As Open, for a tool that is a page of its own: the panel covers the whole screen, with the content under the
  // message and the buttons at its foot.
  void OpenFullScreen(StringView title, StringView message, const std::vector<String>& buttons, size_t focus = 0);
  // As Open, laid out as the band of `layout`. With `contentHeight`, the content stands right under the message and
  // the lower part moves down as far as it needs.
  void OpenBand(const BandLayout& layout, StringView title, StringView message, const std::vector<String>& buttons,
                size_t focus = 0, int32_t contentHeight = 0);
  void Close();
  bool IsOpen() const { return root_ != nullptr; }

  // Runs the nested loop until an answer comes: a button's index, or kEscape.
  int32_t RunModal();

  // Decides what an answer does: true closes the loop (the default). Set before the answer comes.
  std::function<bool(int32_t)> onAnswer;
  // A key that no control of the popup used; true when the handler took it.
  std::function<bool(ActionCode)> onKey;

  const std::optional<int32_t>& Answer() const { return answer_; }
  void ClearAnswer() { answer_.reset(); }
  // Gives an answer as a button would.
  void Answer(int32_t answer);

  CPopupContainer* Root() const { return root_; }
  CView* Panel() const { return panel_; }
  // A band popup's y on the grid of a part of its lower part, in the panel's coordinates.
  int32_t LowerY(int32_t y) const;
  // A band popup's x on the grid, in the panel's coordinates.
  static int32_t BandX(int32_t x);
  // Where content goes: the panel's coordinates of the room under the message.
  int32_t ContentX() const { return padding_; }
  int32_t ContentY() const { return contentY_; }
  int32_t ContentWidth() const { return contentWidth_; }
  CLabel* Title() const { return title_; }
  CLabel* Message() const { return message_; }
  CValueButton* Button(size_t index) const { return index < buttons_.size() ? buttons_[index] : nullptr; }
  size_t ButtonCount() const { return buttons_.size(); }

  // Whether any popup is open; the innermost one has the keyboard and the pointer.
  static bool AnyOpen() { return !openDialogs_.empty(); }
  static PopupDialog* Innermost() { return openDialogs_.empty() ? nullptr : openDialogs_.back(); }
  // The view that had the focus when the first of the open popups opened; it may be gone since.
  static CView* FocusBeforePopups() { return focusBeforePopups_; }

  // Puts a control made for the content into the popup's keyboard order, before the buttons.
  void AddFocusable(CControl* control);
  // A text of the content, placed on the 1024 x 768 grid from the content's corner and as tall as its lines; its
  // size is on that grid too.
  CLabel* AddText(int32_t x, int32_t y, int32_t width, float size, gfx::Color colour, StringView text = {});
  // Styles a text field made for the content: a dark box whose frame lights up with the focus. Before its size is
  // set.
  static void StyleField(CEditBox* field, float textSize);
  // Styles a list made for the content: rows on the ground colour, the focused one filled, in a frame that lights
  // up with the focus. The text size is on the 1024 x 768 grid.
  static void StyleList(COptionList* list, float textSize);
  // Styles a button made for the content like the popup's own.
  static void StyleButton(CValueButton* button, StringView text, int32_t width, int32_t height);

 private:
  struct Slot {
    PopupDialog* dialog;
    int32_t index;
  };

  static int64_t OnButton(void* item, const ControlEvent& event, const void* value);
  static int64_t OnRoot(void* item, const ControlEvent& event, const void* value);
  void OpenPanel(StringView title, StringView message, const std::vector<String>& buttons, size_t focus,
                 int32_t contentHeight, int32_t panelWidth, bool fullScreen);
  // The root, the dimmed page and the panel, before its parts.
  void OpenRoot(gfx::Color dim);
  // The buttons at their places, each at least as wide as its box and as wide as its text needs.
  void MakeButtons(const std::vector<String>& buttons);
  // Gives the popup the keyboard and the pointer, with the focus on the button `focus`.
  void Activate(size_t focus, CView* focusBelow);
  void RegisterFocusOrder();
  // Gives the keyboard and the pointer back to this popup, after one opened over it closed.
  void Reactivate();

  // The page's keyboard order, kept while popups have the keyboard and given back when the last one closes.
  static void SaveFocusChain();
  static void RestoreFocusChain();

  static inline std::vector<PopupDialog*> openDialogs_;
  static inline CView* focusBeforePopups_ = nullptr;
  static inline std::vector<std::pair<CView*, bool>> savedChain_;

  CPopupContainer* root_ = nullptr;
  CView* panel_ = nullptr;
  CLabel* title_ = nullptr;
  CLabel* message_ = nullptr;
  std::vector<CValueButton*> buttons_;
  std::vector<CControl*> content_;
  std::vector<Slot> slots_;
  std::optional<int32_t> answer_;
  int32_t padding_ = kPadding;
  int32_t contentY_ = 0;
  int32_t contentWidth_ = 0;
  // A band popup's panel y, and how far its lower part moved down from the grid's place, on the screen.
  int32_t bandTop_ = 0;
  int32_t lowerShift_ = 0;
  bool modal_ = false;
  CView* focusBeforeInner_ = nullptr;
};

}  // namespace foyer::gui
