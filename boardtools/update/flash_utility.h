#pragma once

// The BIOS update utility: a page of the graphical setup with the running BIOS's facts, a file browser over the
// volumes for ".cap" files, the File Info panel of the chosen image, the stage of programming and its progress.

#include "platform/uefi/types.h"

namespace foyer {

// Opens the utility and returns when the user leaves it; a successful update resets the system instead. Answers the
// status of clearing "EnterQikUpdate". The graphical setup reaches it through its upcall StartFlashUtility.
namespace tools {
Status RunFlashUtility();
}  // namespace tools

}  // namespace foyer
