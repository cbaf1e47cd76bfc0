#pragma once

// The search: F9 and the "Search(F9)" buttons open a page with a query box; every one-of, checkbox, numeric and
// string question reachable from the board's main form whose English prompt holds the query, letters compared
// without case, is listed below it as a live row whose value can be changed there. Nothing is kept between queries.

#include <vector>

#include "engine/forms/records.h"
#include "guisetup/core/gui_node.h"
#include "platform/base/guid.h"
#include "platform/base/text.h"

namespace foyer::gui {

inline constexpr size_t kSearchQueryLimit = 31;  // characters
inline constexpr size_t kSearchIndexLimit = 512;

struct SearchIndexEntry {
  Guid formSet;
  uint16_t sequence, formSetIndex;  // the question's keys
  uint16_t formId;
};

// A query of two characters or more, or a single digit.
bool SearchQueryAccepted(StringView query);

// The matches, in walk order from the main form, at most kSearchIndexLimit. A question reached on two paths is
// listed twice; a path never enters a page it is already on.
std::vector<SearchIndexEntry> BuildSearchIndex(StringView query);

// F9 on the advanced or the easy page, and the search buttons; nothing elsewhere.
void OnHotkeySearch();
// The "Search(F9)" buttons of the advanced and the easy page.
int64_t OnSearchButton(GuiItem* item, const void* value);
void CloseSearchPopup();
bool SearchShown();

// Runs a query as the OK button does. False when it was refused or found nothing (the user was told).
bool RunSearchQuery(StringView query);

// After the engine rebuilt its lists: the result rows read the new records of their questions, and a row whose
// question is gone is hidden. The form page that the search returns to is forgotten when it goes.
void RebindSearchResults();
void ForgetSearchReturnPage(GuiNode* page);

void ResetSearchState();

}  // namespace foyer::gui
