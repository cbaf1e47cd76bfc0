#pragma once

// The graphical setup reaches the chipset and the fan data through upcalls, which this file's object defines. A
// driver that names LinkSetupUpcalls links them in.

namespace foyer::tools {

void LinkSetupUpcalls();

}  // namespace foyer::tools
