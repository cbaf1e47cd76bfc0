#pragma once

#include "platform/uefi/system_table.h"

namespace foyer {

// The firmware file of the shell application.
inline constexpr Guid ShellFileGuid = "C57AD6B7-0515-40A8-9D21-551652854E37"_guid;

// Starts the engine and installs its protocols; after that it only waits to be called. A failed start leaves
// nothing behind that points into the image.
Status SetupEngineMain(Handle image, SystemTable* systemTable);

// Takes back what a successful SetupEngineMain installed, when a later step of the driver's start fails.
void WithdrawEngine();

// Releases the setup's data and clears the console. Passes the status through.
Status ShutdownEngine(Status status);

// Writes the title and version lines, whose placeholders whoever shows them fills.
void SetSetupTitleStrings();
// Fills the title line's year and the version line's numbers in every language of the language list.
void FillTitleVersionStrings();

}  // namespace foyer
