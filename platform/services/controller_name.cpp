#include "platform/services/controller_name.h"

#include "platform/services/device_path.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "platform/services/system.h"
#include "platform/uefi/usb.h"

namespace foyer {
namespace {

std::optional<String> AskAgent(Handle agent, Handle controller, Handle child) {
  struct Try {
    const Guid* guid;
    const char* language;
  };
  constexpr Try kTries[] = {{&ComponentName2Protocol::kGuid, "en-US"},
                            {&ComponentName2Protocol::kGuid, "en"},
                            {&ComponentName2Protocol::kFirstVersionGuid, "eng"}};
  for (const Try& attempt : kTries) {
    auto* naming = HandleProtocol<ComponentName2Protocol>(agent, *attempt.guid);
    char16_t* name = nullptr;
    if (naming != nullptr && Succeeded(naming->GetControllerName(naming, controller, child, attempt.language, &name)) &&
        name != nullptr) {
      return String(name);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<String> AskControllerName(Handle controller, Handle child, bool* childFound) {
  if (childFound != nullptr) *childFound = false;
  Guid** protocols = nullptr;
  size_t protocolCount = 0;
  if (Failed(Boot().ProtocolsPerHandle(controller, &protocols, &protocolCount))) return std::nullopt;
  std::optional<String> name;
  for (size_t p = 0; p < protocolCount && !name; ++p) {
    if (*protocols[p] == DiskIoProtocol::kGuid) continue;
    OpenProtocolInformationEntry* entries = nullptr;
    size_t count = 0;
    if (Failed(Boot().OpenProtocolInformation(controller, protocols[p], &entries, &count))) continue;
    for (size_t e = 0; e < count && !name; ++e) {
      const OpenProtocolInformationEntry& entry = entries[e];
      const bool fits = child == nullptr
                            ? entry.attributes == static_cast<uint32_t>(OpenAttribute::ByDriver)
                            : entry.attributes == static_cast<uint32_t>(OpenAttribute::ByChildController) &&
                                  entry.controller == child;
      if (!fits) continue;
      if (child != nullptr && childFound != nullptr) *childFound = true;
      name = AskAgent(entry.agent, controller, child);
    }
    FreePool(entries);
  }
  FreePool(protocols);
  return name;
}

std::optional<String> AskDeviceName(Handle device) {
  if (auto name = AskControllerName(device, nullptr)) return name;
  for (DevicePath path = WithoutLastNode(DevicePathOf(device)); !path.empty(); path = WithoutLastNode(path)) {
    const auto parent = LocateDevice(DevicePathProtocol::kGuid, path);
    if (!parent) break;
    bool childFound = false;
    auto name = AskControllerName(parent->handle, device, &childFound);
    if (childFound) return name;
  }
  return std::nullopt;
}

}  // namespace foyer
