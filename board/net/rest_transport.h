#pragma once

#include "platform/uefi/types.h"

namespace foyer::board {

// Installs the REST protocol that the update sends its HTTPS requests through, and the progress it keeps of the
// transfer under way. A request goes out through the firmware's HTTP layer over its TLS, which resolves the URL's
// host name and checks the server's certificate, name included, against the update servers' CA that this build
// trusts. The transport puts that CA alone into the firmware's CA variable for the length of one transfer, and
// sends nothing when it cannot.
Status InstallRestTransport();

}  // namespace foyer::board
