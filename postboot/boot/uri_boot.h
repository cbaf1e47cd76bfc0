#pragma once

// Boot options that name a URI: the image comes from a network stack's Load File instance, either as the EFI
// application itself or as a disk image that becomes a RAM disk and boots like a removable medium.

#include "platform/services/device_path.h"
#include "platform/services/pool.h"

namespace foyer {

struct UriBootImage {
  Bytes buffer;         // a startable x64 EFI application
  DevicePath fullPath;  // where it came from, for LoadImage
};

// The first candidate's file that is a startable x64 EFI application. A rejected candidate's RAM disk is removed
// again; the accepted one's stays until the caller unregisters it (`GetRamDiskDevicePath` of the full path).
Result<UriBootImage> LoadBootImageViaLoadFile(const DevicePath& path);

// A PE32 or PE32+ image for x64 whose subsystem is an EFI application.
bool IsStartableEfiApplication(ByteSpan file);

// The file through a file system, or else through the Load File instance that the path leads to.
Result<Bytes> ReadFileFromDevicePath(const DevicePath& path);

// The removable-media file on the file system of the medium.
Result<DevicePath> GetRemovableBootFilePath(const DevicePath& medium);

// A copy of the path that ends right after its RAM-disk node.
Result<DevicePath> GetRamDiskDevicePath(const DevicePath& path);

// Removes the RAM disk and frees its pages.
Status UnregisterRamDisk(const DevicePath& ramDisk);

// Whether the handle's path matches the option's, allowing for the addresses and URI that the network fills in and a
// DNS node on either side.
bool LooselyMatchesNetworkPath(const DevicePath& handlePath, const DevicePath& optionPath);

}  // namespace foyer
