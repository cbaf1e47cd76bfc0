#pragma once

// Small steps that the controls share: reading their own ids from a property list, and recolouring a view only when
// a colour is given and differs.

#include <optional>

#include "platform/base/guid.h"
#include "widgets/core/control.h"
#include "widgets/core/property_list.h"
#include "widgets/core/ui_scale.h"
#include "widgets/core/view.h"

namespace foyer {

template <typename Apply>
void ForEachProperty(const GuiPropertyList* list, Apply apply) {
  if (list == nullptr) return;
  for (const GuiPropertyEntry* entry = list->first; entry != nullptr; entry = entry->next) apply(*entry);
}

// The first 16 bytes of a property, over the given default.
Guid GuidOf(const GuiPropertyEntry& entry, const Guid& base = {});

// The font that a control's property 309 names, if any.
std::optional<Guid> FontOf(const CControl& control);

// The text colour of a view, when one is given and it differs.
void ApplyColor(CView* view, uint32_t color);
// The background, given and different; `always` also applies a colour of 0.
void ApplyBackground(CView* view, uint32_t color, bool always = false);

// A group whose items' view is laid out by a layout of its own, once its properties are in: with an auto height the
// items' view grows with the items and each relayout of them resizes the group on the next pass (`listening` keeps
// that the listener is in, so that it goes in once); without one, both views take the group's height.
void FollowItemsHeight(CStyledWidget& group, CView* itemView, bool& listening);

// The nearest view above `view` (its parent first) that a control owns: the container that hears its requests.
CView* OwnedAncestor(CView* view);
// `view` changed size or left its place among its siblings: the parent's layout relinks the children into its order,
// and the relayout request goes on to the nearest owned view from the parent up. Returns false, having done neither,
// when the parent has no layout.
bool RelayoutParent(CView* view);
// The same, and where the parent has no layout the request still goes on to the nearest owned view above.
void RelayoutOrPassUp(CView* view);

// A size in the 1024 x 768 layout, scaled to the screen and truncated.
inline int32_t ScaledY(float size) { return static_cast<int32_t>(UiScaleY * size); }
inline int32_t ScaledX(float size) { return static_cast<int32_t>(UiScaleX * size); }

// Values of the events that carry one.
inline constexpr uint32_t kValueZero = 0;
inline constexpr uint32_t kValueOne = 1;

}  // namespace foyer
