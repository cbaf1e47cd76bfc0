#pragma once

// What a one-of's combo box shows, read from its option record with the escapes that other drivers' option texts
// may carry: a colour prefix gives one option its own colours, and a display marker, the third of three options,
// hides itself and may turn the box into a coloured read-only display.

#include "widgets/controls/combo_box.h"

namespace foyer::gui {

// Takes the record and frees it; a record of another kind, or none, gives a model without rows.
ComboModel ComboModelFrom(EditorRecord* record);

}  // namespace foyer::gui
