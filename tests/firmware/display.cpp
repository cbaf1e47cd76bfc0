#include "tests/firmware/display.h"

#include <png.h>

#include <cstring>

#include "platform/services/protocol.h"
#include "tests/firmware/firmware.h"

namespace foyer::test {
namespace {

Display& Self() { return Firmware::Current().display; }

}  // namespace

void Display::PowerOn(SystemTable& table) {
  // Like a real driver, the instance finds its state from This: a copy of the interface reaches nothing.
  output_ = {.QueryMode = Efi([](GraphicsOutputProtocol* self, uint32_t mode, size_t* size, GraphicsModeInfo** info) {
               if (self != &Self().output_ || mode >= Self().modes_.size()) return EFI_INVALID_PARAMETER;
               *info = reinterpret_cast<GraphicsModeInfo*>(TRY(Bytes::Copy(BytesOf(Self().InfoOf(mode)))).Release());
               *size = sizeof(GraphicsModeInfo);
               return EFI_SUCCESS;
             }),
             .SetMode = Efi([](GraphicsOutputProtocol* self, uint32_t mode) {
               return self != &Self().output_ ? EFI_INVALID_PARAMETER : Self().SetMode(mode);
             }),
             .Blt = Efi([](auto*, auto... arguments) { return Self().Blt(arguments...); }),
             .mode = &mode_};
  SetModes(modes_);
  bltCount = 0;
  bltAreas.clear();
  device_ = Firmware::Current().handles.AddDevice(
      DevicePath().Append(AcpiNode{AcpiNode::kPciRootId, 0}).Append(PciNode{0, 2}));
  InstallProtocol(table.consoleOutHandle, output_);
  InstallProtocol(device_, output_);
}

void Display::SetModes(std::vector<Resolution> modes) {
  modes_ = std::move(modes);
  SetMode(static_cast<uint32_t>(modes_.size() - 1));
}

std::vector<uint32_t> Display::Pixels() const {
  std::vector<uint32_t> colors = pixels_;
  for (uint32_t& color : colors) color &= kColorMask;
  return colors;
}

void Display::SavePng(const std::string& path) const {
  std::vector<uint32_t> opaque = pixels_;
  for (uint32_t& color : opaque) color |= ~kColorMask;
  png_image image{.version = PNG_IMAGE_VERSION, .width = Width(), .height = Height(), .format = PNG_FORMAT_BGRA};
  if (png_image_write_to_file(&image, path.c_str(), 0, opaque.data(), 0, nullptr) == 0) Panic(image.message);
}

GraphicsModeInfo Display::InfoOf(uint32_t mode) const {
  return {.width = modes_[mode].width,
          .height = modes_[mode].height,
          .pixelFormat = PixelFormat::Bgrx,
          .pixelsPerScanLine = modes_[mode].width};
}

Status Display::SetMode(uint32_t mode) {
  if (mode >= modes_.size()) return EFI_UNSUPPORTED;
  info_ = InfoOf(mode);
  pixels_.assign(size_t{Width()} * Height(), 0);
  mode_ = {static_cast<uint32_t>(modes_.size()),
           mode,
           &info_,
           sizeof(info_),
           reinterpret_cast<PhysicalAddress>(pixels_.data()),
           ElementBytes(pixels_).size()};
  return EFI_SUCCESS;
}

Status Display::Blt(BltPixel* buffer, BltOperation operation, size_t fromX, size_t fromY, size_t toX, size_t toY,
                    size_t width, size_t height, size_t rowBytes) {
  const auto onScreen = [&](size_t x, size_t y) {
    return x < Width() && y < Height() && width <= Width() - x && height <= Height() - y;
  };
  const bool readsScreen = operation == BltOperation::VideoToBuffer || operation == BltOperation::VideoToVideo;
  const bool writesScreen = operation != BltOperation::VideoToBuffer;
  if (width == 0 || height == 0 || (readsScreen && !onScreen(fromX, fromY)) || (writesScreen && !onScreen(toX, toY)))
    return EFI_INVALID_PARAMETER;

  const size_t stride = rowBytes != 0 ? rowBytes / sizeof(BltPixel) : width;
  const auto address = [&](bool screen, size_t x, size_t y) {
    return screen ? static_cast<void*>(&pixels_[y * Width() + x]) : buffer + y * stride + x;
  };
  for (size_t i = 0; i < height; ++i) {
    const size_t row = toY > fromY ? height - 1 - i : i;
    if (operation == BltOperation::VideoFill) {
      std::fill_n(&pixels_[(toY + row) * Width() + toX], width, LoadLittleEndian(BytesOf(*buffer)));
    } else {
      std::memmove(address(writesScreen, toX, toY + row), address(readsScreen, fromX, fromY + row),
                   width * sizeof(BltPixel));
    }
  }
  if (writesScreen) {
    ++bltCount;
    if (bltAreas.size() < kKeptAreas) bltAreas.push_back({toX, toY, width, height});
  }
  return EFI_SUCCESS;
}

}  // namespace foyer::test
