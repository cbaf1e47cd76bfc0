#pragma once

#include "platform/protocols/engine_service.h"

namespace foyer {

// A member of HOOK_PREPARE_SETUP. A later installation finds the protocol there and changes nothing.
void InstallEngineServiceProtocol();

EngineServiceProtocol& EngineService();

}  // namespace foyer
