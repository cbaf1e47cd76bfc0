#pragma once

// A protocol is a struct with a `kGuid`. One that is absent is a null pointer.

#include <vector>

#include "platform/base/result.h"
#include "platform/services/system.h"

namespace foyer {

// For markers, whose interface is null, the status tells presence.
Result<void*> LocateInterface(const Guid& guid);
Result<void*> HandleInterface(Handle handle, const Guid& guid);

template <typename Protocol>
Protocol* LocateProtocol(const Guid& guid = Protocol::kGuid) {
  return static_cast<Protocol*>(LocateInterface(guid).ValueOr(nullptr));
}

template <typename Protocol>
Protocol* HandleProtocol(Handle handle, const Guid& guid = Protocol::kGuid) {
  return static_cast<Protocol*>(HandleInterface(handle, guid).ValueOr(nullptr));
}

// As LocateProtocol, for TRY: EFI_NOT_FOUND when it is absent.
template <typename Protocol>
Result<Protocol*> RequireProtocol() {
  Protocol* protocol = LocateProtocol<Protocol>();
  if (protocol == nullptr) return EFI_NOT_FOUND;
  return protocol;
}

std::vector<Handle> LocateHandles(const Guid& guid);
std::vector<Handle> AllHandles();

template <typename Protocol>
std::vector<Handle> LocateHandles() {
  return LocateHandles(Protocol::kGuid);
}

// A null handle gets a new one.
Status InstallInterface(Handle& handle, const Guid& guid, const void* interface);
Status UninstallInterface(Handle handle, const Guid& guid, const void* interface);

template <typename Protocol>
Status InstallProtocol(Handle& handle, const Protocol& protocol) {
  return InstallInterface(handle, Protocol::kGuid, &protocol);
}

// On a handle of its own.
template <typename Protocol>
Status InstallProtocol(const Protocol& protocol) {
  Handle handle = nullptr;
  return InstallProtocol(handle, protocol);
}

template <typename Protocol>
Status UninstallProtocol(Handle handle, const Protocol& protocol) {
  return UninstallInterface(handle, Protocol::kGuid, &protocol);
}

// Wakes everyone who watches the GUID, by installing a null interface under it and removing that again.
Status SignalNamedEvent(const Guid& guid);

}  // namespace foyer
