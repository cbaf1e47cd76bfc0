#include "boardtools/update/internet_update.h"

#include <algorithm>
#include <optional>

#include "boardtools/net/cable.h"
#include "boardtools/net/dns_client.h"
#include "boardtools/net/download.h"
#include "boardtools/net/http_client.h"
#include "engine/strings/strings.h"
#include "engine/upcalls.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/popups/progress_box.h"
#include "platform/base/format.h"
#include "platform/services/event.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "strings/foyer/update.h"
#include "update_settings.h"

namespace foyer {
namespace {

constexpr VariableName kNetworkStackVariable{u"NetworkStackVar", "D1405D16-7AFC-4695-BB12-41459D3695A2"_guid};
constexpr VariableName kPlatformSetup{u"Setup", "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid};
constexpr VariableName kQuickUpdateVariable{u"EnterQikUpdate", "96569704-FCF8-4D11-9972-95C0E1FF65B7"_guid};
constexpr VariableName kFactoryModeVariable{u"FTMActiveFlag", "4034591C-48EA-4CDC-864F-E7CB61CFD0F2"_guid};
constexpr VariableName kDnsAddressVariable{u"DnsAddress", "519FBE61-6F75-4417-AC06-427AA426DFFF"_guid};
constexpr size_t kNetworkStackSize = 8, kSetupSize = 2676, kStackOnByte = 1967, kStackReadByte = 1960;
constexpr uint8_t kMessageAnswerOk = 0, kOkCancelButtons = 2;
constexpr int kDnsRetries = 2;
constexpr Duration kProgressPeriod = Milliseconds(100);
// The running BIOS as this build knows it, which the index is compared with.
constexpr uint64_t kRunningVersion = 3001;

enum class NetworkError { kCable, kConnection, kIndex, kDownload, kUpToDate };

void ShowNetworkError(NetworkError error) {
  switch (error) {
    case NetworkError::kCable:
    case NetworkError::kConnection:
      ShowEngineMessageBox(OwnText(str::kConnectionFailed), OwnText(str::kCheckConnection), kOkButton);
      break;
    case NetworkError::kIndex:
    case NetworkError::kDownload:
      ShowEngineMessageBox(OwnText(str::kFileNotFound), OwnText(str::kServerFailed), kOkButton);
      break;
    case NetworkError::kUpToDate: ShowEngineMessageBox(OwnText(str::kSmile), OwnText(str::kUpToDate), kOkButton); break;
  }
}

bool FactoryMode() {
  // An absent flag counts as the factory's, as the boards have always read it.
  const auto flag = ReadVariableAs<uint8_t>(kFactoryModeVariable);
  return !flag || *flag == 1;
}

struct Connection {
  NetworkStationConfig config{};
  std::optional<HttpClient> http;
  ~Connection() {
    http.reset();
    if (config.routes != nullptr) FreePool(config.routes);
  }
};

// DHCP on the first interface that leases, then the server's name through the resolver ("DnsAddress" when it is
// set, else the fallback, which a time-out also falls back to), then a connection to the server's port 80.
Result<Ipv4Address> ConnectUpdateServer(Connection& connection, std::string_view host) {
  const std::vector<Handle> devices = CableDeviceHandle();
  if (devices.empty()) {
    DebugPrint(u"update: zelocable->DeviceHandle = %r", EFI_NOT_FOUND);
    return EFI_NOT_FOUND;
  }
  size_t index = 0;
  Status status = Cable_Init(devices[0], connection.config);
  if (Failed(status) && devices.size() == 2) status = Cable_Init(devices[index = 1], connection.config);
  if (Failed(status)) {
    DebugPrint(u"update: zelocable->Start = %r", status);
    return status;
  }
  constexpr Guid kUdp4ServiceBinding = "83F01464-99BD-45E5-B383-AF6305D8E9E6"_guid;
  const std::vector<Handle> udp = LocateHandles(kUdp4ServiceBinding);
  if (udp.size() <= index) return EFI_NOT_FOUND;
  Ipv4Address resolver;
  std::copy(std::begin(settings::kFallbackResolver), std::end(settings::kFallbackResolver), resolver.begin());
  if (auto chosen = ReadVariableAs<Ipv4Address>(kDnsAddressVariable);
      chosen && std::any_of(chosen->begin(), chosen->end(), [](uint8_t b) { return b != 0; })) {
    resolver = *chosen;
  }
  Ipv4Address station, mask;
  std::copy(std::begin(connection.config.stationAddress), std::end(connection.config.stationAddress), station.begin());
  std::copy(std::begin(connection.config.subnetMask), std::end(connection.config.subnetMask), mask.begin());
  Ipv4Address server;
  for (int retry = 0;; ++retry) {
    DnsClient client(station, mask, resolver);
    if (const Status connected = client.DNSConnect(udp[index], &connection.config); Failed(connected)) {
      DebugPrint(u"update: zelodns->DNSConnect = %r", connected);
      return connected;
    }
    auto address = client.DNS_GetIPbyName(host);
    if (address) {
      server = *address;
      break;
    }
    // A reply that failed a check is a failure too: no address is taken from it.
    DebugPrint(u"update: zelodns->GetIPbyName = %r", address.status());
    if (address.status() != EFI_TIMEOUT || retry == kDnsRetries) return address.status();
    std::copy(std::begin(settings::kFallbackResolver), std::end(settings::kFallbackResolver), resolver.begin());
  }
  const std::vector<Handle> tcp = HttpDeviceHandle();
  if (tcp.size() <= index) {
    DebugPrint(u"update: zelohttp->DeviceHandle = %r", EFI_NOT_FOUND);
    return EFI_NOT_FOUND;
  }
  connection.http.emplace(station, mask);
  if (const Status connected = connection.http->HTTPConnect(tcp[index], &connection.config, server);
      Failed(connected)) {
    DebugPrint(u"update: zelohttp->HTTPConnect = %r", connected);
    return connected;
  }
  DebugPrint(u"update: the server answers on port %d", HttpClient::kServerPort);
  return server;
}

// The download's progress box, fed by a timer that only draws; the timer goes before the box.
class ProgressShown {
 public:
  ProgressShown() {
    (void)gui::ShowProgressBox(ProgressOperation::kOpen, OwnText(str::kNetworkTitle),
                               OwnText(str::kDownloadingFromInternet), 0, &box_);
    if (auto timer = CreateTimerEvent(TimerType::Periodic, kProgressPeriod, OnDownloadProgressTimer, this)) {
      timer_ = std::move(*timer);
    }
  }
  ~ProgressShown() {
    timer_.Close();
    (void)gui::ShowProgressBox(ProgressOperation::kClose, {}, {}, 0, &box_);
  }

 private:
  static void EFIAPI OnDownloadProgressTimer(EventHandle, void* context) {
    auto& self = *static_cast<ProgressShown*>(context);
    const auto [total, received] = DownloadFileProgress();
    if (total == 0) return;
    (void)gui::ShowProgressBox(ProgressOperation::kUpdate, {}, {},
                               static_cast<uint8_t>(std::min<uint64_t>(received * 100 / total, 100)), &self.box_);
  }

  void* box_ = nullptr;
  Event timer_;
};

}  // namespace

bool EnsureNetworkStackEnabled() {
  uint32_t stackAttributes = 0, setupAttributes = 0;
  auto stack = ReadVariableAlloc(kNetworkStackVariable, &stackAttributes);
  auto setup = ReadVariableAlloc(kPlatformSetup, &setupAttributes);
  const bool whole = stack && stack->size() >= kNetworkStackSize && setup && setup->size() >= kSetupSize;
  if (whole && (*stack)[0] == 1 && ((*setup)[kStackOnByte] == 1 || (*setup)[kStackReadByte] != 1)) return true;
  if (ShowEngineMessageBox(OwnText(str::kInternetUpdateTitle), OwnText(str::kEnableNetworkQuestion), kYesNoButtons) !=
      kMessageAnswerOk) {
    return false;
  }
  // Only settings read whole are written back, and only a finished write resets.
  bool written = whole;
  if (written) {
    (*stack)[0] = 1;
    (*setup)[kStackOnByte] = 1;
    written =
        Succeeded(WriteVariable(kNetworkStackVariable, stackAttributes, ByteSpan(stack->data(), stack->size()))) &&
        Succeeded(WriteVariable(kPlatformSetup, setupAttributes, ByteSpan(setup->data(), setup->size()))) &&
        Succeeded(WriteVariableAs(kQuickUpdateVariable, kPersistentBoot, uint8_t{1}));
  }
  if (!written) {
    DebugPrint(u"update: the network settings could not be changed");
    ShowNetworkError(NetworkError::kCable);
    return false;
  }
  ResetSystem(ResetType::Cold);
  return false;
}

namespace {

// The board's index file: its newest release when that is newer than the running BIOS, else the user is told why not.
std::optional<IndexEntry> FetchLatestBiosIndex(const std::string& host, const Ipv4Address& server, bool& online) {
  const std::string indexPath =
      std::string("/pub/ZELO/mb/idx") + (FactoryMode() ? "/CML/private/" : "/CML/") + settings::kModelPathName + ".idx";
  const auto index = GetIndexFile(host, indexPath, server);
  if (!index) {
    DebugPrint(u"update: the index could not be read: %r", index.status());
    online = false;
    ShowNetworkError(NetworkError::kIndex);
    return std::nullopt;
  }
  online = true;
  const IndexEntry& newest = index->entries[0];
  DebugPrint(u"update: the server offers %ld", newest.version);
  if (newest.version <= kRunningVersion) {
    ShowNetworkError(NetworkError::kUpToDate);
    return std::nullopt;
  }
  return newest;
}

// Asks, downloads the release behind the progress box, and runs the update sequence on it.
void DownloadAndUpdateBios(UpdatePage& page, const std::string& host, const Ipv4Address& server,
                           const IndexEntry& newest) {
  const auto path = DownloadPath(newest);
  if (!path) {
    ShowNetworkError(NetworkError::kIndex);
    return;
  }
  if (ShowEngineMessageBox(
          OwnText(str::kNote),
          OwnText(str::kLatestBiosFile) + u" " + newest.romName + u"\n" + OwnText(str::kDownloadQuestion),
          kOkCancelButtons) != kMessageAnswerOk) {
    return;
  }
  Result<Download> download = EFI_NOT_READY;
  {
    const ProgressShown progress;
    download = Download_File(host, ToAscii(*path), server, true, true);
  }
  if (!download) {
    ShowNetworkError(NetworkError::kDownload);
    return;
  }
  UpdateRequest request;
  request.image = ByteSpan(download->rom.image.data(), download->rom.image.size());
  request.downloaded = true;
  (void)RunUpdateSequence(request, page);
}

}  // namespace

void OpenInternetUpdate(UpdatePage& page, bool& online) {
  if (!EnsureNetworkStackEnabled()) return;
  const std::string host = FactoryMode() ? settings::kUploadHost : settings::kDownloadHost;
  {
    gui::PopupDialog choice;
    choice.Open(OwnText(str::kNetworkConnection), OwnText(str::kChooseConnection),
                {OwnText(str::kDhcp), OwnText(str::kNetworkCancel)});
    constexpr int32_t kDhcpButton = 0;
    if (choice.RunModal() != kDhcpButton) return;
  }
  Connection connection;
  const auto server = ConnectUpdateServer(connection, host);
  if (!server) {
    online = false;
    ShowNetworkError(NetworkError::kConnection);
    return;
  }
  if (const auto newest = FetchLatestBiosIndex(host, *server, online))
    DownloadAndUpdateBios(page, host, *server, *newest);
}

}  // namespace foyer
