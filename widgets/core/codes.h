#pragma once

// The codes that the toolkit and the graphical setup share.

#include <cstdint>

#include "platform/base/guid.h"

namespace foyer {

// The package of the toolkit's own pictures: cursors, state images, picker buttons.
inline constexpr Guid ToolkitImagePackageGuid = "CC5840D2-D8EA-459E-BAF4-349AC710EBBE"_guid;
inline constexpr uint16_t kCursorImageNormal = 2560;
inline constexpr uint16_t kCursorImageHover = 2561;

enum ControlState : int32_t { kStateNormal = 0, kStateDisabled = 1, kStateHidden = 2 };

// The first word of the record that a control hands its owner callback.
enum ControlEventCode : uint32_t {
  kEventGroupFocus = 3,
  kEventActivated = 9,
  kEventCancelled = 13,
  kEventTick = 23,
  kEventFocusGained = 26,
  kEventFocusLost = 27,
  kEventPointerEntered = 28,
  kEventPointerLeft = 29,
  kEventFocusMoved = 30,
  kEventPartChanged = 31,
  kEventNextField = 32,
  // A key that the control and its containers left: the record carries the key's action (ControlEvent::OfferedKey)
  // and the value is the control's to read back (whether the owner took the key, or the character it accepts).
  kEventKeyOffered = 33,
};

// The values that some events carry: kEventGroupFocus when the focus left the group (none when it entered), and
// kEventTick when a date or time editor opened or closed (none for a tick).
inline constexpr uint32_t kGroupFocusLeft = 3;
inline constexpr uint32_t kEditorOpened = 3001;
inline constexpr uint32_t kEditorClosed = 3002;

// View events that carry navigation up the tree.
enum NavigationEvent : uint32_t {
  kNavigateIgnored = 0x9001,  // a step that a flow group swallows instead of passing it on
  kNavigateLeft = 0x9006,
  kNavigateRight = 0x9007,
  kNavigateUp = 0x9008,
  kNavigateDown = 0x9009,
  kNavigateShowFocused = 0x900C,
  kNavigateNextField = 0x900D,
  kNavigateCollapse = 0x900E,
  kNavigateExpand = 0x900F,
  kNavigatePageUp = 0x9010,
  kNavigatePageDown = 0x9011,
  kNavigateHome = 0x9012,
  kNavigateEnd = 0x9013,
};

// View events sent to the enclosing container.
enum FocusEvent : uint32_t {
  kFocusGainedBelow = 0x10001,
  kFocusLostBelow = 0x10002,
  kPointerEnteredBelow = 0x10003,
  kPointerLeftBelow = 0x10004,
};

// View events by which a control asks the containers above it to act on what it changed.
enum ContainerEvent : uint32_t {
  kRelayoutRequest = 3,      // its size changed: lay the items out again
  kOverlayClosed = 0x10009,  // a drop-down it laid over the page has closed: repaint what it covered
};

enum BoundValueType : int32_t {
  kValueU8 = 101,
  kValueU16 = 102,
  kValueU32 = 103,
  kValueU64 = 104,
  kValueText = 105,
  kValueOptionIndex = 106,
  kValueBool = 107,
  kValueDate = 108,
  kValueTime = 109,
  kValueI8 = 110,
  kValueI16 = 111,
  kValueI32 = 112,
  kValueI64 = 113,
  kValuePassword = 114,
  kValueString = 115,
  kValueTimeOfDay = 116,
};

enum EditorType : int32_t {
  kEditorText = 201,
  kEditorChoices = 202,
  kEditorChoice = 203,
  kEditorSigned8 = 204,
  kEditorSigned16 = 205,
  kEditorSigned32 = 206,
  kEditorSigned64 = 207,
  kEditorUnsigned8 = 208,
  kEditorUnsigned16 = 209,
  kEditorUnsigned32 = 210,
  kEditorUnsigned64 = 211,
  kEditorProgress = 212,
};

// The IFR numeric display flags.
enum DisplayFlags : uint8_t { kDisplaySigned = 0x00, kDisplayUnsigned = 0x10, kDisplayHex = 0x20 };

}  // namespace foyer
