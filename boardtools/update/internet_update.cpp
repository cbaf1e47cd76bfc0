#include "boardtools/update/internet_update.h"

#include <algorithm>
#include <optional>

#include "boardtools/net/cable.h"
#include "boardtools/net/dns_client.h"
#include "boardtools/net/download.h"
#include "boardtools/net/http_client.h"
#include "boardtools/net/network_interfaces.h"
#include "engine/strings/strings.h"
#include "engine/upcalls.h"
#include "guisetup/core/item_events.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/popups/progress_box.h"
#include "platform/base/format.h"
#include "platform/graphics/theme.h"
#include "platform/services/event.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "strings/foyer/update.h"
#include "update_settings.h"
#include "widgets/controls/control_support.h"
#include "widgets/core/application.h"
#include "widgets/core/compositor.h"

namespace foyer {
namespace {

constexpr VariableName kNetworkStackVariable{u"NetworkStackVar", "D1405D16-7AFC-4695-BB12-41459D3695A2"_guid};
constexpr VariableName kPlatformSetup{u"Setup", "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid};
constexpr VariableName kQuickUpdateVariable{u"EnterQikUpdate", "96569704-FCF8-4D11-9972-95C0E1FF65B7"_guid};
constexpr VariableName kFactoryModeVariable{u"FTMActiveFlag", "4034591C-48EA-4CDC-864F-E7CB61CFD0F2"_guid};
constexpr VariableName kDnsAddressVariable{u"DnsAddress", "519FBE61-6F75-4417-AC06-427AA426DFFF"_guid};
constexpr size_t kNetworkStackSize = 8, kSetupSize = 2676, kStackOnByte = 1967, kStackReadByte = 1960;
constexpr int kDnsRetries = 2;
constexpr Duration kProgressPeriod = Milliseconds(100);
// The running BIOS as this build knows it, which the index is compared with.
constexpr uint64_t kRunningVersion = 3001;

constexpr StringId kErrorTexts[][2] = {
    {str::kConnectionFailed, str::kCheckConnection},
    {str::kConnectionFailed, str::kCheckConnection},
    {str::kFileNotFound, str::kServerFailed},
    {str::kFileNotFound, str::kServerFailed},
    {str::kSmile, str::kUpToDate},
};
constexpr StringId kBadRowTexts[] = {str::kBadIpAddress, str::kBadSubnetMask, str::kBadGateway, str::kBadDnsServer};
constexpr StringId kRowLabels[] = {str::kIpAddressLabel, str::kSubnetMaskLabel, str::kGatewayLabel,
                                   str::kDnsServerLabel};
// The answers of the connection-type panel's two choices, after its own buttons'.
constexpr int32_t kDhcpChoice = 0, kFixedIpChoice = 1, kChoiceAnswer = 10;
constexpr int32_t kNextButton = 0, kOkButtonIndex = 1;
constexpr uint16_t kOctetEntryMost = 999;  // what a box takes; its item cuts it to the octet's limit

// The popup's layout, on the 1024 x 768 grid.
namespace layout {
constexpr int32_t kPanelWidth = 640;
constexpr int32_t kBusyHeight = 24, kBusyGap = 16;
constexpr int32_t kRowHeight = 44, kLabelWidth = 220, kBoxWidth = 64, kBoxHeight = 34, kDotWidth = 20;
}  // namespace layout

bool FactoryMode() {
  // An absent flag counts as the factory's, as the boards have always read it.
  const auto flag = ReadVariableAs<uint8_t>(kFactoryModeVariable);
  return !flag || *flag == 1;
}

Ipv4Address FallbackResolver() {
  Ipv4Address resolver;
  std::copy(std::begin(settings::kFallbackResolver), std::end(settings::kFallbackResolver), resolver.begin());
  return resolver;
}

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
    ShowEngineMessageBox(OwnText(str::kConnectionFailed), OwnText(str::kCheckConnection), kOkButton);
    return false;
  }
  ResetSystem(ResetType::Cold);
  return false;
}

InternetUpdate::~InternetUpdate() {
  if (progressShown_) (void)ShowDownloadProgress(false);
  TearDownConnection();
}

// The download's progress box, fed by a timer that only draws; the timer goes before the box.
Status InternetUpdate::ShowDownloadProgress(bool open) {
  if (open == progressShown_) return EFI_INVALID_PARAMETER;
  progressShown_ = open;
  if (!open) {
    progressTimer_.Close();
    return gui::ShowProgressBox(ProgressOperation::kClose, {}, {}, 0, &progressBox_);
  }
  progressTitle_ = OwnText(str::kNetworkTitle);
  progressText_ = OwnText(str::kDownloadingFromInternet);
  const Status shown = gui::ShowProgressBox(ProgressOperation::kOpen, progressTitle_, progressText_, 0, &progressBox_);
  if (auto timer = CreateTimerEvent(TimerType::Periodic, kProgressPeriod, OnDownloadProgressTimer, this)) {
    progressTimer_ = std::move(*timer);
  }
  return shown;
}

void EFIAPI InternetUpdate::OnDownloadProgressTimer(EventHandle, void* context) {
  auto& self = *static_cast<InternetUpdate*>(context);
  uint64_t total = 0, received = 0;
  if (self.net_.download == nullptr) return;
  (void)self.net_.download->DownloadFileProgress(self.net_.download, &total, &received);
  if (total == 0) return;
  // Only drawn: a key or click in mid-download waits until the transfer is over.
  (void)gui::DrawProgressBoxUpdate(self.progressTitle_, self.progressText_,
                                   static_cast<uint8_t>(std::min<uint64_t>(received * 100 / total, 100)),
                                   self.progressBox_);
}

void InternetUpdate::OpenInternetUpdate(UpdatePage& page) {
  if (!EnsureNetworkStackEnabled()) return;
  host_ = FactoryMode() ? settings::kUploadHost : settings::kDownloadHost;
  pending_ = tools::ChoiceButtons::kNone;
  Panel panel = Panel::kConnectionType;
  if (connected_) {
    // A connection that is still up goes straight to the index.
    SwitchNetworkSubpage(Panel::kConnectionType);
    SetNetworkNodeText(OwnText(str::kNetworkBusy));
    panel = FetchLatestBiosIndex();
  }
  while (panel != Panel::kClosed) {
    switch (panel) {
      case Panel::kConnectionType: panel = RunConnectionType(); break;
      case Panel::kFixedAddress: panel = RunFixedAddress(); break;
      case Panel::kDownload: panel = RunDownload(page); break;
      case Panel::kError: panel = RunError(); break;
      case Panel::kClosed: break;
    }
  }
  HideNetworkSubpage();
}

void InternetUpdate::HideNetworkSubpage() {
  dialog_.Close();
  busy_ = nullptr;
  octetBoxes_ = {};
}

void InternetUpdate::SwitchNetworkSubpage(Panel panel) {
  using namespace layout;
  HideNetworkSubpage();
  const int32_t busyRoom = ScaledY(kBusyHeight + kBusyGap);
  switch (panel) {
    case Panel::kConnectionType:
      dialog_.Open(OwnText(str::kNetworkConnection), OwnText(str::kChooseConnection),
                   {OwnText(str::kNetworkNext), OwnText(str::kNetworkCancel)}, 0,
                   ScaledY(tools::ChoiceButtons::kHeight) + busyRoom, kPanelWidth);
      choices_.Build(dialog_, 0, {OwnText(str::kDhcp), OwnText(str::kFixedIp)});
      choices_.Choose(pending_);
      choices_.onAct = [this](int32_t choice) { dialog_.Answer(kChoiceAnswer + choice); };
      CApplication::Instance().SetFocusView(choices_.Button(kDhcpChoice)->GetView());
      break;
    case Panel::kFixedAddress: {
      dialog_.Open(OwnText(str::kFixedIp), OwnText(str::kEnterAddresses),
                   {OwnText(str::kNetworkBack), OwnText(str::kNetworkOk)}, kOkButtonIndex,
                   ScaledY(kAddressRows * kRowHeight) + busyRoom, kPanelWidth);
      for (size_t row = 0; row < kAddressRows; ++row) {
        const int32_t y = static_cast<int32_t>(row) * kRowHeight;
        dialog_.AddText(0, y + (kBoxHeight - theme::kBody - 6) / 2, kLabelWidth, theme::kDialogText, theme::kText,
                        OwnText(kRowLabels[row]));
        for (size_t column = 0; column < kOctetsPerRow; ++column) {
          const int32_t x = kLabelWidth + static_cast<int32_t>(column) * (kBoxWidth + kDotWidth);
          if (column > 0) {
            CLabel* dot = dialog_.AddText(x - kDotWidth, y + 2, kDotWidth, theme::kHeading, theme::kMutedText, u".");
            dot->horizontalAlign = kLabelCenter;
          }
          const size_t index = row * kOctetsPerRow + column;
          auto* box = Adopt(new CEditBox(dialog_.Panel()));
          CView* view = box->GetView();
          view->SetX(dialog_.ContentX() + ScaledX(x));
          view->SetY(dialog_.ContentY() + ScaledY(y));
          view->SetWidth(ScaledX(kBoxWidth));
          view->SetHeight(ScaledY(kBoxHeight));
          gui::PopupDialog::StyleField(box, theme::kFieldText);
          box->Label()->horizontalAlign = kLabelCenter;
          box->commitOnLeave = true;
          box->SetValueType(kValueU16);
          box->SetEditorType(kEditorUnsigned16);
          box->SetOptions(new NumericEditor<uint16_t>{{kEditorUnsigned16}, 0, kOctetEntryMost, 1, kDisplayUnsigned});
          if (!octetItems_[index]) {
            octetItems_[index] = gui::NewCustomItem(gui::item_kind::kFirstAddressOctet + static_cast<uint32_t>(index),
                                                    std::make_unique<gui::GuiItemPayload>());
          }
          octetSlots_[index] = {this, index};
          box->SetBoundItem(&octetSlots_[index]);
          box->SetChangeCallback(&InternetUpdate::OnOctet);
          box->SetValue(BoundInteger(fixed_.octets[index], sizeof(uint16_t)));
          box->SetState(kStateNormal);
          octetBoxes_[index] = box;
          dialog_.AddFocusable(box);
        }
      }
      CApplication::Instance().SetFocusView(octetBoxes_[0]->GetView());
      break;
    }
    case Panel::kDownload:
      dialog_.Open(OwnText(str::kNote),
                   OwnText(str::kLatestBiosFile) + u" " + (newest_ ? newest_->romName : String()) + u"\n" +
                       OwnText(str::kDownloadQuestion),
                   {OwnText(str::kNetworkOk), OwnText(str::kNetworkCancel)}, 0, busyRoom - ScaledY(kBusyGap),
                   kPanelWidth);
      break;
    case Panel::kError: {
      const auto texts = kErrorTexts[static_cast<size_t>(error_)];
      dialog_.Open(OwnText(texts[0]), OwnText(texts[1]), {OwnText(str::kNetworkOk)}, 0, 0, kPanelWidth);
      break;
    }
    case Panel::kClosed: return;
  }
  if (panel != Panel::kError) {
    // The busy line stands last in the content room, hidden until a long step starts.
    const int32_t room = panel == Panel::kConnectionType ? tools::ChoiceButtons::kHeight
                         : panel == Panel::kFixedAddress ? kAddressRows * kRowHeight
                                                         : 0;
    busy_ = dialog_.AddText(0, room + (room > 0 ? kBusyGap : 0), dialog_.ContentWidth(), theme::kDialogText,
                            theme::kAccent);
    busy_->GetView()->SetVisible(false);
  }
}

void InternetUpdate::SetNetworkNodeText(StringView text) {
  if (busy_ == nullptr) return;
  busy_->SetText(text);
  busy_->GetView()->SetVisible(true);
  CCompositor::Instance().Flush();
}

InternetUpdate::Panel InternetUpdate::RunConnectionType() {
  SwitchNetworkSubpage(Panel::kConnectionType);
  // "Next" acts on the choice made, and does nothing before one is.
  dialog_.onAnswer = [this](int32_t answer) {
    return answer != kNextButton || choices_.Chosen() != tools::ChoiceButtons::kNone;
  };
  const int32_t answer = dialog_.RunModal();
  pending_ = choices_.Chosen();
  if (answer == kNextButton) return OnConnectionNextButton();
  if (answer == kChoiceAnswer + kDhcpChoice) return OnDhcpButton();
  if (answer == kChoiceAnswer + kFixedIpChoice) return OnFixedIpButton();
  return CloseInternetPopup();
}

InternetUpdate::Panel InternetUpdate::OnConnectionNextButton() {
  return pending_ == kFixedIpChoice ? OnFixedIpButton() : OnDhcpButton();
}

InternetUpdate::Panel InternetUpdate::OnFixedIpButton() {
  mode_ = Mode::kFixed;
  return Panel::kFixedAddress;
}

InternetUpdate::Panel InternetUpdate::OnDhcpButton() {
  mode_ = Mode::kDhcp;
  SetNetworkNodeText(OwnText(str::kNetworkBusy));
  (void)OpenNetworkInterfaces();
  handleIndex_ = 0;
  NetworkError error = NetworkError::kCable;
  if (Failed(ConnectUpdateServer(error))) return ShowNetworkError(error);
  return FetchLatestBiosIndex();
}

int64_t InternetUpdate::OnOctet(void* item, const ControlEvent& event, const void* value) {
  if (event.code != kEventActivated || value == nullptr) return 0;
  const OctetSlot slot = *static_cast<OctetSlot*>(item);
  InternetUpdate& self = *slot.popup;
  // The octet's item keeps the typed value, cut to what the octet may hold, and the box shows what was kept.
  gui::GuiItem* octet = self.octetItems_[slot.index].get();
  (void)gui::GuiOnItemEvent(octet, event, value);
  self.fixed_.octets[slot.index] = static_cast<uint16_t>(octet->payload->number);
  if (CEditBox* box = self.octetBoxes_[slot.index])
    box->SetValue(BoundInteger(octet->payload->number, sizeof(uint16_t)));
  return 0;
}

bool InternetUpdate::CheckFixedAddresses() {
  // Each box hands over what it holds, as Enter in it would.
  for (CEditBox* box : octetBoxes_) {
    if (box != nullptr) (void)box->HandleKey(ActionCode::kEnter);
  }
  const auto bad = FirstInvalidAddressRow(fixed_);
  if (!bad) return true;
  DebugPrint(u"update: the fixed address of row %d is refused", static_cast<int>(*bad));
  ShowEngineMessageBox(OwnText(str::kFixedIp), OwnText(kBadRowTexts[static_cast<size_t>(*bad)]), kOkButton);
  if (CEditBox* first = octetBoxes_[static_cast<size_t>(*bad) * kOctetsPerRow])
    CApplication::Instance().SetFocusView(first->GetView());
  return false;
}

InternetUpdate::Panel InternetUpdate::RunFixedAddress() {
  SwitchNetworkSubpage(Panel::kFixedAddress);
  dialog_.onAnswer = [this](int32_t answer) { return answer != kOkButtonIndex || CheckFixedAddresses(); };
  const int32_t answer = dialog_.RunModal();
  if (answer == kOkButtonIndex) return OnFixedIpOk();
  return OnFixedIpBack();
}

InternetUpdate::Panel InternetUpdate::OnFixedIpOk() {
  SetNetworkNodeText(OwnText(str::kNetworkBusy));
  (void)OpenNetworkInterfaces();
  // Each interface that takes a fixed address carries the board's mark; the second is tried when there are two.
  const size_t interfaces = LocateHandles(NetworkInterfaceMark::kGuid).size();
  if (interfaces == 0) {
    // Nothing can take the addresses: the handler ends, and the panel stays with what was typed.
    DebugPrint(u"update: no network interface takes a fixed address: %r", EFI_NOT_FOUND);
    return Panel::kFixedAddress;
  }
  handleIndex_ = 0;
  NetworkError error = NetworkError::kCable;
  Status status = ConnectUpdateServer(error);
  if (Failed(status) && interfaces == 2) {
    handleIndex_ = 1;
    error = NetworkError::kCable;
    status = ConnectUpdateServer(error);
  }
  if (Failed(status)) return ShowNetworkError(error);
  return FetchLatestBiosIndex();
}

bool InternetUpdate::OpenNetworkInterfaces() {
  if (const Status opened = InstallNetworkInterfaces(net_); Failed(opened)) {
    DebugPrint(u"update: the network clients could not be opened: %r", opened);
    net_ = {};
    return false;
  }
  return true;
}

namespace {

// A client's handle list, taken over from the pool.
std::vector<Handle> HandleListOf(Status listed, size_t count, Handle* handles) {
  std::vector<Handle> found;
  if (Succeeded(listed) && handles != nullptr) found.assign(handles, handles + count);
  if (handles != nullptr) FreePool(handles);
  return found;
}

Ipv4Address AddressOf(const uint8_t* bytes) { return {bytes[0], bytes[1], bytes[2], bytes[3]}; }

}  // namespace

// The station configuration by DHCP on the first interface that leases, or from the fixed addresses; then the
// server's name through the resolver ("DnsAddress" when it is set, else the fallback, which a time-out also falls
// back to; the entered one for a fixed connection), then a connection to the server's port 80, each step through the
// client that the update installed. On a failure `error` tells what the error panel shows.
Status InternetUpdate::ConnectUpdateServer(NetworkError& error) {
  TearDownConnection();
  error = NetworkError::kCable;
  if (net_.dns == nullptr) return EFI_NOT_FOUND;
  Ipv4Address resolver = FallbackResolver();
  if (mode_ == Mode::kDhcp) {
    size_t count = 0;
    Handle* handles = nullptr;
    const Status listed = net_.cable->CableDeviceHandle(net_.cable, &count, &handles);
    const std::vector<Handle> devices = HandleListOf(listed, count, handles);
    if (devices.empty()) {
      DebugPrint(u"update: zelocable->DeviceHandle = %r", Failed(listed) ? listed : EFI_NOT_FOUND);
      return Failed(listed) ? listed : EFI_NOT_FOUND;
    }
    Status status = net_.cable->Cable_Init(net_.cable, devices[0], &config_);
    if (Failed(status) && devices.size() == 2)
      status = net_.cable->Cable_Init(net_.cable, devices[handleIndex_ = 1], &config_);
    if (Failed(status)) {
      DebugPrint(u"update: zelocable->Start = %r", status);
      return status;
    }
    if (auto chosen = ReadVariableAs<Ipv4Address>(kDnsAddressVariable);
        chosen && std::any_of(chosen->begin(), chosen->end(), [](uint8_t b) { return b != 0; })) {
      resolver = *chosen;
    }
  } else {
    TRY(FillFixedStationConfig(fixed_, config_));
    resolver = fixed_.Row(AddressRow::kDnsServer);
  }
  error = NetworkError::kConnection;
  size_t count = 0;
  Handle* handles = nullptr;
  Status listed = net_.dns->DNSDeviceHandle(net_.dns, &count, &handles);
  const std::vector<Handle> udp = HandleListOf(listed, count, handles);
  if (udp.size() <= handleIndex_) {
    // The DNS client goes until the next attempt opens it again.
    (void)Boot().CloseProtocol(net_.dns->handle, &DnsClientInterface::kGuid, ImageHandle(), net_.dns->handle);
    net_.dns = nullptr;
    DebugPrint(u"update: zelodns->DNSDeviceHandle = %r", Failed(listed) ? listed : EFI_NOT_FOUND);
    return Failed(listed) ? listed : EFI_NOT_FOUND;
  }
  const Ipv4Address station = AddressOf(config_.stationAddress), mask = AddressOf(config_.subnetMask);
  DebugPrint(u"update: station %d.%d.%d.%d, resolver %d.%d.%d.%d", station[0], station[1], station[2], station[3],
             resolver[0], resolver[1], resolver[2], resolver[3]);
  std::copy(station.begin(), station.end(), net_.dns->stationAddress);
  for (int retry = 0;; ++retry) {
    std::copy(resolver.begin(), resolver.end(), net_.dns->serverAddress);
    void* lookup = nullptr;
    if (const Status made = net_.dns->DNSInit(net_.dns, &lookup, config_.subnetMask); Failed(made)) {
      DebugPrint(u"update: zelodns->DNSInit = %r", made);
      return made;
    }
    if (const Status connected = net_.dns->DNSConnect(net_.dns, udp[handleIndex_], &config_, lookup);
        Failed(connected)) {
      DebugPrint(u"update: zelodns->DNSConnect = %r", connected);
      return connected;
    }
    const Status resolved = net_.dns->DNS_GetIPbyName(net_.dns, lookup, host_.c_str());
    if (resolved == EFI_SUCCESS) break;
    // A reply that failed a check (a warning) is a failure too: no address is taken from it.
    DebugPrint(u"update: zelodns->GetIPbyName = %r", resolved);
    if (resolved != EFI_TIMEOUT || retry == kDnsRetries) {
      // The caller of a fixed connection tells of it, after it tried the other interface.
      if (mode_ == Mode::kFixed) error = NetworkError::kCable;
      return Failed(resolved) ? resolved : EFI_NOT_FOUND;
    }
    resolver = FallbackResolver();
  }
  server_ = AddressOf(net_.dns->resolvedAddress);
  count = 0;
  handles = nullptr;
  listed = net_.http->HttpDeviceHandle(net_.http, &count, &handles);
  const std::vector<Handle> tcp = HandleListOf(listed, count, handles);
  if (tcp.size() <= handleIndex_) {
    DebugPrint(u"update: zelohttp->DeviceHandle = %r", Failed(listed) ? listed : EFI_NOT_FOUND);
    return Failed(listed) ? listed : EFI_NOT_FOUND;
  }
  // The transfers go through the firmware's HTTP layer, which sends from the interface's own IPv4 configuration and
  // resolves the server's name itself: it gets this connection's addresses, its gateway and the resolver that
  // answered.
  Ipv4Address gateway{};
  for (uint32_t i = 0; config_.routes != nullptr && i < config_.routeCount; ++i) {
    if (const Ipv4Address via = AddressOf(config_.routes[i].gateway); via != Ipv4Address{}) gateway = via;
  }
  ipConfigured_ = true;
  if (const Status configured = ConfigureIP(station, mask, gateway, resolver); Failed(configured)) {
    DebugPrint(u"update: the board's IPv4 configuration = %r", configured);
  }
  void* transfer = nullptr;
  if (const Status made = net_.http->HTTPInit(net_.http, &transfer, config_.stationAddress, config_.subnetMask);
      Failed(made)) {
    DebugPrint(u"update: zelohttp->HTTPInit = %r", made);
    return made;
  }
  const Status connected = net_.http->HTTPConnect(net_.http, tcp[handleIndex_], &config_, transfer);
  if (Failed(connected)) {
    DebugPrint(u"update: zelohttp->HTTPConnect = %r", connected);
    (void)net_.http->HTTPDisconnect(net_.http, transfer);
    return connected;
  }
  http_ = static_cast<HttpContext*>(transfer);
  net_.http->context = net_.download->context = transfer;
  if (connected != EFI_SUCCESS) return connected;
  DebugPrint(u"update: the server answers on port %d", HttpClient::kServerPort);
  connected_ = true;
  return EFI_SUCCESS;
}

void InternetUpdate::TearDownConnection() {
  if (http_ != nullptr && net_.http != nullptr) (void)net_.http->HTTPDisconnect(net_.http, http_);
  http_ = nullptr;
  if (net_.cable != nullptr && mode_ == Mode::kDhcp) (void)net_.cable->Stop(net_.cable);
  if (ipConfigured_) ReleaseIPConfiguration();
  ipConfigured_ = false;
  if (config_.routes != nullptr) FreePool(config_.routes);
  config_ = {};
  connected_ = false;
}

// The board's index file: the download panel for its newest release when that is newer than the running BIOS, else
// the error panel tells why not.
InternetUpdate::Panel InternetUpdate::FetchLatestBiosIndex() {
  const std::string indexPath =
      std::string("/pub/ZELO/mb/idx") + (FactoryMode() ? "/CML/private/" : "/CML/") + settings::kModelPathName + ".idx";
  const Status read =
      http_ == nullptr ? EFI_NOT_READY : net_.http->GetIndexFile(net_.http, http_, host_.c_str(), indexPath.c_str());
  if (Failed(read) || !http_->index || http_->index->entries.empty()) {
    DebugPrint(u"update: the index could not be read: %r", Failed(read) ? read : EFI_NOT_FOUND);
    return ShowNetworkError(NetworkError::kIndex);
  }
  newest_ = http_->index->entries[0];
  DebugPrint(u"update: the server offers %ld", newest_->version);
  if (newest_->version <= kRunningVersion) return ShowNetworkError(NetworkError::kUpToDate);
  return Panel::kDownload;
}

InternetUpdate::Panel InternetUpdate::ShowNetworkError(NetworkError error) {
  if (error == NetworkError::kConnection || error == NetworkError::kIndex || error == NetworkError::kDownload) {
    TearDownConnection();
  }
  error_ = error;
  DebugPrint(u"update: the error panel tells of error %d", static_cast<int>(error));
  return Panel::kError;
}

InternetUpdate::Panel InternetUpdate::RunError() {
  SwitchNetworkSubpage(Panel::kError);
  dialog_.onAnswer = nullptr;
  (void)dialog_.RunModal();
  return OnNetworkErrorOk();
}

InternetUpdate::Panel InternetUpdate::RunDownload(UpdatePage& page) {
  SwitchNetworkSubpage(Panel::kDownload);
  dialog_.onAnswer = nullptr;
  if (dialog_.RunModal() != 0) return CloseInternetPopup();
  return DownloadAndUpdateBios(page);
}

// Downloads the release behind the progress box, and runs the update sequence on it.
InternetUpdate::Panel InternetUpdate::DownloadAndUpdateBios(UpdatePage& page) {
  if (!newest_) return CloseInternetPopup();
  const auto path = DownloadPath(*newest_);
  if (!path) return ShowNetworkError(NetworkError::kIndex);
  SetNetworkNodeText(OwnText(str::kDownloadingWait));
  (void)ShowDownloadProgress(true);
  const uint8_t* image = nullptr;
  size_t imageSize = 0;
  const std::string asciiPath = ToAscii(*path);
  const Status downloaded = net_.download == nullptr
                                ? EFI_NOT_READY
                                : net_.download->Download_File(net_.download, host_.c_str(), asciiPath.c_str(), true,
                                                               true, &image, &imageSize);
  (void)ShowDownloadProgress(false);
  if (Failed(downloaded) || image == nullptr) {
    DebugPrint(u"update: the download failed: %r", Failed(downloaded) ? downloaded : EFI_NOT_FOUND);
    return ShowNetworkError(NetworkError::kDownload);
  }
  // The page shows the programming, so the popup goes first.
  HideNetworkSubpage();
  UpdateRequest request;
  request.image = ByteSpan(image, imageSize);
  request.downloaded = true;
  (void)RunUpdateSequence(request, page);
  return CloseInternetPopup();
}

}  // namespace foyer
