// Changes one byte of the board's "Setup" store through configuration routing, as the engine does for every buffer
// store, and reports the byte before and after; also which Form Browser 2 the firmware now has.

#include "platform/base/hex.h"
#include "platform/services/device_path.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/uefi/hii.h"
#include "platform/uefi/image.h"

namespace foyer {
namespace {

constexpr Guid kSetupGuid = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
constexpr Guid kStoresDeviceGuid = "2B7A64F1-5C0E-4D93-8E21-6A9F03D4C7B5"_guid;
constexpr uint16_t kPostDelay = 2016;

Result<String> SetupHeader() {
  for (const Handle handle : LocateHandles<HiiConfigAccessProtocol>()) {
    const DevicePathProtocol* path = GetHandleDevicePath(handle);
    if (path == nullptr) continue;
    const DevicePath copy = CloneDevicePath(path);
    const auto vendor = copy.Find<VendorHardwareNode>();
    if (!vendor || !(vendor->vendor == kStoresDeviceGuid)) continue;
    return u"GUID=" + BytesToHexConfig(BytesOf(kSetupGuid)) + u"&NAME=" + StringToHexConfig(u"Setup") + u"&PATH=" +
           BytesToHexConfig(copy.View());
  }
  return EFI_NOT_FOUND;
}

Result<uint8_t> ReadPostDelay(HiiConfigRoutingProtocol& routing, const String& header) {
  const String request = header + u"&OFFSET=7e0&WIDTH=1";
  const char16_t* progress = nullptr;
  char16_t* results = nullptr;
  TRY(routing.ExtractConfig(&routing, request.c_str(), &progress, &results));
  const PoolPtr<char16_t> owner(results);
  const StringView text = ViewOf(results);
  const size_t value = text.find(u"&VALUE=");
  if (value == StringView::npos) return EFI_NOT_FOUND;
  return static_cast<uint8_t>(LoadLittleEndian(HexTextToBytesLE(text.substr(value + 7))));
}

Status Check() {
  auto* routing = TRY(RequireProtocol<HiiConfigRoutingProtocol>());
  const String header = TRY(SetupHeader());
  const uint8_t was = TRY(ReadPostDelay(*routing, header));
  const uint8_t next = static_cast<uint8_t>(was + 1);
  const String configuration = header + u"&OFFSET=7e0&WIDTH=1&VALUE=" + BytesToHexText(BytesOf(next));
  const char16_t* progress = nullptr;
  TRY(routing->RouteConfig(routing, configuration.c_str(), &progress));
  const uint8_t now = TRY(ReadPostDelay(*routing, header));

  const std::vector<Handle> browsers = LocateHandles<FormBrowser2Protocol>();
  Status outside = EFI_NOT_FOUND;
  if (browsers.size() == 1) {
    auto* browser = HandleProtocol<FormBrowser2Protocol>(browsers[0]);
    size_t size = 0;
    outside = browser->BrowserCallback(browser, &size, nullptr, true, &kSetupGuid, u"Setup");
  }
  DebugPrint(u"values setup was=%d now=%d browsers=%d outside=%r", was, now, browsers.size(), outside);
  return EFI_SUCCESS;
}

}  // namespace

Status ImageMain(Handle, SystemTable*) {
  if (const Status status = Check(); Failed(status)) DebugPrint(u"values check failed: %r", status);
  return EFI_SUCCESS;
}

}  // namespace foyer
