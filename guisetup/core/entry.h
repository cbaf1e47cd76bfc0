#pragma once

// Entering the graphical setup, and the helpers that find and open form pages.

#include "engine/forms/records.h"
#include "guisetup/core/gui_node.h"
#include "platform/services/variable.h"

namespace foyer {
namespace gui {

struct GuiRun;

// The board's item-control variable, which says which items its screens show.
inline constexpr VariableName kBoardItemVariable{u"SIBoardItemControl", "0024FD50-3BC1-436C-BDDD-2C92515C1285"_guid};
inline constexpr size_t kBoardItemSize = 35;

// Opens the setup proper: on the run's first entry the engine parses every form set and builds its values, and
// the pages are built; every entry shows the advanced page at its start form.
void EnterGraphicalSetup();
void RestoreEntryLanguage();
// After a save the language in use is the one that leaving without saving goes back to.
void TakeEntryLanguage();
// The engine's form-exit request: the parent form, or on a tab the exit confirmation (then EFI_SUCCESS).
Status ExitCurrentFormPage();
// Leaves the form set that the form shown belongs to, for the page it was entered from; ends the run when nothing
// came before it. Nothing when the form shown is of another form set.
void LeaveFormSet(uint64_t formSet);
void GuiOpenFormPage(GuiNode* formPage, const PageRecord& page);
void GuiOpenFormPageByNumber(uint16_t pageNumber);
// Pages of our own form set with that form id.
const PageRecord* FindPageByFormId(uint16_t formId);
const PageRecord* FindPageByIndex(uint16_t pageNumber);
// Rebuilds the rows of the page's dynamic questions (lists of boot options, drivers, languages).
void FillFormPage(GuiNode* formPage, const PageRecord& page);
// Counts down the refresh timers below the node; sets `changed` when something was re-read.
void TickItemRefreshTimers(GuiNode* node, bool& changed);
bool IsControlPermanentlyHidden(const ControlRecord& control);
// The refresh countdown of a question's value node.
uint8_t RefreshCountdownFor(const ControlRecord& control);

// The value snapshot of the run: the cached variables as they were at entry, or when their form set came.
ByteSpan SetupEntrySnapshot(uint32_t variable);
// Adds the variables that the engine took in since the snapshot was taken, as they are now.
void ExtendSnapshot(GuiRun& run);

}  // namespace gui
}  // namespace foyer
