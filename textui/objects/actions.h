#pragma once

// What the text objects act on: a key, a timer tick or a pointer event, and the action codes that keys and
// pointer events map to (HOOK_MAP_KEY, HOOK_MAP_POINTER).

#include <cstdint>

#include "engine/hooks/hooks.h"
#include "platform/protocols/console.h"  // KeyRecord

namespace foyer {

enum class ActionCode : uint32_t {
  kNone = 0,
  kLeft = 1,
  kRight = 2,
  kUp = 3,
  kDown = 4,
  kPageUp = 5,
  kPageDown = 6,
  kTab = 7,
  kShiftTab = 8,
  kEnter = 9,
  kPlus = 10,
  kMinus = 11,
  kBackspace = 12,
  kEscape = 13,
  kLetter = 14,
  kDigit = 15,
  kScrollUp = 16,
  kScrollDown = 17,
  kHome = 18,
  kEnd = 19,
  kClick = 20,  // Pointer event 2; outside a box it counts as Esc.
  kPointerPick = 21,
  kPointerOther = 22,
  kSpace = 24,
  kShowLast = 25,  // the graphical lists: show and mark the last item, focus staying
};

// Pointer event codes, as the pointer reader reports them.
enum PointerEvent : uint32_t {
  kPointerEventCancel = 1,  // Maps to Esc.
  kPointerEventClick = 2,
  kPointerEventSelect = 4,  // Maps to Enter.
  kPointerEventPick = 6,
  kPointerEventOther = 9,
};

struct [[gnu::packed]] PointerRecord {
  uint32_t row;
  uint32_t column;
  uint32_t event;
};
static_assert(sizeof(PointerRecord) == 12);

enum class ActionKind : uint16_t { kNone = 0, kKey = 1, kTick = 2, kPointer = 3 };

// The pending action of an action source: a kind and a 20-byte payload.
struct [[gnu::packed]] ActionRecord {
  ActionKind kind;
  union [[gnu::packed]] {
    KeyRecord key;
    uint32_t ticks;  // 100 ms ticks since the last tick action.
    PointerRecord pointer;
    uint8_t bytes[20];
  };

  bool IsKey() const { return kind == ActionKind::kKey; }
  bool IsTick() const { return kind == ActionKind::kTick; }
  bool IsPointer() const { return kind == ActionKind::kPointer; }
};
static_assert(sizeof(ActionRecord) == 22);

// What a key or a pointer event means to the text objects, as the board's handlers of the two hooks say.
inline ActionCode MapKeyToAction(const KeyRecord& key) { return RunHook(HOOK_MAP_KEY, key); }
inline ActionCode MapPointerToAction(const PointerRecord& pointer) { return RunHook(HOOK_MAP_POINTER, pointer); }

}  // namespace foyer
