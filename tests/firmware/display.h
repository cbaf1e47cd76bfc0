#pragma once

#include <string>
#include <vector>

#include "platform/uefi/graphics_output.h"
#include "platform/uefi/system_table.h"

namespace foyer::test {

// Graphics Output, on the console's handle and on the display's own.
class Display {
 public:
  struct Resolution {
    uint32_t width, height;
  };

  void PowerOn(SystemTable& table);

  // Replaces the modes, also for later boots, and starts in the last.
  void SetModes(std::vector<Resolution> modes);

  uint32_t Width() const { return info_.width; }
  uint32_t Height() const { return info_.height; }

  // As 0xRRGGBB.
  uint32_t PixelAt(size_t x, size_t y) const { return pixels_.at(y * Width() + x) & kColorMask; }
  std::vector<uint32_t> Pixels() const;
  void SavePng(const std::string& path) const;

  Handle DeviceHandle() const { return device_; }

  // The Blt calls that changed the screen, and the areas of the first thousands of them; a test may clear the list.
  size_t bltCount = 0;
  struct Area {
    size_t x, y, width, height;
  };
  static constexpr size_t kKeptAreas = 4096;
  std::vector<Area> bltAreas;

 private:
  static constexpr uint32_t kColorMask = 0xFFFFFF;

  GraphicsModeInfo InfoOf(uint32_t mode) const;
  Status SetMode(uint32_t mode);
  Status Blt(BltPixel* buffer, BltOperation operation, size_t fromX, size_t fromY, size_t toX, size_t toY, size_t width,
             size_t height, size_t rowBytes);

  std::vector<Resolution> modes_{{640, 480}, {800, 600}, {1024, 768}};
  std::vector<uint32_t> pixels_;
  Handle device_ = nullptr;
  GraphicsModeInfo info_{};
  GraphicsOutputMode mode_{};
  GraphicsOutputProtocol output_{};
};

}  // namespace foyer::test
