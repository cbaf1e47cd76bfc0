#pragma once

// The hot keys of the graphical setup: function keys and Esc that no widget took. Each handler decides by the page
// shown whether it applies; every record whose key matches runs.

#include "platform/protocols/console.h"
#include "textui/upcalls.h"  // RunHotkeyHandler, the table that both browsers use

namespace foyer::gui {

enum class HotkeyPage : uint8_t { kAdvanced, kEasy, kOther };

struct HotkeyContext {
  HotkeyPage (*shownPage)() = nullptr;
  // F10's popup, which knows the values at setup entry.
  void (*saveAndReset)() = nullptr;
  // Byte 1 of the board's item-control variable: whether F8 opens the boot menu on the easy page.
  bool (*bootMenuAllowed)() = nullptr;
};
extern HotkeyContext GuiHotkeys;

// F1 and the "Hot Keys" button: the general help, on the advanced page only.
void OnHotkeyHelp();

}  // namespace foyer::gui
