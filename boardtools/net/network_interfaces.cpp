#include "boardtools/net/network_interfaces.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "boardtools/net/cable.h"
#include "boardtools/net/dns_client.h"
#include "boardtools/net/download.h"
#include "boardtools/net/http_client.h"
#include "boardtools/net/http_request.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "platform/services/system.h"

namespace foyer {
namespace {

Ipv4Address AddressOf(const uint8_t* bytes) { return {bytes[0], bytes[1], bytes[2], bytes[3]}; }

Status HandleList(const std::vector<Handle>& found, size_t* count, Handle** handles) {
  if (count == nullptr || handles == nullptr) return EFI_INVALID_PARAMETER;
  if (found.empty()) return EFI_NOT_FOUND;
  *handles = static_cast<Handle*>(AllocPool(found.size() * sizeof(Handle)));
  if (*handles == nullptr) return EFI_OUT_OF_RESOURCES;
  std::copy(found.begin(), found.end(), *handles);
  *count = found.size();
  return EFI_SUCCESS;
}

struct DnsContext {
  DnsClient client;
};

DnsClientInterface gDns{};
HttpClientInterface gHttp{};
CableInterface gCable{};
DownloadInterface gDownload{};
// The live contexts: each client has one transport, which a new context takes over.
DnsContext* gDnsContext = nullptr;
HttpContext* gHttpContext = nullptr;

Status Resolved(DnsClientInterface* self, Result<Ipv4Address> address) {
  if (!address) return address.status() == EFI_NOT_FOUND ? kDnsReplyRejected : address.status();
  std::copy(address->begin(), address->end(), self->resolvedAddress);
  return EFI_SUCCESS;
}

void Fill() {
  gDns.DNSDeviceHandle = Efi([](DnsClientInterface*, size_t* count, Handle** handles) -> Status {
    return HandleList(DNSDeviceHandle(), count, handles);
  });
  gDns.DNSInit = Efi([](DnsClientInterface* self, void** context, const uint8_t* mask) -> Status {
    if (context == nullptr || mask == nullptr) return EFI_INVALID_PARAMETER;
    delete gDnsContext;
    gDnsContext =
        new DnsContext{DnsClient(AddressOf(self->stationAddress), AddressOf(mask), AddressOf(self->serverAddress))};
    *context = gDnsContext;
    return EFI_SUCCESS;
  });
  gDns.DNSConnect =
      Efi([](DnsClientInterface*, Handle device, const NetworkStationConfig* config, void* context) -> Status {
        if (context == nullptr) return EFI_INVALID_PARAMETER;
        return static_cast<DnsContext*>(context)->client.DNSConnect(device, config);
      });
  gDns.DNS_GetIPbyName = Efi([](DnsClientInterface* self, void* context, const char* host) -> Status {
    if (context == nullptr || host == nullptr) return EFI_INVALID_PARAMETER;
    return Resolved(self, static_cast<DnsContext*>(context)->client.DNS_GetIPbyName(host));
  });
  gDns.DNS_GetIdxIPbyName = Efi([](DnsClientInterface* self, void* context) -> Status {
    if (context == nullptr) return EFI_INVALID_PARAMETER;
    return Resolved(self, static_cast<DnsContext*>(context)->client.DNS_GetIdxIPbyName());
  });

  gHttp.HttpDeviceHandle = Efi([](HttpClientInterface*, size_t* count, Handle** handles) -> Status {
    return HandleList(HttpDeviceHandle(), count, handles);
  });
  gHttp.StrToIpv4 = Efi([](const char16_t* text, uint8_t* address) -> Status {
    if (text == nullptr || address == nullptr) return EFI_SUCCESS;
    if (const auto parsed = foyer::StrToIpv4(text)) std::copy(parsed->begin(), parsed->end(), address);
    return EFI_SUCCESS;
  });
  gHttp.HTTPInit = Efi([](HttpClientInterface*, void** context, const uint8_t* station, const uint8_t* mask) -> Status {
    if (context == nullptr || station == nullptr || mask == nullptr) return EFI_INVALID_PARAMETER;
    delete gHttpContext;
    gHttpContext = new HttpContext{HttpClient(AddressOf(station), AddressOf(mask)), std::nullopt, std::nullopt};
    *context = gHttpContext;
    return EFI_SUCCESS;
  });
  gHttp.HTTPConnect =
      Efi([](HttpClientInterface*, Handle device, const NetworkStationConfig* config, void* context) -> Status {
        if (context == nullptr) return EFI_INVALID_PARAMETER;
        return static_cast<HttpContext*>(context)->client.HTTPConnect(device, config, AddressOf(gDns.resolvedAddress));
      });
  gHttp.GetIndexFile = Efi([](HttpClientInterface*, void* context, const char* host, const char* path) -> Status {
    if (context == nullptr || host == nullptr || path == nullptr) return EFI_INVALID_PARAMETER;
    auto index = foyer::GetIndexFile(host, path, AddressOf(gDns.resolvedAddress));
    if (!index) return index.status();
    static_cast<HttpContext*>(context)->index = std::move(*index);
    return EFI_SUCCESS;
  });
  gHttp.HTTPDisconnect = Efi([](HttpClientInterface*, void* context) -> Status {
    if (context == nullptr) return EFI_INVALID_PARAMETER;
    auto* http = static_cast<HttpContext*>(context);
    http->client.HTTPDisconnect();
    http->download.reset();
    return EFI_SUCCESS;
  });

  gCable.CableDeviceHandle = Efi([](CableInterface*, size_t* count, Handle** handles) -> Status {
    return HandleList(CableDeviceHandle(), count, handles);
  });
  gCable.Cable_Init = Efi([](CableInterface*, Handle device, NetworkStationConfig* config) -> Status {
    if (config == nullptr) return EFI_INVALID_PARAMETER;
    return foyer::Cable_Init(device, *config);
  });
  gCable.Stop = Efi([](CableInterface*) -> Status { return EFI_SUCCESS; });

  gDownload.Download_File = Efi([](DownloadInterface* self, const char* host, const char* path, Boolean unzip,
                                   Boolean copyToUsb, const uint8_t** image, size_t* imageSize) -> Status {
    if (self->context == nullptr || host == nullptr || path == nullptr) return EFI_INVALID_PARAMETER;
    auto* http = static_cast<HttpContext*>(self->context);
    auto download = foyer::Download_File(host, path, AddressOf(gDns.resolvedAddress), unzip != 0, copyToUsb != 0);
    if (!download) return download.status();
    http->download = std::move(*download);
    if (unzip && image != nullptr && imageSize != nullptr) {
      *image = http->download->rom.image.data();
      *imageSize = http->download->rom.image.size();
    }
    return EFI_SUCCESS;
  });
  gDownload.DownloadFileProgress = Efi([](DownloadInterface*, uint64_t* total, uint64_t* received) -> Status {
    const auto [all, come] = foyer::DownloadFileProgress();
    if (all != 0 || come != 0) {
      if (total != nullptr) *total = all;
      if (received != nullptr) *received = come;
    }
    return EFI_SUCCESS;
  });
}

template <typename Interface>
Status OpenByDriver(Handle handle, Interface*& opened) {
  void* interface = nullptr;
  const Status status =
      Boot().OpenProtocol(handle, &Interface::kGuid, &interface, ImageHandle(), handle, OpenAttribute::ByDriver);
  // This driver opened it before: the interface is handed out again.
  if (Failed(status) && status != EFI_ALREADY_STARTED) return status;
  if (interface == nullptr) return EFI_NOT_FOUND;
  opened = static_cast<Interface*>(interface);
  return EFI_SUCCESS;
}

}  // namespace

Status InstallNetworkInterfaces(NetworkInterfaces& opened) {
  opened = {};
  if (LocateProtocol<HttpClientInterface>() != &gHttp) {
    // A machine that never had them: the contexts of before belong to no transport here.
    gDnsContext = nullptr;
    gHttpContext = nullptr;
    gDownload.context = gHttp.context = nullptr;
    Fill();
    Handle handle = nullptr;
    gDns.imageHandle = gHttp.imageHandle = gCable.imageHandle = ImageHandle();
    // The handle is known only once the first interface is on it.
    TRY(InstallInterface(handle, DnsClientInterface::kGuid, &gDns));
    gDns.handle = gHttp.handle = handle;
    TRY(InstallInterface(handle, HttpClientInterface::kGuid, &gHttp));
    TRY(InstallInterface(handle, CableInterface::kGuid, &gCable));
    TRY(InstallInterface(handle, DownloadInterface::kGuid, &gDownload));
  }
  const Handle handle = gDns.handle;
  TRY(OpenByDriver(handle, opened.dns));
  TRY(OpenByDriver(handle, opened.http));
  TRY(OpenByDriver(handle, opened.cable));
  return OpenByDriver(handle, opened.download);
}

}  // namespace foyer
