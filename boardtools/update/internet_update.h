#pragma once

// The update over the Internet, reached from the update utility when the build offers it: the connection comes up
// by DHCP or with fixed addresses, the server's name is resolved, the board's index file is read, and a newer BIOS is
// downloaded, unpacked, copied to the USB drives, checked and programmed by the same sequence as a file from a drive.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "boardtools/net/network_interfaces.h"
#include "boardtools/update/choice_buttons.h"
#include "boardtools/update/fixed_address.h"
#include "boardtools/update/index_file.h"
#include "boardtools/update/update_sequence.h"
#include "guisetup/core/gui_node.h"
#include "guisetup/popups/dialog.h"
#include "platform/services/event.h"

namespace foyer {

// True when the network stack is on. Otherwise asks to turn it on, and when the user agrees writes the two settings
// and "EnterQikUpdate", and resets; false when the user declines or a setting could not be read or written whole.
bool EnsureNetworkStackEnabled();

// The front end of the update over the Internet: its popup, whose panels are the connection type, the fixed
// addresses, the download and the error, and the connection, which stays up while the utility is open.
class InternetUpdate {
 public:
  enum class Mode : uint8_t { kDhcp = 1, kFixed = 2 };
  // What the error panel tells; the connection is torn down for the middle three.
  enum class NetworkError : uint8_t { kCable, kConnection, kIndex, kDownload, kUpToDate };

  InternetUpdate() = default;
  InternetUpdate(const InternetUpdate&) = delete;
  InternetUpdate& operator=(const InternetUpdate&) = delete;
  ~InternetUpdate();

  // The utility page's network button and the method page's Internet choice: opens the popup and returns when it
  // closed, or when the update sequence returned without a reset.
  void OpenInternetUpdate(UpdatePage& page);

  bool Online() const { return connected_; }
  Mode ConnectionMode() const { return mode_; }
  const FixedAddressFields& FixedAddresses() const { return fixed_; }
  const NetworkStationConfig& StationConfig() const { return config_; }

 private:
  enum class Panel : uint8_t { kClosed, kConnectionType, kFixedAddress, kDownload, kError };
  static constexpr size_t kOctetCount = kAddressRows * kOctetsPerRow;
  struct OctetSlot {
    InternetUpdate* popup;
    size_t index;
  };

  // Shows one panel in the popup and runs it until it gives way to the next.
  void SwitchNetworkSubpage(Panel panel);
  void HideNetworkSubpage();
  Panel RunConnectionType();
  Panel RunFixedAddress();
  Panel RunDownload(UpdatePage& page);
  Panel RunError();

  Panel OnConnectionNextButton();
  Panel OnDhcpButton();
  Panel OnFixedIpButton();
  Panel OnFixedIpOk();
  bool CheckFixedAddresses();
  Panel CloseInternetPopup() { return Panel::kClosed; }
  Panel OnFixedIpBack() { return Panel::kConnectionType; }
  Panel OnNetworkErrorOk() { return Panel::kClosed; }
  Panel DownloadAndUpdateBios(UpdatePage& page);
  // Opens or closes the download's progress box; EFI_INVALID_PARAMETER when it already is.
  Status ShowDownloadProgress(bool open);
  static void EFIAPI OnDownloadProgressTimer(EventHandle event, void* context);

  // The four clients, installed the first time and opened; false when any is missing.
  bool OpenNetworkInterfaces();
  Status ConnectUpdateServer(NetworkError& error);
  Panel FetchLatestBiosIndex();
  Panel ShowNetworkError(NetworkError error);
  void TearDownConnection();
  // A busy line under the panel's message, drawn at once because a long step follows.
  void SetNetworkNodeText(StringView text);

  static int64_t OnOctet(void* item, const ControlEvent& event, const void* value);

  gui::PopupDialog dialog_;
  tools::ChoiceButtons choices_;
  CLabel* busy_ = nullptr;
  std::array<CEditBox*, kOctetCount> octetBoxes_{};
  std::array<std::unique_ptr<gui::GuiItem>, kOctetCount> octetItems_;
  std::array<OctetSlot, kOctetCount> octetSlots_{};

  Mode mode_ = Mode::kDhcp;
  int32_t pending_ = tools::ChoiceButtons::kNone;
  bool connected_ = false;
  bool ipConfigured_ = false;  // the board's IPv4 configuration holds this connection's addresses
  std::string host_;
  size_t handleIndex_ = 0;
  FixedAddressFields fixed_{};
  NetworkStationConfig config_{};
  NetworkInterfaces net_;        // the four clients, as opened by the last connection attempt
  HttpContext* http_ = nullptr;  // the HTTP client's context while a connection stands
  Ipv4Address server_{};
  NetworkError error_ = NetworkError::kCable;
  std::optional<IndexEntry> newest_;
  void* progressBox_ = nullptr;
  String progressTitle_, progressText_;  // what the box says, which each drawn update repeats
  Event progressTimer_;
  bool progressShown_ = false;
};

}  // namespace foyer
