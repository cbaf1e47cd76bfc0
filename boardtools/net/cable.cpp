#include "boardtools/net/cable.h"

#include "platform/base/scope.h"
#include "platform/services/event.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/uefi/network.h"

namespace foyer {
namespace {

constexpr uint8_t kParameterRequestList = 55;
constexpr uint8_t kRequestedParameters[] = {1, 3, 6};  // subnet mask, router, name server
constexpr uint32_t kMaxSecondChanges = 10;
constexpr Duration kWaitStep = Milliseconds(500);

struct [[gnu::packed]] RequestOption {
  uint8_t code = kParameterRequestList;
  uint8_t length = sizeof(kRequestedParameters);
  uint8_t data[sizeof(kRequestedParameters)] = {1, 3, 6};
};

void EFIAPI OnDhcpDone(EventHandle, void* context) { *static_cast<bool*>(context) = true; }

uint8_t ClockSecond() {
  Time now{};
  Runtime().GetTime(&now, nullptr);
  return now.second;
}

// Waits for the flag while the clock's second changes no more than ten times.
Status WaitForLease(const bool& done) {
  uint8_t last = ClockSecond();
  uint32_t changes = 0;
  while (!done) {
    const uint8_t second = ClockSecond();
    if (second != last) {
      last = second;
      if (++changes > kMaxSecondChanges) return EFI_TIMEOUT;
    }
    Stall(kWaitStep);
  }
  return EFI_SUCCESS;
}

Status RunExchange(Dhcp4Protocol& dhcp, NetworkStationConfig& config) {
  Dhcp4ModeData mode{};
  TRY(dhcp.GetModeData(&dhcp, &mode));
  if (mode.state != Dhcp4State::Bound) {
    RequestOption request;
    auto* option = reinterpret_cast<Dhcp4PacketOption*>(&request);
    Dhcp4ConfigData configuration = mode.config;
    configuration.optionCount = 1;
    configuration.options = &option;
    if (const Status status = dhcp.Configure(&dhcp, &configuration); Failed(status)) {
      DebugPrint(u"Cable_Init DHCP configurature fail -%r!\n", status);
      return status;
    }
    bool done = false;
    auto completion = TRY(Event::Create(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnDhcpDone, &done));
    if (const Status status = dhcp.Start(&dhcp, completion.handle()); Failed(status)) {
      DebugPrint(u"Cable_Init start fail -%r!\n", status);
      return status;
    }
    if (const Status status = WaitForLease(done); Failed(status)) {
      DebugPrint(u"Cable_Init timeout fail -%r!\n", status);
      (void)dhcp.Stop(&dhcp);  // before the event given to Start goes away
      return status;
    }
    TRY(dhcp.GetModeData(&dhcp, &mode));
  }
  // An exchange that ended anywhere but Bound leased nothing.
  if (mode.state != Dhcp4State::Bound) return EFI_TIMEOUT;
  auto* route = static_cast<StationRoute*>(AllocZeroPool(sizeof(StationRoute)));
  if (route == nullptr) return EFI_OUT_OF_RESOURCES;
  CopyBytes(route->gateway, BytesOf(mode.routerAddress));
  CopyBytes(config.stationAddress, BytesOf(mode.clientAddress));
  CopyBytes(config.subnetMask, BytesOf(mode.subnetMask));
  config.routeCount = 1;
  config.routes = route;
  return EFI_SUCCESS;
}

}  // namespace

std::vector<Handle> CableDeviceHandle() { return LocateHandles(kDhcp4ServiceBindingGuid); }

Status Cable_Init(Handle device, NetworkStationConfig& config) {
  if (device == nullptr) return EFI_INVALID_PARAMETER;
  void* bindingInterface = nullptr;
  Status status = Boot().OpenProtocol(device, &kDhcp4ServiceBindingGuid, &bindingInterface, ImageHandle(), nullptr,
                                      OpenAttribute::GetProtocol);
  auto* binding = static_cast<ServiceBindingProtocol*>(bindingInterface);
  Handle child = nullptr;
  if (Succeeded(status)) status = binding->CreateChild(binding, &child);
  if (Failed(status)) {
    DebugPrint(u"Cable_Init create service child fail\n");
    return EFI_LOAD_ERROR;  // no child, whatever the binding said
  }
  const ScopeExit destroy([&] { (void)binding->DestroyChild(binding, child); });
  void* dhcpInterface = nullptr;
  if (Failed(Boot().OpenProtocol(child, &Dhcp4Protocol::kGuid, &dhcpInterface, ImageHandle(), child,
                                 OpenAttribute::ByDriver)) ||
      dhcpInterface == nullptr) {
    return EFI_LOAD_ERROR;
  }
  const ScopeExit close([&] { (void)Boot().CloseProtocol(child, &Dhcp4Protocol::kGuid, ImageHandle(), child); });
  return RunExchange(*static_cast<Dhcp4Protocol*>(dhcpInterface), config);
}

}  // namespace foyer
