#pragma once

#include "platform/uefi/types.h"

namespace foyer {

struct BltPixel {
  uint8_t blue, green, red, reserved;
};

enum class BltOperation : uint32_t { VideoFill, VideoToBuffer, BufferToVideo, VideoToVideo };
enum class PixelFormat : uint32_t { Rgbx, Bgrx, BitMask, BltOnly };

struct GraphicsModeInfo {
  uint32_t version, width, height;
  PixelFormat pixelFormat;
  uint32_t pixelMasks[4];
  uint32_t pixelsPerScanLine;
};
static_assert(sizeof(GraphicsModeInfo) == 36);

struct GraphicsOutputMode {
  uint32_t maxMode, mode;
  GraphicsModeInfo* info;
  size_t infoSize;
  PhysicalAddress frameBufferBase;
  size_t frameBufferSize;
};

struct GraphicsOutputProtocol {
  static constexpr Guid kGuid = "9042A9DE-23DC-4A38-96FB-7ADED080516A"_guid;
  // The caller frees the information.
  Status(EFIAPI* QueryMode)(GraphicsOutputProtocol*, uint32_t mode, size_t* infoSize, GraphicsModeInfo** info);
  Status(EFIAPI* SetMode)(GraphicsOutputProtocol*, uint32_t mode);
  Status(EFIAPI* Blt)(GraphicsOutputProtocol*, BltPixel* buffer, BltOperation, size_t sourceX, size_t sourceY,
                      size_t destinationX, size_t destinationY, size_t width, size_t height, size_t rowBytes);
  GraphicsOutputMode* mode;
};

struct EdidActiveProtocol {
  static constexpr Guid kGuid = "BD8C1056-9F36-44EC-92A8-A6337F817986"_guid;
  uint32_t size;
  uint8_t* edid;
};

}  // namespace foyer
