/*
 * Holds the two scale factors, which start at 1, meaning unscaled.
 */
#include "widgets/core/ui_scale.h"

namespace foyer {

float UiScaleX = 1.0f;
float UiScaleY = 1.0f;

}  // namespace foyer
