#pragma once

// The hot keys of the graphical setup: function keys and Esc that no widget consumed. Each handler decides by the
// page shown whether it applies.

#include "platform/protocols/console.h"

namespace foyer {
namespace gui {

// Runs every handler whose key matches the application's last key; true when one ran.
bool RunHotkeyHandler(const KeyRecord& key);

}  // namespace gui
}  // namespace foyer
