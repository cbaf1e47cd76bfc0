#pragma once

// The boot menu lists devices, not options: each device of a legacy group is an entry of its own. Entries are
// numbered from 0 over the boot list; hidden options keep their numbers.

#include <vector>

#include "platform/base/status.h"
#include "platform/base/text.h"

namespace foyer {

struct BootOptionRecord;

// Order mode walks the edited "BootOrder" of the variable cache instead of the list.
enum class EntryWalk : uint8_t { List, Order };

size_t CountPopupEntries();

// The entry's name as the record holds it; null for a hidden option's entry, beyond the last, or without a list.
const String* GetPopupEntryName(uint16_t entry, EntryWalk walk = EntryWalk::List);

// Checking the order also hides options that the edited "BootOrder" leaves out.
bool IsPopupEntryHidden(uint16_t entry, EntryWalk walk, bool checkOrder);
bool IsBootOptionExcluded(const BootOptionRecord& record, bool checkOrder);
// A device of a legacy group that is disabled in the edited legacy order is not offered.
bool IsLegacyMemberExcluded(const BootOptionRecord& record, size_t member, bool checkOrder);

Status BootPopupEntry(uint16_t entry);

struct BootPopupItem {
  String name;  // a copy, which the text popup may shorten
  uint16_t entry;
};

// The menu's visible entries, built by BuildBootPopupList.
extern std::vector<BootPopupItem> BootPopupItems;
extern uint32_t BootPopupEntryCount;
extern bool BootPopupNone;
extern uint16_t ChosenBootEntry;

Status BuildBootPopupList();
// The list part alone, for setup: the values being edited stay as they are, where BuildBootPopupList reads them
// again. `count` entries are looked at, all of them when not given.
void ListBootPopupItems(uint16_t count);
void ListBootPopupItems();

// Cancelling the menu means the normal boot: the entry of the first active, shown option of "BootOrder". Setup is
// requested instead when there is none.
void ChooseDefaultBootEntry();

// Boots ChosenBootEntry, unless nothing is bootable (then setup is requested) or setup already is.
void BootSelectedPopupEntry();

// The boot menu on the text screen, for a table whose popup hook has no member: sets ChosenBootEntry.
void RunTextBootPopup();

// The boot menu as a POST menu: the entries of BuildBootPopupList and "Enter Setup". Sets ChosenBootEntry, or
// requests setup; clears the boot flow.
Status ShowBootPopupThroughPostMenu();

}  // namespace foyer
