#pragma once

// What the full-screen pages of their own (search, favourites) share: the property ids of their tables, the look
// of their buttons, and the builder of their custom nodes.

#include <memory>

#include "guisetup/core/binding.h"
#include "guisetup/core/gui_node.h"
#include "platform/graphics/theme.h"

namespace foyer::gui::style {

// The property ids of the setup's own tables, one name each; which widget reads an id decides its meaning.
enum Property : uint32_t {
  kX = 301,
  kY = 302,
  kWidth = 303,
  kHeight = 304,
  kTextColour = 305,
  kBackColour = 306,
  kTextSize = 310,
  kTextAlign = 312,
  kImage = 313,
  kFocusedText = 314,
  kDisabledText = 315,
  kHoveredText = 316,
  kHoveredFocusedText = 317,
  kMarginX = 322,
  kMarginY = 323,
  kVerticalAlign = 328,
  kAutoHeight = 330,
  kAutoWidth = 331,
  kLabelX = 333,
  kFocusedBack = 336,
  kHoveredBack = 337,
  kHoveredFocusedBack = 338,
  kDisabledBack = 339,
  kOrientation = 340,
  kDragThreshold = 341,
  kFlowLeftMargin = 342,  // where a flow group places its first cell
  kFlowTopMargin = 343,
  kSpacing = 345,      // of a tree's rows
  kMargin = 346,       // of a list's rows
  kListSpacing = 347,  // between a list's rows
  kCollapsible = 348,
  kRefreshPeriod = 354,
  kShownImage = 372,
  kClockButtonImage = 382,  // the image of the clock's button, which opens the date and time popup
  kFill = 393,
  kBorder = 394,
  kShadow = 395,
  kReportPointer = 401,  // a button tells its handler when the pointer comes (value 0) and goes (value 1)
  kImageLabelX = 403,    // where an image box places its text
  kImageLabelY = 404,
  kFlowMode = 407,
  kBorderNormal = 1000,
  kBorderFocused = 1001,
  kFillNormal = 1005,
  kFillFocused = 1006,
  kFillHovered = 1008,
};

inline constexpr uint32_t kHover = 0xFF222B37;
inline constexpr uint32_t kCentre = 1;

// The pictures of a control in its states, files of the firmware volume; focused and hovered also shows focused.
struct StatePictures {
  Guid normal, hovered, focused;
};

#define SCREEN_BOX(object, x, y, width, height)                                               \
  Prop(object, style::kX, x), Prop(object, style::kY, y), Prop(object, style::kWidth, width), \
      Prop(object, style::kHeight, height)
// Neither fill nor border: the view shows only what is drawn in it.
#define SCREEN_PLAIN(object) Prop(object, style::kFill, 0), Prop(object, style::kBorder, 0)
#define SCREEN_PICTURES(object, pictures)                                                                      \
  PropGuid(object, style::kImage, pictures.normal), PropGuid(object, kPropHoveredImageFile, pictures.hovered), \
      PropGuid(object, kPropFocusedImageFile, pictures.focused),                                               \
      PropGuid(object, kPropHoveredFocusedImageFile, pictures.focused)
// A line of text as tall as its text needs.
#define SCREEN_TEXT_LINE(object, x, y, width, size, colour)                                   \
  Prop(object, style::kX, x), Prop(object, style::kY, y), Prop(object, style::kWidth, width), \
      Prop(object, style::kAutoHeight, 1), Prop(object, style::kTextSize, size),              \
      Prop(object, style::kTextColour, colour), SCREEN_PLAIN(object), EndOf(object)

// A button with centred text: the line colour, the focus fill when focused.
#define SCREEN_BUTTON(object, x, y, width)                                                                           \
  Prop(object, style::kX, x), Prop(object, style::kY, y), Prop(object, style::kWidth, width),                        \
      Prop(object, style::kHeight, 36), Prop(object, style::kTextColour, theme::kText),                              \
      Prop(object, style::kTextSize, 14), Prop(object, style::kTextAlign, style::kCentre),                           \
      Prop(object, style::kVerticalAlign, style::kCentre), Prop(object, style::kFocusedText, theme::kAccent),        \
      Prop(object, style::kHoveredText, theme::kText), Prop(object, style::kHoveredFocusedText, theme::kAccent),     \
      Prop(object, style::kBackColour, theme::kLine), Prop(object, style::kFocusedBack, theme::kFocusFill),          \
      Prop(object, style::kHoveredBack, style::kHover), Prop(object, style::kHoveredFocusedBack, theme::kFocusFill), \
      Prop(object, style::kFill, 0), Prop(object, style::kBorder, 0), EndOf(object)

}  // namespace foyer::gui::style

namespace foyer::gui {

// A node of a custom item, appended to its parent: the text is one of our own strings, and the handler goes into
// the payload's first slot.
inline GuiNode* AddCustomNode(GuiNode* parent, int32_t kind, uint32_t object, uint32_t itemKind, StringId text = 0,
                              ItemHandler handler = nullptr) {
  auto payload = std::make_unique<GuiItemPayload>();
  payload->text = text;
  payload->handlers[0] = handler;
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
