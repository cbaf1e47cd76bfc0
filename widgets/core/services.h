#pragma once

namespace foyer {

class CView;

// Clears every reference that the toolkit's services keep to a view and its descendants, which are dying: the focus
// chain, the focused view, the pointer's pressed and hovered views, view timers and the compositor's views.
void ForgetDyingView(CView* view);

}  // namespace foyer
