#pragma once

// What the text screens need of the POST code, which defines it.

#include <cstdint>

#include "platform/base/text.h"
#include "platform/protocols/console.h"
#include "platform/uefi/types.h"

namespace foyer {

// The one comparison of a key's shift state with a wanted one, for every key list and hot key.
bool MatchKeyShiftState(uint32_t keyState, uint32_t wantedState);

// The action of a special question chosen in the text-mode browser: true when it was carried out (a boot, an exit
// command), false when the question is not special or only prepared its destination page.
struct ControlRecord;
bool RunSpecialControlAction(const ControlRecord& control);

// A new password of the drive-security page (its variable) for the drive the page shows: EFI_UNSUPPORTED for any
// other variable, EFI_ACCESS_DENIED when the drive did not take it.
Status HddPasswordValueCallback(uint16_t variable, uint16_t offset, StringView text);

// The entry next to the one at `offset` of the cached legacy device order; EFI_NOT_FOUND when there is none.
Status GetAdjacentLegacyOrderEntry(uint32_t offset, bool up, uint16_t& entry);

// The graphical setup's hot-key table, which both browsers pass their unused function keys and Esc to: runs every
// handler whose key is the key (its scan code with no character and no shift key held); each decides by the page
// shown whether it applies. True when one ran, whether or not it applied.
bool RunHotkeyHandler(const KeyRecord& key);

}  // namespace foyer
