#pragma once

// The default meaning of keys, pointer events and colours for the text objects.

#include "textui/objects/actions.h"
#include "textui/objects/colors.h"

namespace foyer {

ActionCode MapKeyToActionDefault(KeyRecord key);
ActionCode MapPointerToActionDefault(const PointerRecord& pointer);
Status GetControlColorsDefault(ControlColors& colors);

}  // namespace foyer
