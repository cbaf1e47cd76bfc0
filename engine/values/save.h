#pragma once

// The three whole-setup actions on the current values: save them all, throw the changes away, load a set of
// defaults. Each tells other drivers through a named event and runs its hook.

#include <vector>

#include "engine/values/variable_cache.h"
#include "platform/base/guid.h"
#include "platform/uefi/types.h"

namespace foyer {

inline constexpr Guid kBeforeSaveEvent = "F7AE935C-E0CF-42C6-A634-E92D73AEB107"_guid;
inline constexpr Guid kAfterSaveEvent = "D84BEFF0-159A-4B60-9AB9-AC5C474BD3B1"_guid;
inline constexpr Guid kOrderChangedEvent = "1B6BC809-C986-4937-934F-1EA58622FE50"_guid;
inline constexpr Guid kChangesDiscardedEvent = "AD138458-C1BF-4D2A-A806-6DFDA004024F"_guid;
inline constexpr Guid kDefaultsLoadedEvent = "855FBEB3-0535-4A69-9B6C-2A90E5739707"_guid;

// A yes/no question in the program's own strings. Only the first answer goes on.
struct SetupConfirmation {
  StringId title;
  StringId text;
};

// Asks, and gives the answer: 0 is yes.
uint8_t AskConfirmation(const SetupConfirmation& confirmation);

// The form sets whose questions that need their driver reconnected have changed. A save reconnects those drivers
// and empties the list.
std::vector<HiiHandle>& ReconnectHandleList();

// Writes every variable that is not read-only. False when the user refused, a submit check failed, or a changed
// value could not be stored: the user has then been told, and the edits stay as they were.
bool SaveChangedVariables(const SetupConfirmation* confirmation = nullptr);

// Set by the text setup application while it runs: the page it shows, whose checks a save meets first.
struct PageRecord;
extern const PageRecord* (*TextApplicationPage)();

// The same save without the question, the submit callbacks or the reconnection of drivers.
bool SaveChangesWithoutConfirm();

// Asks "Save configuration and reset?"; when saved, setup resets on its way out.
bool SaveChangesAndReset();

// Rebuilds the current values from storage and puts the language of setup entry back. With a question, a refusal
// answers EFI_ABORTED and gives the answer.
Status DiscardChanges(bool confirm, uint8_t* refusedAnswer = nullptr);

// Asks "Quit without saving?" and discards.
bool DiscardChangesConfirmed();

// Copies each active question's default from the given cache into the current values. Gives the answer when the
// question was refused, else 0.
uint8_t LoadDefaultsConfirmed(const VariableCache& defaults, const SetupConfirmation* confirmation = nullptr);

}  // namespace foyer
