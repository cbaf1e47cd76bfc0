#pragma once

#include "platform/uefi/types.h"

namespace foyer::board {

// Installs the board's IPv4 configuration for the update (platform/protocols/ip_configuration.h): it gives the marked
// interfaces' IPv4 stacks a static address, gateway and resolvers so that the firmware's HTTP layer can send from
// them, and gives each interface back the configuration it had when the update is over, at a boot or at a reset.
Status InstallIpConfiguration();

}  // namespace foyer::board
