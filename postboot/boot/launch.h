#pragma once

// The one place where the machine is handed to something else.

#include "platform/services/device_path.h"

namespace foyer {

inline constexpr StringView kRemovableMediaFile = u"\\EFI\\BOOT\\BOOTX64.EFI";

// Boot-option statuses are reported only when the path belongs to a boot option.
Status LaunchDevicePath(const DevicePath* path, ByteSpan loadOptions, bool isBootOption);

// The file from the first firmware volume, respectively file system, that yields an image that starts.
Status BootFirmwareVolumeFile(const Guid& file);
Status BootFileFromAnyVolume(StringView fileName);

// The path of the file on the first file system at or after the index; the index moves past it, or becomes -1.
Result<DevicePath> GetNextVolumeFilePath(int32_t& index, StringView fileName);

// The partition's full path followed by what comes after the short form's hard-drive node.
Result<DevicePath> ExpandHardDrivePath(const DevicePath& shortForm);

// The file-system handle of the first USB device that the short form names and that holds a loadable image.
Result<Handle> LoadImageFromUsbClassPath(const DevicePath& shortForm);

// The text after the node's last backslash.
String GetFilePathLeafName(const DevicePathNode& fileNode);

// Reading block 0 makes the firmware detect the medium.
void ReadFirstBlock(Handle handle);

bool HasUriNode(const DevicePath& path);
bool HasFilePathNode(const DevicePath& path);

// The boot timeout in tenths of a second.
inline constexpr uint16_t kWaitForKey = 0xFFFF;
inline constexpr uint16_t kTimeoutOutOfRange = 0xFFFE;
uint16_t GetBootTimeout();

}  // namespace foyer
