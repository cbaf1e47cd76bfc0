#pragma once

// The one owner callback of every bound widget. It turns what the user did into engine calls: values into the
// engine's cache, interactive questions to their driver, gotos open forms, custom items run their payload's
// handlers, Esc and Back leave forms and popups, ticks refresh read-outs, and key actions that no widget took go
// to the hot-key table.

#include "engine/forms/records.h"
#include "guisetup/core/gui_node.h"
#include "widgets/core/control.h"

namespace foyer {
namespace gui {

// The ChangeCallback that binding hands every widget. `item` is a GuiItem or kNoBoundItem.
int64_t GuiOnItemEvent(void* item, const ControlEvent& event, const void* value);

// A goto question that acts instead of opening a form (boot a device, run an exit command). True when handled.
bool GuiItemAction(const ControlRecord& control, GuiItem* item);

}  // namespace gui
}  // namespace foyer
