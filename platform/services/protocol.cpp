#include "platform/services/protocol.h"

#include "platform/services/pool.h"

namespace foyer {
namespace {

std::vector<Handle> SearchHandles(SearchType search, const Guid* guid) {
  size_t count = 0;
  Handle* found = nullptr;
  if (Failed(Boot().LocateHandleBuffer(search, guid, nullptr, &count, &found))) return {};
  const PoolPtr<Handle> owner(found);
  return {found, found + count};
}

}  // namespace

Result<void*> LocateInterface(const Guid& guid) {
  void* interface = nullptr;
  TRY(Boot().LocateProtocol(&guid, nullptr, &interface));
  return interface;
}

Result<void*> HandleInterface(Handle handle, const Guid& guid) {
  void* interface = nullptr;
  TRY(Boot().HandleProtocol(handle, &guid, &interface));
  return interface;
}

std::vector<Handle> LocateHandles(const Guid& guid) { return SearchHandles(SearchType::ByProtocol, &guid); }
std::vector<Handle> AllHandles() { return SearchHandles(SearchType::AllHandles, nullptr); }

Status InstallInterface(Handle& handle, const Guid& guid, const void* interface) {
  return Boot().InstallProtocolInterface(&handle, &guid, InterfaceType::Native, const_cast<void*>(interface));
}

Status UninstallInterface(Handle handle, const Guid& guid, const void* interface) {
  return Boot().UninstallProtocolInterface(handle, &guid, const_cast<void*>(interface));
}

Status SignalNamedEvent(const Guid& guid) {
  Handle handle = nullptr;
  TRY(InstallInterface(handle, guid, nullptr));
  return UninstallInterface(handle, guid, nullptr);
}

}  // namespace foyer
