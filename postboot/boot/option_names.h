#pragma once

// The names that tell boot devices apart: the connector label, the device's own name from its driver, the size
// of its medium and, for network boot, its MAC address.

#include "platform/base/result.h"
#include "platform/base/span.h"
#include "platform/base/text.h"
#include "platform/services/device_path.h"

namespace foyer {

// Gives the records of the boot list their display names; run once when setup is entered.
void UpdateBootOptionNames();

Result<String> GetHardDriveOptionName(const DevicePath& shortForm, StringView description);

// " (500.1GB)" or " (512MB)" for the whole disk that the path leads to.
Result<String> GetMediaSizeText(const DevicePath& path);
Result<String> GetMacAddressText(const DevicePath& path);
// "00-1A-2B-3C-4D-5E" from the first six bytes.
String FormatMacAddress(ByteSpan address);

// The whole disk behind a partition's handle, or the handle itself.
Handle GetWholeDiskBlockIoPath(Handle handle);

// A name that the drivers managing the device give it.
Result<String> GetDriverDeviceName(Handle handle);
Result<String> GetDeviceNameFromDrivers(Handle handle);
Result<String> GetControllerNameFromDrivers(Handle controller, Handle child, bool* isChild = nullptr);

}  // namespace foyer
