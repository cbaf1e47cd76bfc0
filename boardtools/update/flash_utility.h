#pragma once

// The BIOS update utility: a page of the graphical setup with the running BIOS's facts, a file browser over the
// volumes for ".cap" files, the File Info panel of the chosen image, the stage of programming and its progress.

#include "platform/uefi/types.h"

namespace foyer {

// Opens the utility and returns when the user leaves it; a successful update resets the system instead. Answers the
// status of clearing "EnterQikUpdate".
Status StartFlashUtility();

}  // namespace foyer
