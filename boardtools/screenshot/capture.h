#pragma once

// A picture of the screen saved to a USB drive as an uncompressed 32-bit BMP named after the date and time.

#include "boardtools/usb/volumes.h"
#include "platform/graphics/bitmap.h"

namespace foyer::tools {

// The screen as it stood when it was taken: `width` × `height` pixels, top row first, blue green red reserved.
struct ScreenCapture {
  uint32_t width = 0;
  uint32_t height = 0;
  Bytes pixels;
};

// Copies the visible part of the back buffer at once. EFI_OUT_OF_RESOURCES when the copy cannot be allocated.
Result<ScreenCapture> CaptureScreen(const gfx::Bitmap& backBuffer);

inline constexpr size_t kBmpHeaderSize = 54;

// The whole file: the header, then the rows from the bottom one up.
Result<Bytes> EncodeScreenBmp(const ScreenCapture& capture);

// Writes the capture's file into `file` from position 0: EFI_SUCCESS when every byte reached the medium,
// EFI_OUT_OF_RESOURCES when the file image cannot be allocated, EFI_UNSUPPORTED after a failed or short write.
Status WriteScreenBmp(File& file, const ScreenCapture& capture);

// "fs3:\261218130705.BMP": the volume's name, then year (two digits), month, day, hour, minute and second.
String CaptureFileName(StringView volumeName, const Time& time);

enum class CaptureOutcome { kSaved, kCannotCreate, kOutOfResources };

// Writes the capture to the root of the K-th USB volume of the list. A file that could not be written whole is
// deleted, so that no partial picture stays behind.
CaptureOutcome SaveScreenCapture(const UsbVolumeList& list, size_t usbIndex, const ScreenCapture& capture,
                                 const Time& time, String* path);

// F12 of the graphical setup, which reaches it through its OnHotkeyScreenCapture upcall: the capture, the choice of
// drive and the message, in the setup's own popups.
void TakeScreenCapture();

// One F12 from the key to the message: the capture is taken at once, the drives are listed for the user to choose
// one, and the shared volume list is left as it was found. A list that another page built before F12 is rebuilt and
// stays; one that the capture built goes when the capture ends, on every way out.
class ScreenCaptureSession {
 public:
  enum class Start { kChooseDrive, kNoDrive, kOutOfResources };

  Start Begin(const gfx::Bitmap& backBuffer);
  // The rows of the drive list, one per USB volume.
  const std::vector<String>& DriveTexts() const { return UsbVolumes().usbTexts; }
  CaptureOutcome Save(size_t usbIndex, const Time& time, String* path);
  void End();

  bool Active() const { return active_; }

 private:
  ScreenCapture capture_;
  bool listExisted_ = false;
  bool active_ = false;
};

}  // namespace foyer::tools
