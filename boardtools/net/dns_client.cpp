#include "boardtools/net/dns_client.h"

#include "platform/base/byte_writer.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "update_settings.h"

namespace foyer {
namespace {

constexpr uint8_t kTimeToLive = 64;

void EFIAPI SetFlag(EventHandle, void* flag) { *static_cast<bool*>(flag) = true; }

Ipv4Bytes BytesOfAddress(const Ipv4Address& address) { return {{address[0], address[1], address[2], address[3]}}; }

uint16_t TransactionIdNow() {
  Time now{};
  Runtime().GetTime(&now, nullptr);
  return DnsTransactionId(now.year, now.day, now.hour, now.minute, now.second, now.nanosecond);
}

}  // namespace

std::vector<Handle> DNSDeviceHandle() { return LocateHandles(kUdp4ServiceBindingGuid); }

DnsClient::DnsClient(const Ipv4Address& station, const Ipv4Address& mask, const Ipv4Address& server)
    : station_(station), mask_(mask), server_(server) {}

DnsClient::~DnsClient() { CloseUdp4Child(); }

void DnsClient::CloseUdp4Child() {
  if (child_ == nullptr) return;
  (void)Boot().CloseProtocol(child_, &Udp4Protocol::kGuid, ImageHandle(), child_);
  (void)binding_->DestroyChild(binding_, child_);
  child_ = nullptr;
  udp_ = nullptr;
}

Status DnsClient::DNSConnect(Handle device, const NetworkStationConfig* config) {
  if (device == nullptr) return EFI_ABORTED;
  CloseUdp4Child();
  binding_ = static_cast<ServiceBindingProtocol*>(TRY(HandleInterface(device, kUdp4ServiceBindingGuid)));
  TRY(binding_->CreateChild(binding_, &child_));
  void* interface = nullptr;
  if (const Status status =
          Boot().OpenProtocol(child_, &Udp4Protocol::kGuid, &interface, ImageHandle(), child_, OpenAttribute::ByDriver);
      Failed(status) || interface == nullptr) {
    (void)binding_->DestroyChild(binding_, child_);
    child_ = nullptr;
    return Failed(status) ? status : EFI_LOAD_ERROR;
  }
  udp_ = static_cast<Udp4Protocol*>(interface);

  Udp4ConfigData configuration{};
  configuration.acceptBroadcast = true;
  configuration.allowDuplicatePort = true;
  configuration.timeToLive = kTimeToLive;
  configuration.stationAddress = BytesOfAddress(station_);
  configuration.subnetMask = BytesOfAddress(mask_);
  configuration.remoteAddress = BytesOfAddress(server_);
  configuration.remotePort = kDnsPort;
  TRY(udp_->Configure(udp_, &configuration));
  session_ = {BytesOfAddress(station_), 0, BytesOfAddress(server_), kDnsPort};

  TRY(DnsAddRoutes(config));
  Udp4ConfigData used{};
  TRY(udp_->GetModeData(udp_, &used, nullptr, nullptr, nullptr));
  session_.sourcePort = used.stationPort;
  return EFI_SUCCESS;
}

Status DnsClient::DnsAddRoutes(const NetworkStationConfig* config) {
  if (config == nullptr || config->routes == nullptr) return EFI_SUCCESS;
  for (uint32_t i = 0; i < config->routeCount; ++i) {
    const StationRoute& route = config->routes[i];
    const Ipv4Address gateway{route.gateway[0], route.gateway[1], route.gateway[2], route.gateway[3]};
    if (gateway == Ipv4Address{}) continue;
    const Ipv4Bytes subnet = {{route.subnet[0], route.subnet[1], route.subnet[2], route.subnet[3]}};
    const Ipv4Bytes mask = {{route.mask[0], route.mask[1], route.mask[2], route.mask[3]}};
    const Ipv4Bytes via = BytesOfAddress(gateway);
    if (const Status status = udp_->Routes(udp_, false, &subnet, &mask, &via); Failed(status)) {
      DebugPrint(u"UDP Add Route Fail, Status = %r\n", status);
      return status;
    }
    lastGateway_ = gateway;
  }
  return EFI_SUCCESS;
}

Status DnsClient::Await(Udp4CompletionToken& token, const bool& done) {
  auto timer = TRY(CreateTimerEvent(TimerType::Relative, Seconds(kAnswerSeconds)));
  while (!done && token.status == EFI_NOT_READY) {
    (void)udp_->Poll(udp_);
    if (!done && token.status == EFI_NOT_READY && timer.Check()) {
      // The token is still queued: take it back before its memory goes.
      (void)udp_->Cancel(udp_, &token);
      return EFI_TIMEOUT;
    }
  }
  return token.status;
}

Result<Ipv4Address> DnsClient::DNS_GetIPbyName(std::string_view host) {
  if (udp_ == nullptr) return EFI_NOT_STARTED;
  const ByteVector query = TRY(BuildDnsQuery(TransactionIdNow(), host));

  bool sent = false;
  auto sendEvent = TRY(Event::Create(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, SetFlag, &sent));
  Udp4TransmitData transmit{&session_, nullptr, static_cast<uint32_t>(query.size()), 1, {}};
  transmit.fragments[0] = {static_cast<uint32_t>(query.size()), const_cast<uint8_t*>(query.data())};
  Udp4CompletionToken sendToken{sendEvent.handle(), EFI_NOT_READY, {}};
  sendToken.packet.transmit = &transmit;
  TRY(udp_->Transmit(udp_, &sendToken));
  TRY(Await(sendToken, sent));

  bool received = false;
  auto receiveEvent = TRY(Event::Create(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, SetFlag, &received));
  Udp4CompletionToken receiveToken{receiveEvent.handle(), EFI_NOT_READY, {}};
  TRY(udp_->Receive(udp_, &receiveToken));
  TRY(Await(receiveToken, received));
  Udp4ReceiveData* data = receiveToken.packet.receive;
  if (data == nullptr) return EFI_NOT_FOUND;
  std::optional<Ipv4Address> address;
  if (data->fragmentCount > 0 && data->fragments[0].buffer != nullptr) {
    address = ParseDnsResponse(query, BytesAt(data->fragments[0].buffer, data->fragments[0].length));
  }
  if (data->recycleSignal != nullptr) (void)Boot().SignalEvent(data->recycleSignal);
  if (!address) return EFI_NOT_FOUND;
  return *address;
}

Result<Ipv4Address> DnsClient::DNS_GetIdxIPbyName() { return DNS_GetIPbyName(settings::kIndexHost); }

}  // namespace foyer
