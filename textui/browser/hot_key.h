#pragma once

// Two small input objects: a hot key, which takes one key, and a hot click, which takes a pointer action inside a
// rectangle of the screen. Either calls its callback and clears the action.

#include "textui/objects/object.h"

namespace foyer {

// A row of the setup's hot-key table, in the layout that board code reads.
struct [[gnu::packed]] HotkeyEntry {
  uint16_t scanCode;
  char16_t character;
  uint32_t shiftState;
  ObjectCallback handler;
  uint64_t flag;
};
static_assert(sizeof(HotkeyEntry) == 24);

// A rectangle of screen cells, inclusive, and the handler of a click inside it.
struct [[gnu::packed]] HotClickArea {
  uint32_t left, top, right, bottom;
  ObjectCallback handler;
  uint64_t kind;  // 0 control area, 1 help or navigation area
};
static_assert(sizeof(HotClickArea) == 32);

struct HotKey : Object {
  uint16_t scanCode;
  char16_t character;
  uint32_t shiftState;
  uint32_t flag;
};

struct HotClick : Object {
  uint32_t left, top, right, bottom;
  uint32_t kind;
};

extern ObjectMethods HotKeyClass;
extern ObjectMethods HotClickClass;

Status HotKeyCreate(Object** hotKey);
Status HotClickCreate(Object** hotClick);
Status HotKeyDestroy(Object* object, bool free);
Status HotKeyInitialize(Object* hotKey, const void* entry);
Status HotClickInitialize(Object* hotClick, const void* area);
Status HotKeyHandleAction(Object* hotKey, ActionSource* source);
Status HotClickHandleAction(Object* hotClick, ActionSource* source);

// The graphical setup's twelve hot keys, in table order: F3, F7, F8, F9, F12, F6, F10, F2, F5, F1, Esc, F11.
inline constexpr size_t kSetupHotkeyCount = 12;
extern const HotkeyEntry SetupHotkeyTable[kSetupHotkeyCount];

// Whether the key is one of the setup's hot keys, which the frames let pass.
bool IsSetupHotKey(const KeyRecord& key);

}  // namespace foyer
