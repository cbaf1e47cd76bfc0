#include "boardtools/net/network_interfaces.h"

#include <cstring>

#include "platform/protocols/rest.h"
#include "platform/services/pool.h"
#include "tests/boardtools/fake_resolver.h"

namespace foyer::test {
namespace {

// The REST driver: the index text for every request, and the address the last one named.
struct IndexServer {
  static inline IndexServer* self = nullptr;
  RestProtocol protocol{Efi([](RestProtocol*, HttpMessage* request, HttpMessage* response) -> Status {
                          for (size_t i = 0; i < request->headerCount; ++i) {
                            if (std::strcmp(request->headers[i].fieldName, "HostIP") == 0)
                              self->hostIp = request->headers[i].fieldValue;
                          }
                          response->data.response->statusCode = HttpStatusCode::Ok;
                          std::memcpy(response->body, self->index.data(), self->index.size());
                          response->bodyLength = self->index.size();
                          return EFI_SUCCESS;
                        }),
                        nullptr};
  std::string index = "<version>3101\r\n<release-date>01/03/2025\r\n<path>/bios/B.zip\r\n";
  std::string hostIp;
  IndexServer() { self = this; }
};

class NetworkInterfacesTest : public FirmwareTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(InstallInterface(resolver.device, kUdp4ServiceBindingGuid, &resolver.binding), EFI_SUCCESS);
    ASSERT_EQ(InstallProtocol(server.protocol), EFI_SUCCESS);
  }

  FakeResolver resolver;
  IndexServer server;
};

TEST_F(NetworkInterfacesTest, TheFourShareOneHandleAndTheResolvedAddressReachesTheIndexRequest) {
  NetworkInterfaces opened;
  ASSERT_EQ(InstallNetworkInterfaces(opened), EFI_SUCCESS);
  ASSERT_EQ(InstallNetworkInterfaces(opened), EFI_SUCCESS);
  const std::vector<Handle> handles = LocateHandles(DnsClientInterface::kGuid);
  ASSERT_EQ(handles.size(), 1u);
  for (const Guid& guid : {HttpClientInterface::kGuid, CableInterface::kGuid, DownloadInterface::kGuid})
    EXPECT_EQ(LocateHandles(guid), handles);
  auto* dns = opened.dns;
  EXPECT_EQ(dns, LocateProtocol<DnsClientInterface>());
  auto* http = opened.http;
  EXPECT_EQ(dns->handle, handles[0]);
  EXPECT_EQ(http->handle, handles[0]);

  size_t count = 0;
  Handle* devices = nullptr;
  ASSERT_EQ(dns->DNSDeviceHandle(dns, &count, &devices), EFI_SUCCESS);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(devices[0], resolver.device);
  FreePool(devices);

  const uint8_t station[4] = {10, 0, 0, 5}, mask[4] = {255, 0, 0, 0}, resolverAddress[4] = {10, 0, 0, 53};
  std::memcpy(dns->stationAddress, station, 4);
  std::memcpy(dns->serverAddress, resolverAddress, 4);
  void* lookup = nullptr;
  ASSERT_EQ(dns->DNSInit(dns, &lookup, mask), EFI_SUCCESS);
  ASSERT_EQ(dns->DNSConnect(dns, resolver.device, nullptr, lookup), EFI_SUCCESS);
  ASSERT_EQ(dns->DNS_GetIPbyName(dns, lookup, "dl.example"), EFI_SUCCESS);
  EXPECT_EQ(std::memcmp(dns->resolvedAddress, "\xC0\x00\x02\x50", 4), 0);
  resolver.mode = FakeResolver::Mode::Damaged;
  // A reply that fails its checks is a warning, and the address from before stays.
  EXPECT_EQ(dns->DNS_GetIdxIPbyName(dns, lookup), kDnsReplyRejected);
  EXPECT_EQ(dns->DNS_GetIPbyName(dns, lookup, "dl.example"), kDnsReplyRejected);
  EXPECT_EQ(std::memcmp(dns->resolvedAddress, "\xC0\x00\x02\x50", 4), 0);

  void* transfer = nullptr;
  ASSERT_EQ(http->HTTPInit(http, &transfer, station, mask), EFI_SUCCESS);
  EXPECT_EQ(http->HTTPConnect(http, nullptr, nullptr, transfer), EFI_ABORTED);
  ASSERT_EQ(http->GetIndexFile(http, transfer, "dl.example", "/idx/K90.idx"), EFI_SUCCESS);
  EXPECT_EQ(server.hostIp, "192.0.2.80");

  // A text that is no address leaves the bytes as they were, and still answers success.
  uint8_t parsed[4] = {1, 1, 1, 1};
  EXPECT_EQ(http->StrToIpv4(u"300.1.1.1", parsed), EFI_SUCCESS);
  EXPECT_EQ(std::memcmp(parsed, "\x01\x01\x01\x01", 4), 0);
  EXPECT_EQ(http->StrToIpv4(u" 192.168.1.10", parsed), EFI_SUCCESS);
  EXPECT_EQ(std::memcmp(parsed, "\xC0\xA8\x01\x0A", 4), 0);
}

}  // namespace
}  // namespace foyer::test
