#pragma once

// The update over the Internet, reached from the update utility when the build offers it: the connection comes up
// by DHCP, the server's name is resolved, the board's index file is read, and a newer BIOS is downloaded, unpacked,
// copied to the USB drives, checked and programmed by the same sequence as a file from a drive.

#include "boardtools/update/update_sequence.h"

namespace foyer {

// True when the network stack is on. Otherwise asks to turn it on, and when the user agrees writes the two settings
// and "EnterQikUpdate", and resets; false when the user declines or a setting could not be read or written whole.
bool EnsureNetworkStackEnabled();

// The network button of the utility page. `online` tells whether a connection is up afterwards.
void OpenInternetUpdate(UpdatePage& page, bool& online);

}  // namespace foyer
