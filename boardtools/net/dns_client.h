#pragma once

#include <string_view>
#include <vector>

#include "boardtools/net/dns_message.h"
#include "platform/base/result.h"
#include "platform/protocols/network_station.h"
#include "platform/uefi/network.h"

namespace foyer {

// The handles that offer UDP4, one per network interface.
std::vector<Handle> DNSDeviceHandle();

// One resolver reached over a UDP4 child of the network card. Each query is sent once and answered within 10 s.
class DnsClient {
 public:
  static constexpr uint64_t kAnswerSeconds = 10;

  DnsClient(const Ipv4Address& station, const Ipv4Address& mask, const Ipv4Address& server);
  DnsClient(const DnsClient&) = delete;
  DnsClient& operator=(const DnsClient&) = delete;
  ~DnsClient();

  // Opens the child on the device, configured for port 53 of the resolver, with the configuration's routes.
  Status DNSConnect(Handle device, const NetworkStationConfig* config);

  // The host's address. EFI_TIMEOUT when no reply came, EFI_NOT_FOUND when the reply failed a check, and
  // EFI_INVALID_PARAMETER for a name that does not fit a query.
  Result<Ipv4Address> DNS_GetIPbyName(std::string_view host);

  // The same for the maker's fixed index host, a build setting.
  Result<Ipv4Address> DNS_GetIdxIPbyName();

  const Ipv4Address& LastGateway() const { return lastGateway_; }

 private:
  // The configuration's routes through a gateway, on the configured child.
  Status DnsAddRoutes(const NetworkStationConfig* config);
  Status Await(Udp4CompletionToken& token, const bool& done);
  void CloseUdp4Child();

  Ipv4Address station_, mask_, server_;
  Ipv4Address lastGateway_{};
  ServiceBindingProtocol* binding_ = nullptr;
  Udp4Protocol* udp_ = nullptr;
  Handle child_ = nullptr;
  Udp4SessionData session_{};
};

}  // namespace foyer
