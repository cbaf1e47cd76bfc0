#pragma once

// The update's four network clients as interfaces that other drivers can open: the DNS client, the HTTP client, the
// DHCP cable and the download. Each forwards to the clients that the update itself runs. They share one resolved
// server address: the DNS client's last answer, which the HTTP client connects to and names in its requests.

#include <optional>

#include "boardtools/net/download.h"
#include "boardtools/net/http_client.h"
#include "boardtools/update/index_file.h"
#include "platform/protocols/network_station.h"
#include "platform/uefi/types.h"

namespace foyer {

inline constexpr Status kDnsReplyRejected = EFI_WARN_UNKNOWN_GLYPH;

struct DnsClientInterface {
  static constexpr Guid kGuid = "523E5D4F-0EEA-44E3-9513-D15B92D20F96"_guid;
  Handle imageHandle;
  Handle handle;
  Status(EFIAPI* DNSDeviceHandle)(DnsClientInterface* self, size_t* count, Handle** handles);  // pool, the caller's
  // A context for the station address and resolver below, which the caller sets first.
  Status(EFIAPI* DNSInit)(DnsClientInterface* self, void** context, const uint8_t* subnetMask);
  Status(EFIAPI* DNSConnect)(DnsClientInterface* self, Handle device, const NetworkStationConfig* config,
                             void* context);
  // 0 with the address, a failure of the transport, or kDnsReplyRejected (1, a warning) for a reply that failed a
  // check; then the address held from before stays.
  Status(EFIAPI* DNS_GetIPbyName)(DnsClientInterface* self, void* context, const char* host);
  Status(EFIAPI* DNS_GetIdxIPbyName)(DnsClientInterface* self, void* context);
  uint8_t stationAddress[4];
  uint8_t serverAddress[4];
  uint8_t resolvedAddress[4];  // the last answer, 0.0.0.0 until one came
};

struct HttpClientInterface {
  static constexpr Guid kGuid = "91B026B9-6411-4E82-8426-3AB17C27FC56"_guid;
  Handle imageHandle;
  Handle handle;
  void* context;
  Status(EFIAPI* HttpDeviceHandle)(HttpClientInterface* self, size_t* count, Handle** handles);
  // Always succeeds; writes the address only when the text is a dotted address.
  Status(EFIAPI* StrToIpv4)(const char16_t* text, uint8_t* address);
  Status(EFIAPI* HTTPInit)(HttpClientInterface* self, void** context, const uint8_t* station, const uint8_t* mask);
  Status(EFIAPI* HTTPConnect)(HttpClientInterface* self, Handle device, const NetworkStationConfig* config,
                              void* context);
  Status(EFIAPI* GetIndexFile)(HttpClientInterface* self, void* context, const char* host, const char* path);
  UnusedSlot reserved;
  Status(EFIAPI* HTTPDisconnect)(HttpClientInterface* self, void* context);
};

struct CableInterface {
  static constexpr Guid kGuid = "AD5308BB-8507-4A42-A917-45370EDBCFFB"_guid;
  Handle imageHandle;
  Status(EFIAPI* CableDeviceHandle)(CableInterface* self, size_t* count, Handle** handles);
  Status(EFIAPI* Cable_Init)(CableInterface* self, Handle device, NetworkStationConfig* config);
  Status(EFIAPI* Stop)(CableInterface* self);  // nothing to stop: each exchange ends with its call
};

struct DownloadInterface {
  static constexpr Guid kGuid = "F43B7AC1-F230-4037-B208-095D64858CB6"_guid;
  void* context;  // an HTTP context, set by whoever made it
  // The image and its size are the context's, valid until its next download or HTTPDisconnect.
  Status(EFIAPI* Download_File)(DownloadInterface* self, const char* host, const char* path, Boolean unzip,
                                Boolean copyToUsb, const uint8_t** image, size_t* imageSize);
  Status(EFIAPI* DownloadFileProgress)(DownloadInterface* self, uint64_t* total, uint64_t* received);
};

// What HTTPInit makes: the command connection, and what the last index read and download brought.
struct HttpContext {
  HttpClient client;
  std::optional<IndexTable> index;
  std::optional<Download> download;
};

// The four as the update's front end calls them, opened on their handle by this driver.
struct NetworkInterfaces {
  DnsClientInterface* dns = nullptr;
  HttpClientInterface* http = nullptr;
  CableInterface* cable = nullptr;
  DownloadInterface* download = nullptr;
};

// Installs the four on a handle of their own the first time; later calls find them there. Then opens each on that
// handle by driver for `opened`. The handle lives until reset; the DNS and the HTTP client each keep the one context
// that their last DNSInit or HTTPInit made, and a new one replaces it.
Status InstallNetworkInterfaces(NetworkInterfaces& opened);

}  // namespace foyer
