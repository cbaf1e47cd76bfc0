/*
 * Wraps the pointer and size reported by the engine service in a writable span, copying nothing; a
 * missing service, failed lookup or null value gives an empty one.
 */
#include "boardtools/hardware/cached_store.h"

#include "platform/protocols/engine_service.h"
#include "platform/services/protocol.h"

namespace foyer::tools {

std::span<uint8_t> CachedStore(const char16_t* name, const Guid& guid) {
  auto* service = LocateProtocol<EngineServiceProtocol>();
  if (service == nullptr) return {};
  void* value = nullptr;
  size_t size = 0;
  if (Failed(service->ServiceFindVariable(name, &guid, &value, &size)) || value == nullptr) return {};
  return {static_cast<uint8_t*>(value), size};
}

}  // namespace foyer::tools
