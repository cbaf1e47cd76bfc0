#include "board/setup/network_settings.h"

#include <array>

#include "platform/protocols/network_station.h"
#include "platform/services/event.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"

namespace foyer::board {
namespace {

constexpr VariableName kNetworkStack{u"NetworkStackVar", "D1405D16-7AFC-4695-BB12-41459D3695A2"_guid};
constexpr VariableName kFactoryMode{u"FTMActiveFlag", "4034591C-48EA-4CDC-864F-E7CB61CFD0F2"_guid};

// The firmware's IPv4 configuration, which its stack installs on each interface it drives.
constexpr Guid kIp4Config2Guid = "5B446ED1-E30B-4FAA-871A-3654ECA36080"_guid;

void EFIAPI OnInterfaceConfigured(EventHandle, void*) {
  for (Handle handle : LocateHandles(kIp4Config2Guid)) {
    if (HandleInterface(handle, NetworkInterfaceMark::kGuid)) continue;
    auto* mark = static_cast<NetworkInterfaceMark*>(AllocZeroPool(sizeof(NetworkInterfaceMark)));
    if (mark == nullptr) return;
    mark->revision = NetworkInterfaceMark::kRevision;
    mark->controller = handle;
    if (Failed(InstallInterface(handle, NetworkInterfaceMark::kGuid, mark))) FreePool(mark);
  }
}

}  // namespace

Status MarkNetworkInterfaces() {
  // The event lives as long as the board's image.
  Event event = TRY(Event::OnProtocol(kIp4Config2Guid, OnInterfaceConfigured));
  OnInterfaceConfigured(event.handle(), nullptr);
  (void)event.Release();
  return EFI_SUCCESS;
}

Status EnsureNetworkSettings() {
  Status status = EFI_SUCCESS;
  if (!VariableExists(kNetworkStack))
    status = WriteVariableAs(kNetworkStack, kPersistentBoot, std::array<uint8_t, 8>{});
  if (!VariableExists(kFactoryMode)) {
    const Status written = WriteVariableAs(kFactoryMode, kPersistentBoot, uint8_t{0});
    if (Failed(written)) status = written;
  }
  return status;
}

}  // namespace foyer::board
