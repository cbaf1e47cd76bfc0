#pragma once

// Driver health: the line of each driver that reports its health, the list of the controllers (and children) of
// the chosen driver with its count variable, the action that a controller's status asks for, and the repair of a
// boot device that cannot be loaded.

#include <optional>
#include <span>

#include "engine/forms/records.h"
#include "platform/base/text.h"
#include "platform/uefi/device_path.h"
#include "platform/uefi/driver_health.h"

namespace foyer {

struct ControllerHealthNode {
  Handle controller;
  Handle child;  // null for the controller itself
  uint32_t status;
};

// The status's name; a status beyond the six reads as "Failed".
String HealthStatusText(uint32_t status);

// "name     status" of the n-th driver whose own status can be read.
std::optional<String> GetDriverHealthText(uint16_t n);

// Publishes in "DriverHealthCount" how many drivers answer, so that setup shows a row for each.
void PublishDriverHealthCount();
// Builds the controller list of the n-th driver and publishes its length in "DrvHealthCtrlCnt".
void SaveDriverHealthControllerCount(uint16_t n);
uint16_t BuildControllerHealthList(uint16_t n);
// Also takes the node's current status.
std::optional<String> GetControllerHealthText(size_t index);

void ShowDriverHealthMessages(const DriverHealthHiiMessage* messages);
// Repairs, shows messages, reconnects or reboots, as the node's status asks, after asking where it must. A driver
// that asks to be configured becomes the control's destination: its form set's first page.
Status RunDriverHealthAction(ControlRecord* control, size_t index);

// Whether handle is managed by the agent or by a driver below it; every handle is visited once.
bool IsControllerChild(Handle agent, Handle handle);
bool IsDriverHealthManagedDevice(Handle handle);
// 0 when the device ends up healthy, EFI_UNSUPPORTED otherwise.
Status RepairDeviceDriverHealth(const DevicePathProtocol* path);

void ResetDriverHealthState();

}  // namespace foyer
