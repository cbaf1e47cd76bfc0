/*
 * Describes key strokes in the form the firmware reports them and holds the queue through which a
 * test types them. A test passes a named key or a plain character to the queue, and the installed
 * protocols hand out its data in the same order.
 */
#pragma once

#include <deque>

#include "platform/uefi/console.h"
#include "platform/uefi/system_table.h"

namespace foyer::test {

// A key stroke: Key::Enter, u'a', or Key::F2.With(EFI_LEFT_CONTROL_PRESSED).
struct Key {
  // Not explicit, so a scan code or character can be passed where a key is expected. The valid
  // bits say that the shift and toggle states are known, with nothing pressed.
  constexpr Key(ScanCode scanCode) : data{{scanCode, 0}, EFI_SHIFT_STATE_VALID, EFI_TOGGLE_STATE_VALID} {}
  constexpr Key(char16_t character) : Key(SCAN_NULL) { data.key.character = character; }

  // Works on a copy, so the shared constants stay unchanged. Calls can be chained to combine
  // modifiers.
  constexpr Key With(uint32_t shiftState) const {
    Key key = *this;
    key.data.shiftState |= shiftState;
    return key;
  }

  // Only declared here, as the class is still incomplete at this point; the values follow below
  // it.
  static const Key Enter, Esc, Tab, Backspace, Space, Up, Down, Left, Right, Home, End, Insert, Del, PageUp, PageDown;
  static const Key F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12;

  KeyData data;
};

inline constexpr Key Key::Enter{CHAR_CARRIAGE_RETURN}, Key::Esc{SCAN_ESC}, Key::Tab{CHAR_TAB},
    Key::Backspace{CHAR_BACKSPACE}, Key::Space{u' '}, Key::Up{SCAN_UP}, Key::Down{SCAN_DOWN}, Key::Left{SCAN_LEFT},
    Key::Right{SCAN_RIGHT}, Key::Home{SCAN_HOME}, Key::End{SCAN_END}, Key::Insert{SCAN_INSERT}, Key::Del{SCAN_DELETE},
    Key::PageUp{SCAN_PAGE_UP}, Key::PageDown{SCAN_PAGE_DOWN};
inline constexpr Key Key::F1{SCAN_F1}, Key::F2{SCAN_F2}, Key::F3{SCAN_F3}, Key::F4{SCAN_F4}, Key::F5{SCAN_F5},
    Key::F6{SCAN_F6}, Key::F7{SCAN_F7}, Key::F8{SCAN_F8}, Key::F9{SCAN_F9}, Key::F10{SCAN_F10}, Key::F11{SCAN_F11},
    Key::F12{SCAN_F12};

// Simple Text Input and its Ex form, over one queue. Resetting either drops the keys in it.
class Keyboard {
 public:
  void PowerOn(SystemTable& table);

  void Queue(Key key) { keys_.push_back(key.data); }
  size_t Waiting() const { return keys_.size(); }

 private:
  Status Read(KeyData& key);

  std::deque<KeyData> keys_;
  SimpleTextInputProtocol input_{};
  SimpleTextInputExProtocol inputEx_{};
};

}  // namespace foyer::test
