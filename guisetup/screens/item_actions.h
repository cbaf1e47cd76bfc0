#pragma once

// What the setup's own items do beyond writing a value: the special goto questions that boot a device or run an
// exit command, and the boot order that the user rearranged.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/forms/records.h"
#include "engine/forms/setup_database.h"

namespace foyer::gui {

// The action codes of the exit commands.
enum class ActionCodeRequest : uint64_t {
  kSubmit = 1,
  kExit = 2,
  kSaveValues = 3,
  kLoadPrevious = 4,
  kLoadDefaults = 5,
  kSaveUserDefaults = 6,
  kRestoreUserDefaults = 7,
  kSaveAndReset = 9,
  kReset = 10,
  kBiosUpdate = 0x27,
  kSecureErase = 0x28,
};

// What "Save Changes & Reset" opens: the popup with the change list, which the run sets up.
extern void (*SaveAndResetRequest)();

// Runs an action code's request; false for a code that names none.
bool RunActionCodeRequest(uint64_t code);

// A goto question that acts instead of (or before) opening its form. True when it handled the question, which then
// opens no form: boots and exit commands. The other actions prepare what the destination form shows (a legacy
// group's members, a drive's security state, a driver's controllers) and let it open. Nothing boots while the boot
// flow keeps the machine in setup; a boot that fails brings setup back and says so.
bool RunSpecialGoto(const ControlRecord& control);

// What a row of a drive, a driver or a controller does before its goto opens the form: the drive page takes that
// drive's state, the controller list is that driver's, or the controller's status is acted on (which may lead the
// row to the driver's own form).
void RunNamedRowAction(uint32_t kind, uint16_t entry, ControlRecord& control);

// The whole "BootOrder" after the user rearranged the rows: the shown option numbers, in their new order, take the
// places that shown options held in the full order; options without a row keep theirs.
std::vector<uint16_t> MergeShownBootOrder(std::span<const uint16_t> full, std::span<const uint16_t> shownInNewOrder);

}  // namespace foyer::gui
