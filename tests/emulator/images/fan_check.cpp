// Works the board tools on the emulator's board: programs a fan curve into the modelled hardware monitor and
// reports the speeds and read-outs that follow, then draws a pattern, captures the screen and saves it to the USB
// drive as the F12 capture does.

#include "boardtools/fan/fan_data.h"
#include "boardtools/hardware/chip.h"
#include "boardtools/hardware/monitor.h"
#include "boardtools/screenshot/capture.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/services/system.h"
#include "platform/uefi/graphics_output.h"
#include "platform/uefi/image.h"

namespace foyer {
namespace {

constexpr uint16_t kCpuFanSpeed = 10117;
constexpr uint16_t kTwelveVolts = 8692;
constexpr uint8_t kCpuFanBank = 2;

void ReportSpeed(const char* label) {
  uint8_t kind = 0;
  tools::ClassifySensorKey(kCpuFanSpeed, &kind);
  DebugPrint(u"fan %a speed=%s", label, tools::FormatSensorText(kCpuFanSpeed, kind));
}

void CheckFans() {
  ReportSpeed("reset");
  FanCurveRecord block{};
  block.standard = {{20, 65, 70, 100, 100}, {51, 178, 255, 255, 255}};
  tools::ProgramFanCurve(kCpuFanBank, block, kStandard, false);
  ReportSpeed("standard");
  uint8_t kind = 0;
  tools::ClassifySensorKey(kTwelveVolts, &kind);
  DebugPrint(u"rail 12V=%s", tools::FormatSensorText(kTwelveVolts, kind));
  DebugPrint(u"pch series=%d", tools::GetPchSeries());
}

// Four bands of colour over the whole screen, then the capture of it on each USB drive.
Status CaptureScreen() {
  auto* gop = LocateProtocol<GraphicsOutputProtocol>();
  if (gop == nullptr) return EFI_NOT_FOUND;
  const uint32_t width = gop->mode->info->width;
  const uint32_t height = gop->mode->info->height;
  constexpr BltPixel kBands[] = {
      {0x20, 0x40, 0xF0, 0}, {0x30, 0xC0, 0x30, 0}, {0xE0, 0x50, 0x10, 0}, {0xF0, 0xF0, 0xF0, 0}};
  for (uint32_t band = 0; band < std::size(kBands); ++band) {
    BltPixel colour = kBands[band];
    gop->Blt(gop, &colour, BltOperation::VideoFill, 0, 0, 0, band * height / 4, width, height / 4, 0);
  }
  gfx::Bitmap screen = TRY(gfx::Bitmap::Allocate(static_cast<int32_t>(width), static_cast<int32_t>(height)));
  TRY(gop->Blt(gop, reinterpret_cast<BltPixel*>(screen.Row(0)), BltOperation::VideoToBuffer, 0, 0, 0, 0, width, height,
               0));
  const tools::ScreenCapture capture = TRY(tools::CaptureScreen(screen));

  for (const Handle handle : AllHandles()) Boot().ConnectController(handle, nullptr, nullptr, true);
  if (Failed(RefreshUsbVolumeList()) || tools::UsbVolumes().UsbCount() == 0) {
    DebugPrint(u"capture no drive");
    return EFI_NOT_FOUND;
  }
  Time time{};
  Runtime().GetTime(&time, nullptr);
  String path;
  const auto outcome = tools::SaveScreenCapture(tools::UsbVolumes(), 0, capture, time, &path);
  DebugPrint(u"capture %s outcome=%d %dx%d", path, static_cast<int>(outcome), width, height);
  FreeUsbVolumeList();
  return EFI_SUCCESS;
}

}  // namespace

Status ImageMain(Handle, SystemTable*) {
  CheckFans();
  return CaptureScreen();
}

}  // namespace foyer
