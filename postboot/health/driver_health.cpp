#include "postboot/health/driver_health.h"

#include <algorithm>
#include <vector>

#include "engine/forms/records.h"
#include "engine/strings/strings.h"
#include "engine/values/callbacks.h"
#include "engine/values/config_routing.h"
#include "engine/values/variable_cache.h"
#include "engine/values/variable_storage.h"
#include "platform/base/format.h"
#include "platform/protocols/post_messages.h"
#include "platform/services/device_path.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "platform/uefi/device_path.h"
#include "platform/uefi/hii.h"
#include "postboot/boot/device_path_text.h"
#include "postboot/post/post_protocol.h"
#include "strings/foyer/security.h"

namespace foyer {
namespace {

constexpr VariableName kControllerCount{u"DrvHealthCtrlCnt", "58279C2D-FB19-466E-B42E-CD437016DC25"_guid};
constexpr VariableName kDriverCount{u"DriverHealthCount", "7459A7D4-6533-4480-BBA7-79E25A4443C9"_guid};
constexpr uint32_t kByDriver = 0x10, kByChildController = 0x08;
constexpr size_t kHandleTextCharacters = 60;
constexpr size_t kControllerTextCharacters = 100;

struct {
  std::vector<ControllerHealthNode> nodes;
  DriverHealthProtocol* health = nullptr;
  Handle driver = nullptr;
} List;

// Lets the driver call back into the browser while it runs, and takes both flags down afterwards.
class DriverCall {
 public:
  DriverCall() { ConfigCallActive = CallbackActive = true; }
  DriverCall(const DriverCall&) = delete;
  DriverCall& operator=(const DriverCall&) = delete;
  ~DriverCall() { ConfigCallActive = CallbackActive = false; }
};

Status ReadHealth(DriverHealthProtocol* health, Handle controller, Handle child, uint32_t& status,
                  DriverHealthHiiMessage** messages = nullptr, HiiHandle* form = nullptr) {
  const DriverCall call;
  return health->GetHealthStatus(health, controller, child, &status, messages, form);
}

struct ChosenDriver {
  Handle handle = nullptr;
  DriverHealthProtocol* health = nullptr;
  uint32_t status = 0;
};

// Setup, when it runs, sees the count at once; before it has read its values there is nothing to reload.
void ReloadIfCached(uint32_t variable) {
  if (CurrentValues() != nullptr) RefreshVariable(variable);
}

// The drivers whose own status can be read, in handle order.
std::vector<ChosenDriver> AnsweringDrivers() {
  std::vector<ChosenDriver> drivers;
  for (const Handle handle : LocateHandles<DriverHealthProtocol>()) {
    auto* health = HandleProtocol<DriverHealthProtocol>(handle);
    uint32_t status = 0;
    if (health == nullptr || Failed(ReadHealth(health, nullptr, nullptr, status))) continue;
    drivers.push_back({handle, health, status});
  }
  return drivers;
}

std::optional<ChosenDriver> FindDriver(uint16_t n) {
  const std::vector<ChosenDriver> drivers = AnsweringDrivers();
  if (n >= drivers.size()) return std::nullopt;
  return drivers[n];
}

String FirstLanguage(const char* languages) {
  if (languages == nullptr) return {};
  const std::string_view all(languages);
  return ToUcs2(all.substr(0, std::min(all.find(';'), all.size())));
}

PostInterface* Post() {
  static PostInterface* post = LocateProtocol<PostInterface>();
  return post;
}

Status MessageBox(StringView text, uint8_t buttons, uint8_t* answer) {
  PostInterface* post = Post();
  if (post == nullptr) return EFI_NOT_FOUND;
  const String title = ConsoleOwnText(str::kDriverHealthTitle);
  const String body(text);
  uint8_t ignored = 0;
  return post->MessageBox(title.c_str(), body.c_str(), buttons, answer != nullptr ? answer : &ignored);
}

// Every handle is looked at once a search, so that agents that opened each other's protocols end the walk.
bool IsControllerChildOnce(Handle agent, Handle handle, std::vector<Handle>& visited) {
  if (std::find(visited.begin(), visited.end(), agent) != visited.end()) return false;
  visited.push_back(agent);
  Guid** guids = nullptr;
  size_t count = 0;
  if (Failed(Boot().ProtocolsPerHandle(agent, &guids, &count))) return false;
  const PoolPtr<Guid*> owned(guids);
  for (size_t i = 0; i < count; ++i) {
    OpenProtocolInformationEntry* entries = nullptr;
    size_t entryCount = 0;
    if (Failed(Boot().OpenProtocolInformation(agent, guids[i], &entries, &entryCount))) continue;
    const PoolPtr<OpenProtocolInformationEntry> ownedEntries(entries);
    for (size_t e = 0; e < entryCount; ++e) {
      const OpenProtocolInformationEntry& entry = entries[e];
      if ((entry.attributes & (kByDriver | kByChildController)) == 0) continue;
      if (entry.agent == handle || entry.controller == handle) return true;
      if (entry.agent != agent && IsControllerChildOnce(entry.agent, handle, visited)) return true;
    }
  }
  return false;
}

}  // namespace

String HealthStatusText(uint32_t status) {
  switch (status) {
    case kHealthy: return OwnText(str::kHealthHealthy);
    case kRepairRequired: return OwnText(str::kHealthRepairRequired);
    case kConfigurationRequired: return OwnText(str::kHealthConfigurationRequired);
    case kReconnectRequired: return OwnText(str::kHealthReconnectRequired);
    case kRebootRequired: return OwnText(str::kHealthRebootRequired);
    default: return OwnText(str::kHealthFailed);  // and every status beyond the six
  }
}

std::optional<String> GetDriverHealthText(uint16_t n) {
  const std::optional<ChosenDriver> driver = FindDriver(n);
  if (!driver) return std::nullopt;
  if (auto* naming = HandleProtocol<DriverNamingProtocol>(driver->handle)) {
    const std::string language = ToAscii(FirstLanguage(naming->supportedLanguages));
    char16_t* name = nullptr;
    if (Succeeded(naming->GetDriverName(naming, language.c_str(), &name)) && name != nullptr) {
      return Format(u"%s     %s", String(name), HealthStatusText(driver->status));
    }
  }
  if (const DevicePathProtocol* path = GetHandleDevicePath(driver->handle)) {
    if (Result<String> text =
            ConvertDevicePathToText(ByteSpan(reinterpret_cast<const uint8_t*>(path), MeasureDevicePath(path)))) {
      return Format(u"%s     %s", *text, HealthStatusText(driver->status));
    }
  }
  String text = Format(u"Driver At Handle %x", reinterpret_cast<uintptr_t>(driver->handle));
  if (text.size() > kHandleTextCharacters) text.resize(kHandleTextCharacters);
  return text;
}

uint16_t BuildControllerHealthList(uint16_t n) {
  List = {};
  const std::optional<ChosenDriver> driver = FindDriver(n);
  if (!driver) return 0;
  List.health = driver->health;
  List.driver = driver->handle;
  const std::vector<Handle> all = AllHandles();
  for (const Handle controller : all) {
    uint32_t status = 0;
    if (Succeeded(ReadHealth(List.health, controller, nullptr, status)))
      List.nodes.push_back({controller, nullptr, status});
    for (const Handle child : all) {
      if (Succeeded(ReadHealth(List.health, controller, child, status)))
        List.nodes.push_back({controller, child, status});
    }
  }
  return static_cast<uint16_t>(List.nodes.size());
}

void SaveDriverHealthControllerCount(uint16_t n) {
  const uint64_t count = BuildControllerHealthList(n);
  WriteVariableAs(kControllerCount, kVolatileBoot, count);
  ReloadIfCached(kDriverHealthControlCountVariable);
}

void PublishDriverHealthCount() {
  const uint64_t count = AnsweringDrivers().size();
  WriteVariableAs(kDriverCount, kVolatileBoot, count);
  ReloadIfCached(kDriverHealthCountVariable);
}

std::optional<String> GetControllerHealthText(size_t index) {
  if (index >= List.nodes.size() || List.health == nullptr) return std::nullopt;
  ControllerHealthNode& node = List.nodes[index];
  uint32_t status = 0;
  if (Failed(ReadHealth(List.health, node.controller, node.child, status))) return std::nullopt;
  node.status = status;
  String name;
  if (auto* naming = HandleProtocol<DriverNamingProtocol>(List.driver)) {
    char16_t* text = nullptr;
    if (Succeeded(naming->GetControllerName(naming, node.controller, node.child, naming->supportedLanguages, &text)) &&
        text != nullptr) {
      name = text;
    }
  }
  if (name.empty()) {
    name = Format(u"Controller %x Child %x", reinterpret_cast<uintptr_t>(node.controller),
                  reinterpret_cast<uintptr_t>(node.child));
    if (name.size() > kControllerTextCharacters) name.resize(kControllerTextCharacters);
  }
  return Format(u"%s     %s", name, HealthStatusText(status));
}

void ShowDriverHealthMessages(const DriverHealthHiiMessage* messages) {
  for (; messages != nullptr && messages->hii != nullptr; ++messages) {
    if (messages->stringId == kInvalidStringId) continue;
    Result<String> text = GetHiiString(messages->hii, messages->stringId);
    if (!text) continue;
    if (messages->messageCode != 0) *text += Format(u" Message Code : %ld \n", messages->messageCode);
    MessageBox(*text, kOkButton, nullptr);
  }
}

namespace {

// A driver that asks to be configured names its form set: the control opens that form set's first page, as a page
// below its own.
void LeadToConfigurationPage(ControlRecord* control, HiiHandle form) {
  if (control == nullptr || form == nullptr) return;
  const PageList& pages = Forms().pages;
  for (uint32_t number = 0; number < pages.Count(); ++number) {
    PageRecord* page = pages.Page(static_cast<uint16_t>(number));
    if (page == nullptr || page->handle != reinterpret_cast<uint64_t>(form)) continue;
    control->destinationPage = page->pageNumber;
    page->flags &= ~page_flag::kTopLevel;
    page->parentPage = control->page;
    return;
  }
}

}  // namespace

Status RunDriverHealthAction(ControlRecord* control, size_t index) {
  if (Post() == nullptr) return EFI_NOT_FOUND;
  if (index >= List.nodes.size() || List.health == nullptr) return EFI_INVALID_PARAMETER;
  ControllerHealthNode node = List.nodes[index];
  DriverHealthProtocol* health = List.health;
  // A status past the six reads as "Failed" and asks for nothing.
  if (node.status > kRebootRequired) return EFI_SUCCESS;
  HiiHandle form = nullptr;
  const auto readWithMessages = [&](uint32_t& status) {
    DriverHealthHiiMessage* messages = nullptr;
    form = nullptr;
    const Status read = ReadHealth(health, node.controller, node.child, status, &messages, &form);
    if (Succeeded(read) && messages != nullptr) {
      ShowDriverHealthMessages(messages);
      FreePool(messages);
    }
    return read;
  };
  uint32_t status = node.status;
  bool justRead = false;
  if (status == kHealthy) readWithMessages(status);
  if (status == kRepairRequired) {
    Status repaired;
    {
      const DriverCall call;
      repaired = health->Repair(health, node.controller, node.child, nullptr);
    }
    if (Succeeded(repaired)) justRead = Succeeded(readWithMessages(status));
  }
  if (status == kConfigurationRequired) {
    if (!justRead) readWithMessages(status);
    LeadToConfigurationPage(control, form);
  } else if (status == kFailed) {
    readWithMessages(status);
  }
  if (status == kReconnectRequired) {
    uint8_t answer = 0xFF;
    if (Failed(MessageBox(ConsoleOwnText(str::kProceedReconnect), kOkCancelButtons, &answer))) return EFI_ABORTED;
    if (answer == kMessageAnswerOk) {
      Boot().DisconnectController(node.controller, nullptr, nullptr);
      Boot().ConnectController(node.controller, nullptr, nullptr, true);
    }
  }
  if (status == kRebootRequired) {
    uint8_t answer = 0xFF;
    if (Succeeded(MessageBox(ConsoleOwnText(str::kProceedReboot), kOkCancelButtons, &answer)) &&
        answer == kMessageAnswerOk) {
      for (const ControllerHealthNode& other : List.nodes) {
        if (other.status != kRepairRequired) continue;
        const DriverCall call;
        health->Repair(health, other.controller, other.child, nullptr);
      }
      List.nodes.clear();
      Runtime().ResetSystem(ResetType::Cold, EFI_SUCCESS, 0, nullptr);
    }
  }
  return EFI_SUCCESS;
}

bool IsControllerChild(Handle agent, Handle handle) {
  std::vector<Handle> visited;
  return IsControllerChildOnce(agent, handle, visited);
}

bool IsDriverHealthManagedDevice(Handle handle) {
  for (const Handle driver : LocateHandles<DriverHealthProtocol>()) {
    Guid** guids = nullptr;
    size_t count = 0;
    if (Failed(Boot().ProtocolsPerHandle(driver, &guids, &count))) continue;
    const PoolPtr<Guid*> owned(guids);
    for (size_t i = 0; i < count; ++i) {
      OpenProtocolInformationEntry* entries = nullptr;
      size_t entryCount = 0;
      if (Failed(Boot().OpenProtocolInformation(driver, guids[i], &entries, &entryCount))) continue;
      const PoolPtr<OpenProtocolInformationEntry> ownedEntries(entries);
      for (size_t e = 0; e < entryCount; ++e) {
        const OpenProtocolInformationEntry& entry = entries[e];
        if ((entry.attributes & (kByDriver | kByChildController)) == 0) continue;
        if (entry.agent == handle || entry.controller == handle || IsControllerChild(entry.agent, handle)) return true;
      }
    }
  }
  return false;
}

Status RepairDeviceDriverHealth(const DevicePathProtocol* path) {
  const DevicePathProtocol* remaining = path;
  Handle device = nullptr;
  TRY(Boot().LocateDevicePath(&DevicePathProtocol::kGuid, &remaining, &device));
  if (!IsDriverHealthManagedDevice(device)) return EFI_UNSUPPORTED;
  auto* health = TRY(HandleInterface(device, DriverHealthProtocol::kGuid));
  auto* driver = static_cast<DriverHealthProtocol*>(health);
  uint32_t status = 0;
  TRY(ReadHealth(driver, device, nullptr, status));
  TRY(RequireProtocol<FormBrowser2Protocol>());
  if (status == kRepairRequired) {
    const DriverCall call;
    if (Failed(driver->Repair(driver, device, nullptr, nullptr))) return EFI_UNSUPPORTED;
  }
  return Succeeded(ReadHealth(driver, device, nullptr, status)) && status == kHealthy ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

void ResetDriverHealthState() { List = {}; }

}  // namespace foyer
