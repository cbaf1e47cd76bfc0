#pragma once

#include <vector>

#include "boardtools/net/dns_message.h"
#include "platform/protocols/network_station.h"
#include "platform/uefi/network.h"

namespace foyer {

// The handles that offer TCP4, one per network interface.
std::vector<Handle> HttpDeviceHandle();

// Hands the station's address, mask and gateway to the board's IPv4 configuration of all interfaces, which the REST
// transport's HTTP layer sends from; the resolvers are left to the board, and `resolver` is not passed on. They hold
// only until ReleaseIPConfiguration, a boot or a reset. EFI_NOT_FOUND when the board has no such configuration.
Status ConfigureIP(const Ipv4Address& station, const Ipv4Address& mask, const Ipv4Address& gateway,
                   const Ipv4Address& resolver);
void ReleaseIPConfiguration();

// The HTTP client's command connection: a TCP4 child of the network card connected to port 80 of the update
// server. It proves that the server can be reached before the transfers go through the firmware's REST protocol, and
// it is closed gracefully when the client goes.
class HttpClient {
 public:
  static constexpr uint16_t kServerPort = 80;
  static constexpr uint32_t kConnectionTimeoutSeconds = 15;

  // The station address and mask that the connection is made from.
  HttpClient(const Ipv4Address& station, const Ipv4Address& mask) : station_(station), mask_(mask) {}
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;
  ~HttpClient() { HTTPDisconnect(); }

  // Connects to port 80 of the server through the device, over the configuration's routes when one is given.
  // EFI_ABORTED without a device; else the status of the first step that failed, or of the connection.
  Status HTTPConnect(Handle device, const NetworkStationConfig* config, const Ipv4Address& server);

  // Closes the connection (not an abort) and lets the child go; nothing when none is open.
  void HTTPDisconnect();

  bool Connected() const { return connected_; }

 private:
  Status Await(Tcp4CompletionToken& token, const bool& done);
  void ReleaseChild();

  Ipv4Address station_, mask_;
  ServiceBindingProtocol* binding_ = nullptr;
  Tcp4Protocol* tcp_ = nullptr;
  Handle child_ = nullptr;
  bool connected_ = false;
};

}  // namespace foyer
