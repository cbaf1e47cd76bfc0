#include "boardtools/screenshot/capture.h"

#include <cstring>

#include "platform/base/byte_writer.h"
#include "platform/base/format.h"

namespace foyer::tools {
namespace {

constexpr size_t kBytesPerPixel = 4;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint16_t kPlanes = 1;
constexpr uint16_t kBitsPerPixel = 32;
constexpr uint32_t kUncompressed = 0;
constexpr uint16_t kCenturyStart = 2000;

struct [[gnu::packed]] BmpHeader {
  char signature[2];
  uint32_t fileSize;
  uint16_t reserved[2];
  uint32_t pixelOffset;
  uint32_t infoSize;
  int32_t width;
  int32_t height;  // positive: the bottom row comes first
  uint16_t planes;
  uint16_t bitsPerPixel;
  uint32_t compression;
  uint32_t imageSize;
  int32_t pixelsPerMetre[2];
  uint32_t coloursUsed;
  uint32_t importantColours;
};
static_assert(sizeof(BmpHeader) == kBmpHeaderSize);

}  // namespace

Result<ScreenCapture> CaptureScreen(const gfx::Bitmap& backBuffer) {
  ScreenCapture capture;
  capture.width = static_cast<uint32_t>(backBuffer.Width());
  capture.height = static_cast<uint32_t>(backBuffer.Height());
  const size_t rowBytes = capture.width * kBytesPerPixel;
  capture.pixels = TRY(Bytes::Allocate(rowBytes * capture.height));
  for (uint32_t y = 0; y < capture.height; ++y) {
    std::memcpy(capture.pixels.data() + y * rowBytes, backBuffer.Row(static_cast<int32_t>(y)), rowBytes);
  }
  return capture;
}

Result<Bytes> EncodeScreenBmp(const ScreenCapture& capture) {
  const size_t rowBytes = capture.width * kBytesPerPixel;
  const size_t imageSize = rowBytes * capture.height;
  if (capture.pixels.size() < imageSize) return EFI_INVALID_PARAMETER;
  Bytes file = TRY(Bytes::Allocate(kBmpHeaderSize + imageSize));
  const BmpHeader header{{'B', 'M'},
                         static_cast<uint32_t>(kBmpHeaderSize + imageSize),
                         {0, 0},
                         kBmpHeaderSize,
                         kInfoHeaderSize,
                         static_cast<int32_t>(capture.width),
                         static_cast<int32_t>(capture.height),
                         kPlanes,
                         kBitsPerPixel,
                         kUncompressed,
                         static_cast<uint32_t>(imageSize),
                         {0, 0},
                         0,
                         0};
  std::memcpy(file.data(), &header, sizeof(header));
  uint8_t* out = file.data() + kBmpHeaderSize;
  for (uint32_t row = capture.height; row-- > 0; out += rowBytes) {
    std::memcpy(out, capture.pixels.data() + row * rowBytes, rowBytes);
  }
  return file;
}

String CaptureFileName(StringView volumeName, const Time& time) {
  return Format(u"%s%02d%02d%02d%02d%02d%02d.BMP", volumeName, time.year - kCenturyStart, time.month, time.day,
                time.hour, time.minute, time.second);
}

Status WriteScreenBmp(File& file, const ScreenCapture& capture) {
  auto image = EncodeScreenBmp(capture);
  if (!image) return image.status();
  return WriteWholeFile(file, *image) == image->size() ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

CaptureOutcome SaveScreenCapture(const UsbVolumeList& list, size_t usbIndex, const ScreenCapture& capture,
                                 const Time& time, String* path) {
  if (usbIndex >= list.UsbCount()) return CaptureOutcome::kCannotCreate;
  *path = CaptureFileName(list.UsbVolumeName(usbIndex), time);
  auto file = OpenUsbVolumeFile(list, *path, FileMode::Create);
  if (!file) return CaptureOutcome::kCannotCreate;
  if (Succeeded(WriteScreenBmp(*file, capture))) return CaptureOutcome::kSaved;
  file->Delete();
  return CaptureOutcome::kOutOfResources;
}

ScreenCaptureSession::Start ScreenCaptureSession::Begin(const gfx::Bitmap& backBuffer) {
  active_ = true;
  listExisted_ = UsbVolumes().VolumeCount() != 0;
  FreeUsbVolumeList();
  if (Failed(RefreshUsbVolumeList()) || UsbVolumes().UsbCount() == 0) return Start::kNoDrive;
  auto capture = CaptureScreen(backBuffer);
  if (!capture) return Start::kOutOfResources;
  capture_ = std::move(*capture);
  return Start::kChooseDrive;
}

CaptureOutcome ScreenCaptureSession::Save(size_t usbIndex, const Time& time, String* path) {
  return SaveScreenCapture(UsbVolumes(), usbIndex, capture_, time, path);
}

void ScreenCaptureSession::End() {
  // Only a list that the capture itself built goes; a page that had one keeps using the rebuilt one.
  if (!listExisted_) FreeUsbVolumeList();
  listExisted_ = false;
  active_ = false;
}

}  // namespace foyer::tools
