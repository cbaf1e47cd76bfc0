#include "board/health/health_monitor.h"

#include <array>

#include "board/health/probe_form.h"
#include "platform/services/protocol.h"
#include "platform/services/system.h"
#include "platform/uefi/driver_health.h"

namespace foyer::board {
namespace {

// What the monitor's controllers carry, so that the monitor can manage them.
constexpr Guid kSensorController = "C3B1E7A4-5D2F-4A86-9E13-7F40B6D2A981"_guid;
constexpr char kLanguages[] = "en-US";

struct Node {
  const char16_t* name;
  int parent;  // -1 for a controller
  uint32_t status;
  Handle handle;
};
std::array<Node, 6> Nodes;
Handle MonitorHandle = nullptr;
HiiHandle ProbeForm = nullptr;
const uint8_t ControllerMarker = 0;

// A controller that asks to be configured is healthy once its settings are stored.
uint32_t HealthOf(const Node& node) {
  if (node.status == kConfigurationRequired && ProbePlacementSet()) return kHealthy;
  return node.status;
}

Node* Find(Handle controller, Handle child) {
  for (Node& node : Nodes) {
    const bool isChild = node.parent >= 0;
    if (!isChild && child == nullptr && node.handle == controller) return &node;
    if (isChild && child == node.handle && Nodes[static_cast<size_t>(node.parent)].handle == controller) return &node;
  }
  return nullptr;
}

DriverHealthProtocol Health{
    Efi([](DriverHealthProtocol*, Handle controller, Handle child, uint32_t* status, DriverHealthHiiMessage** messages,
           HiiHandle* form) -> Status {
      if (status == nullptr) return EFI_INVALID_PARAMETER;
      if (messages != nullptr) *messages = nullptr;
      if (form != nullptr) *form = nullptr;
      if (controller == nullptr) {
        // The driver as a whole asks for a repair while one of its controllers does.
        *status = kHealthy;
        for (const Node& node : Nodes) {
          if (node.status == kRepairRequired) *status = kRepairRequired;
        }
        return EFI_SUCCESS;
      }
      const Node* node = Find(controller, child);
      if (node == nullptr) return EFI_UNSUPPORTED;
      *status = HealthOf(*node);
      if (*status == kConfigurationRequired && form != nullptr) *form = ProbeForm;
      return EFI_SUCCESS;
    }),
    Efi([](DriverHealthProtocol*, Handle controller, Handle child, void*) -> Status {
      Node* node = Find(controller, child);
      if (node == nullptr) return EFI_UNSUPPORTED;
      if (node->status == kRepairRequired) node->status = kHealthy;
      return EFI_SUCCESS;
    }),
};

DriverNamingProtocol Naming{
    Efi([](DriverNamingProtocol*, const char*, char16_t** name) -> Status {
      if (name == nullptr) return EFI_INVALID_PARAMETER;
      static char16_t text[] = u"Foyer Health Monitor";
      *name = text;
      return EFI_SUCCESS;
    }),
    Efi([](DriverNamingProtocol*, Handle controller, Handle child, const char*, char16_t** name) -> Status {
      const Node* node = Find(controller, child);
      if (node == nullptr || name == nullptr) return EFI_UNSUPPORTED;
      *name = const_cast<char16_t*>(node->name);
      return EFI_SUCCESS;
    }),
    kLanguages,
};

}  // namespace

Status InstallHealthMonitor() {
  Nodes = {{{u"Sensor hub", -1, kRepairRequired, nullptr},
            {u"Sensor hub: fan header", 0, kHealthy, nullptr},
            {u"Sensor hub: pump header", 0, kReconnectRequired, nullptr},
            {u"Thermal probe", -1, kConfigurationRequired, nullptr},
            {u"Voltage monitor", -1, kFailed, nullptr},
            {u"Firmware store", -1, kRebootRequired, nullptr}}};
  MonitorHandle = nullptr;
  ProbeForm = nullptr;
  TRY(InstallInterface(MonitorHandle, DriverHealthProtocol::kGuid, &Health));
  TRY(InstallInterface(MonitorHandle, DriverNamingProtocol::kGuid, &Naming));
  for (Node& node : Nodes) {
    TRY(InstallInterface(node.handle, kSensorController, &ControllerMarker));
    void* interface = nullptr;
    if (node.parent < 0) {
      Boot().OpenProtocol(node.handle, &kSensorController, &interface, MonitorHandle, node.handle,
                          OpenAttribute::ByDriver);
    } else {
      Handle parent = Nodes[static_cast<size_t>(node.parent)].handle;
      Boot().OpenProtocol(parent, &kSensorController, &interface, MonitorHandle, node.handle,
                          OpenAttribute::ByChildController);
    }
  }
  // Without its form the probe still reports that it wants configuring.
  ProbeForm = TRY(PublishProbeForm(MonitorHandle));
  return EFI_SUCCESS;
}

}  // namespace foyer::board
