#include "boardtools/net/http_client.h"

#include <algorithm>

#include "boardtools/net/http_request.h"
#include "platform/base/format.h"
#include "platform/protocols/ip_configuration.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"

namespace foyer {
namespace {

constexpr uint8_t kTimeToLive = 128;
constexpr uint32_t kBufferSize = 0xFFFF, kSynBacklog = 5, kDataRetries = 12, kFinTimeout = 2, kTimeWaitTimeout = 1,
                   kKeepAliveProbes = 6, kKeepAliveTime = 7200, kKeepAliveInterval = 30;
// TCP4 ends a connect without an answer after its own time-out; this guards only against a stack that never does.
constexpr Duration kGuard = Seconds(HttpClient::kConnectionTimeoutSeconds * 2);

void EFIAPI SetFlag(EventHandle, void* flag) { *static_cast<bool*>(flag) = true; }

Ipv4Bytes AddressBytes(const uint8_t* address) { return {{address[0], address[1], address[2], address[3]}}; }

}  // namespace

Status ConfigureIP(const Ipv4Address& station, const Ipv4Address& mask, const Ipv4Address& gateway,
                   const Ipv4Address& /*resolver*/) {
  auto* board = TRY(RequireProtocol<BoardIpConfigurationProtocol>());
  const auto text = [](const Ipv4Address& a) { return Format(u"%d.%d.%d.%d", a[0], a[1], a[2], a[3]); };
  const String stationText = text(station), maskText = text(mask), gatewayText = text(gateway);
  const uint64_t interfaces = BoardIpConfigurationProtocol::kAllInterfaces;
  // No resolvers: the board's driver gives the interfaces its own.
  const BoardIpConfigurationProtocol::Resolvers resolvers{};
  return board->Configure(BoardIpConfigurationProtocol::kApply, &interfaces, stationText.c_str(), maskText.c_str(),
                          gatewayText.c_str(), false, &resolvers);
}

void ReleaseIPConfiguration() {
  auto* board = LocateProtocol<BoardIpConfigurationProtocol>();
  if (board == nullptr) return;
  const uint64_t interfaces = BoardIpConfigurationProtocol::kAllInterfaces;
  const BoardIpConfigurationProtocol::Resolvers none{};
  (void)board->Configure(BoardIpConfigurationProtocol::kRestore, &interfaces, nullptr, nullptr, nullptr, false, &none);
}

std::vector<Handle> HttpDeviceHandle() { return LocateHandles(kTcp4ServiceBindingGuid); }

Status HttpClient::Await(Tcp4CompletionToken& token, const bool& done) {
  auto guard = TRY(CreateTimerEvent(TimerType::Relative, kGuard));
  while (!done) {
    (void)tcp_->Poll(tcp_);
    if (!done && guard.Check()) {
      // Resetting the child flushes the token, which must not stay queued once its memory goes.
      (void)tcp_->Configure(tcp_, nullptr);
      return EFI_TIMEOUT;
    }
  }
  return token.status;
}

Status HttpClient::HTTPConnect(Handle device, const NetworkStationConfig* config, const Ipv4Address& server) {
  if (device == nullptr) return EFI_ABORTED;
  HTTPDisconnect();
  binding_ = static_cast<ServiceBindingProtocol*>(TRY(HandleInterface(device, kTcp4ServiceBindingGuid)));
  TRY(binding_->CreateChild(binding_, &child_));
  void* interface = nullptr;
  if (const Status status =
          Boot().OpenProtocol(child_, &Tcp4Protocol::kGuid, &interface, ImageHandle(), child_, OpenAttribute::ByDriver);
      Failed(status) || interface == nullptr) {
    (void)binding_->DestroyChild(binding_, child_);
    child_ = nullptr;
    return Failed(status) ? status : EFI_LOAD_ERROR;
  }
  tcp_ = static_cast<Tcp4Protocol*>(interface);

  Tcp4Option option{kBufferSize,
                    kBufferSize,
                    kSynBacklog,
                    kConnectionTimeoutSeconds,
                    kDataRetries,
                    kFinTimeout,
                    kTimeWaitTimeout,
                    kKeepAliveProbes,
                    kKeepAliveTime,
                    kKeepAliveInterval,
                    true,
                    false,
                    false,
                    false,
                    false};
  Tcp4ConfigData configuration{};
  configuration.timeToLive = kTimeToLive;
  configuration.accessPoint.stationAddress = AddressBytes(station_.data());
  configuration.accessPoint.subnetMask = AddressBytes(mask_.data());
  configuration.accessPoint.remoteAddress = AddressBytes(server.data());
  configuration.accessPoint.remotePort = kServerPort;
  configuration.accessPoint.activeFlag = true;
  configuration.controlOption = &option;
  if (const Status status = tcp_->Configure(tcp_, &configuration); Failed(status)) {
    ReleaseChild();
    return status;
  }
  if (config != nullptr && config->routes != nullptr) {
    for (uint32_t i = 0; i < config->routeCount; ++i) {
      const StationRoute& route = config->routes[i];
      if (route.gateway[0] == 0 && route.gateway[1] == 0 && route.gateway[2] == 0 && route.gateway[3] == 0) continue;
      const Ipv4Bytes subnet = AddressBytes(route.subnet), mask = AddressBytes(route.mask),
                      gateway = AddressBytes(route.gateway);
      if (const Status status = tcp_->Routes(tcp_, false, &subnet, &mask, &gateway); Failed(status)) {
        DebugPrint(u"TCP Add Route Fail, Status = %r", status);
        ReleaseChild();
        return status;
      }
    }
  }

  bool done = false;
  auto event = TRY(Event::Create(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, SetFlag, &done));
  Tcp4CompletionToken token{event.handle(), EFI_NOT_READY};
  Status status = tcp_->Connect(tcp_, &token);
  if (Succeeded(status)) status = Await(token, done);
  if (Failed(status)) {
    DebugPrint(u"Connect to Server Fail");
    ReleaseChild();
    return status;
  }
  connected_ = true;
  return EFI_SUCCESS;
}

void HttpClient::HTTPDisconnect() {
  if (child_ == nullptr) return;
  if (connected_) {
    connected_ = false;
    bool done = false;
    if (auto event = Event::Create(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, SetFlag, &done)) {
      Tcp4CloseToken token{{event->handle(), EFI_NOT_READY}, false};
      if (Succeeded(tcp_->Close(tcp_, &token))) (void)Await(token.completion, done);
    }
  }
  ReleaseChild();
}

void HttpClient::ReleaseChild() {
  if (child_ == nullptr) return;
  (void)tcp_->Configure(tcp_, nullptr);
  (void)Boot().CloseProtocol(child_, &Tcp4Protocol::kGuid, ImageHandle(), child_);
  (void)binding_->DestroyChild(binding_, child_);
  child_ = nullptr;
  tcp_ = nullptr;
}

}  // namespace foyer
