#pragma once

// The way the user came through the text setup's pages: Esc goes back along it rather than up to a page's parent,
// so that a page opened from two places returns to the one it was opened from.

#include <cstdint>

#include "platform/uefi/types.h"

namespace foyer {

struct Page;

struct NavigationEntry {
  Page* page;
  uint32_t pageNumber;
  Page* previous;  // null, and kNoPredecessor, for the first page of the way
  uint32_t previousNumber;
};
static_assert(sizeof(NavigationEntry) == 32);

inline constexpr uint32_t kNoPredecessor = UINT32_MAX;

// The entry of the page; EFI_NOT_FOUND when the way does not pass it.
Status FindNavigationEntry(uint32_t pageNumber, Page** page, NavigationEntry* entry);
// Records a step from one page to another. A step to a page already on the way cuts the way after it; a way that
// was forgotten begins again at the page stepped from, with nothing before it.
Status PushNavigationEntry(uint32_t from, uint32_t to);
// Forgets the way (a tab switch, the end of the text setup).
void ClearNavigationHistory();

}  // namespace foyer
