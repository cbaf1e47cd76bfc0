#pragma once

// The file-system volumes that the board tools write to and read from: which are USB drives, their names (fsN:\,
// N the volume's number) and sizes, and whole-file operations on paths of the form fsN:\DIR\NAME.

#include <optional>
#include <vector>

#include "engine/upcalls.h"
#include "platform/services/file.h"

namespace foyer::tools {

struct UsbVolumeList {
  std::vector<Handle> handles;  // in the firmware's order; a volume's number is its index
  std::vector<bool> isUsb;
  std::vector<String> names;       // "fs3:\"
  std::vector<String> sizedTexts;  // "fs3:\ [7632 MB]", or the bare name when the size could not be read
  // One entry per USB volume, in volume order. The texts number the USB drives among themselves ("fs0:\ [USB 7632
  // MB]" for the first), while names and paths use the volume number.
  std::vector<uint64_t> usbToVolume;
  std::vector<String> usbNames;
  std::vector<String> usbTexts;

  size_t VolumeCount() const { return handles.size(); }
  size_t UsbCount() const { return usbToVolume.size(); }
  // The name of the K-th USB volume's volume, the start of its paths.
  const String& UsbVolumeName(size_t usbIndex) const { return names[usbToVolume[usbIndex]]; }
};

// The one list that the tools share: empty until a tool refreshes it, and kept until one frees it.
UsbVolumeList& UsbVolumes();

// The engine's upcalls RefreshUsbVolumeList, FreeUsbVolumeList and CountUsbVolumes work on this list: the refresh
// builds it again from the volumes present now (EFI_UNSUPPORTED when there is none), the free empties it.

// True when at least one volume was found.
bool BuildUsbVolumeList(UsbVolumeList& list);

// The N of a path that begins "fsN:"; all ones when the number does not fit.
uint64_t ParseVolumeNumber(StringView path);

// Removes every leading and trailing `c`.
void TrimChar(String& text, char16_t c);

// The file at a path "fsN:\DIR\NAME", opened in `mode` (read mode starts at position 0). Fails for a volume that
// the list does not hold.
Result<File> OpenUsbVolumeFile(const UsbVolumeList& list, StringView path, FileMode mode);

// The whole file; the count read, 0 after any failure (and `out` then empty).
size_t ReadWholeFile(File& file, Bytes& out);

// Writes `data` from position 0 and flushes it. The count written: `data.size()` only when every byte reached the
// medium, 0 after a failed or short write or a failed flush. Callers succeed only on a count equal to the size.
size_t WriteWholeFile(File& file, ByteSpan data);

struct DirectoryEntry {
  String name;
  bool isDirectory = false;
  uint64_t size = 0;  // 0 for a directory
  Time modified{};
};

// The entries of one directory, in the order the volume gave them.
using DirectoryListing = std::vector<DirectoryEntry>;

// Every directory of `path` (the parent entry too, not ".") and every file whose name contains either filter.
std::optional<DirectoryListing> ListDirectory(const UsbVolumeList& list, StringView path, StringView filter,
                                              StringView otherFilter);

}  // namespace foyer::tools
