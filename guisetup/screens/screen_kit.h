#pragma once

// What the full-screen pages of their own (search, favourites) share: the look of their buttons, and the builder
// of their custom nodes.

#include <memory>

#include "guisetup/core/binding.h"
#include "guisetup/core/gui_node.h"
#include "platform/graphics/theme.h"
#include "widgets/controls/toolkit_pictures.h"

namespace foyer::gui::style {

inline constexpr uint32_t kCentre = 1;

// The pictures of a control in its states, files of the firmware volume; focused and hovered also shows focused.
struct StatePictures {
  Guid normal, hovered, focused;
};

#define SCREEN_BOX(object, x, y, width, height) \
  Prop(object, kPropX, x), Prop(object, kPropY, y), Prop(object, kPropWidth, width), Prop(object, kPropHeight, height)
// Neither fill nor border: the view shows only what is drawn in it.
#define SCREEN_PLAIN(object) Prop(object, kPropFill, 0), Prop(object, kPropBorder, 0)
#define SCREEN_PICTURES(object, pictures)                                                                             \
  PropGuid(object, kPropNormalImageFile, pictures.normal), PropGuid(object, kPropHoveredImageFile, pictures.hovered), \
      PropGuid(object, kPropFocusedImageFile, pictures.focused),                                                      \
      PropGuid(object, kPropHoveredFocusedImageFile, pictures.focused)
// A line of text as tall as its text needs.
#define SCREEN_TEXT_LINE(object, x, y, width, size, colour)                                                            \
  Prop(object, kPropX, x), Prop(object, kPropY, y), Prop(object, kPropWidth, width), Prop(object, kPropAutoHeight, 1), \
      Prop(object, kPropTextSize, size), Prop(object, kPropTextColor, colour), SCREEN_PLAIN(object), EndOf(object)

// Text in the text colour, lit in the accent while the control has the focus (hovered or not).
#define SCREEN_LIT_TEXT(object)                                                                    \
  Prop(object, kPropTextColor, theme::kText), Prop(object, kPropFocusedTextColor, theme::kAccent), \
      Prop(object, kPropHoveredTextColor, theme::kText), Prop(object, kPropHoveredFocusedTextColor, theme::kAccent)

// A switch drawn with the toolkit's own tracks in every state.
#define SCREEN_SWITCH_TRACKS(object)                                                \
  Prop(object, kPropSwitchNormalOn, pictures::kSwitchNormalOn),                     \
      Prop(object, kPropSwitchNormalOff, pictures::kSwitchNormalOff),               \
      Prop(object, kPropSwitchFocusedOn, pictures::kSwitchFocusedOn),               \
      Prop(object, kPropSwitchFocusedOff, pictures::kSwitchFocusedOff),             \
      Prop(object, kPropSwitchDisabledOn, pictures::kSwitchDisabledOn),             \
      Prop(object, kPropSwitchDisabledOff, pictures::kSwitchDisabledOff),           \
      Prop(object, kPropSwitchHoveredOn, pictures::kSwitchHoveredOn),               \
      Prop(object, kPropSwitchHoveredOff, pictures::kSwitchHoveredOff),             \
      Prop(object, kPropSwitchHoveredFocusedOn, pictures::kSwitchHoveredFocusedOn), \
      Prop(object, kPropSwitchHoveredFocusedOff, pictures::kSwitchHoveredFocusedOff)

// The line around a box: the line colour, the accent while focused, the muted text colour under the pointer alone.
#define SCREEN_BOX_LINE(object)                                                                             \
  Prop(object, kPropBorderNormal, theme::kLine), Prop(object, kPropBorderFocused, theme::kAccent),          \
      Prop(object, kPropBorderDisabled, theme::kLine), Prop(object, kPropBorderHovered, theme::kMutedText), \
      Prop(object, kPropBorderHoveredFocused, theme::kAccent)

// A button with centred text: the line colour, the focus fill when focused.
#define SCREEN_BUTTON(object, x, y, width)                                                                          \
  Prop(object, kPropX, x), Prop(object, kPropY, y), Prop(object, kPropWidth, width), Prop(object, kPropHeight, 36), \
      SCREEN_LIT_TEXT(object), Prop(object, kPropTextSize, theme::kBody),                                           \
      Prop(object, kPropTextAlign, style::kCentre), Prop(object, kPropVerticalAlign, style::kCentre),               \
      Prop(object, kPropBackColor, theme::kLine), Prop(object, kPropFocusedBackColor, theme::kFocusFill),           \
      Prop(object, kPropHoveredBackColor, theme::kHover),                                                           \
      Prop(object, kPropHoveredFocusedBackColor, theme::kFocusFill), Prop(object, kPropFill, 0),                    \
      Prop(object, kPropBorder, 0), EndOf(object)

}  // namespace foyer::gui::style

namespace foyer::gui {

// A node of a custom item, appended to its parent: the text is one of our own strings, and the handler goes into
// the payload's first slot.
inline GuiNode* AddCustomNode(GuiNode* parent, int32_t kind, uint32_t object, uint32_t itemKind, StringId text = 0,
                              ItemHandler handler = nullptr) {
  auto payload = std::make_unique<GuiItemPayload>();
  payload->text = text;
  payload->handlers[kOnValue] = handler;
  GuiNode* node = NewNode(parent, NewCustomItem(itemKind, std::move(payload)));
  NodeAppendChild(parent, node);
  node->kind = kind;
  node->objectId = object;
  node->valueType = text != 0 ? kValueText : 0;
  node->hasCallback = handler != nullptr;
  node->dirty = kDirtyValue;
  return node;
}

// An item handler that runs an action of no arguments.
template <void (*Action)()>
int64_t RunAction(GuiItem*, const void*) {
  Action();
  return 0;
}

}  // namespace foyer::gui
