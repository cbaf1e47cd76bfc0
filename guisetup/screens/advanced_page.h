#pragma once

// The advanced page: the full view of the engine's forms. A header with buttons, a bar of menu tabs (one per
// top-level form), the area in which one form page at a time is shown, a help line, and a hardware-monitor panel.
// Form pages are built when first opened and kept for the run.

#include "engine/forms/records.h"
#include "guisetup/core/gui_node.h"

namespace foyer {
namespace gui {

// Object ids that other parts of the layer look for.
namespace object {
inline constexpr uint32_t kAdvancedRoot = 30720;
inline constexpr uint32_t kSetupContainer = 30745;
inline constexpr uint32_t kTabBar = 30746;
inline constexpr uint32_t kMenuTab = 30747;
inline constexpr uint32_t kBackButton = 30748;
inline constexpr uint32_t kFormArea = 30749;
inline constexpr uint32_t kFormPage = 30750;
inline constexpr uint32_t kFormDecoration = 30751;
inline constexpr uint32_t kRowList = 30752;
inline constexpr uint32_t kHelpLine = 30755;
inline constexpr uint32_t kMonitorPanel = 30756;
}  // namespace object

void BuildAdvancedPage();
// Builds the form pages for the page numbers first to last - 1.
void BuildFormItems(uint16_t first, uint16_t last);
// Shows a form page, building it when needed; the view that got the focus, or null.
CView* OpenFormByIndex(uint16_t pageNumber);
// The control that takes the keys when the page is shown again: on the advanced page the row they left, or the form
// page's first row when none is remembered, never the header; null on the other pages.
CView* RowToFocusAgain(GuiNode* page);
// Shows a page again that a board tool's own page covered, focused on the item, or on the advanced page on that row.
void ShowPageAgain(GuiNode* page, GuiItem* focus);
void SelectTabByFormId(uint16_t formId);
// After the language changed: every tab as wide as its new title, the chosen one still marked, and the help line
// in the new language.
void RetitleAdvancedPage();
GuiNode* FindFormPageNode(uint16_t pageNumber);
GuiNode* FindFormPageNodeByFormId(uint16_t formId);
void HideAllFormPages();
CView* FindRememberedFocusControl(GuiNode* formPage);
void RememberTabPage(uint16_t pageNumber);

// After the engine rebuilt its lists: every form page whose questions are unchanged points at the new records
// under its new number; the others are hidden at once and destroyed by DestroyRetiredFormPages, which the loop
// calls outside any widget's handler, and which opens the form shown again.
void RebindFormPages();
void DestroyRetiredFormPages();
bool HasRetiredFormPages();
// The page that the next pass opens, when the engine's update took away the form shown.
void ReopenFormPageLater(uint16_t pageNumber);

// The navigation history of the back row.
void PushFormHistory(uint16_t left, uint16_t destination);
uint16_t PopFormHistory(uint16_t page);
uint16_t GetTopLevelFormId(uint16_t page);

void StartPageSlide();
void StopPageSlide();

// Item handlers.
int64_t OnMenuTabSelected(GuiItem* item, const void* value);
int64_t OnBackButton(GuiItem* item, const void* value);
// Back from a form page: the favourites form when the page is one goto away from it, else the form the history
// recorded for the page, else its parent.
void OpenFormBack(uint16_t page, uint16_t parent);
// Puts the focus on the menu tab activated last; false when there is none to take it.
bool FocusLastActivatedTab();
// The favourites tab: the favourites form, or the form last opened from it; `changed` starts it again at its rows.
void EnterFavoritesForm(GuiItem* tab, bool changed);
// The row handler: the help line follows the focused row.
int64_t ShowRowHelp(GuiItem* item, const void* value);
int64_t TickMonitorPanel(GuiItem* item, const void* value);
// Starts the monitor panel's readings, once the page is on view.
void StartMonitorPanel();
// The header's and the bottom row's buttons. The ones with a hint take a value when the pointer comes (0) and goes
// (1); a click comes without one.
int64_t OnHotKeysButton(GuiItem* item, const void* value);
// The header's clock: a click opens the date and time popup.
int64_t OnHeaderClock(GuiItem* item, const void* value);
// A header button's events: a click (no value) hides the hint and runs the action, the pointer coming (0) shows
// the hint beside the button, inside the screen, and its leaving (1) hides it.
int64_t RunHintedButton(const void* value, const CView* button, StringId hint, void (*action)());
void ShowHintBeside(const CView* view, StringId text);
void HideButtonHint();
int64_t OnLanguageButton(GuiItem* item, const void* value);
// "Shortlist(F3)": opens the favourites page, as F3 does.
int64_t OnShortlistButton(GuiItem* item, const void* value);
int64_t OnResizeBarButton(GuiItem* item, const void* value);
int64_t OnQikModeButton(GuiItem* item, const void* value);

// Gives rows of a form page, built again, the look of form rows.
void ApplyFormRowProperties(GuiNode* rows);

// Forgets the page's state at the end of a run.
void ResetAdvancedPageState();

}  // namespace gui
}  // namespace foyer
