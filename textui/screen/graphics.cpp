#include "textui/screen/graphics.h"

#include <algorithm>
#include <utility>

#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "platform/uefi/hii.h"

namespace foyer {
namespace {

SavedScreen SavedGraphics;

void FillVideo(size_t x, size_t y, size_t width, size_t height, BltPixel colour) {
  if (ConsoleGraphicsOutput == nullptr || width == 0 || height == 0) return;
  ConsoleGraphicsOutput->Blt(ConsoleGraphicsOutput, &colour, BltOperation::VideoFill, 0, 0, x, y, width, height, 0);
}

}  // namespace

GraphicsOutputProtocol* ConsoleGraphicsOutput = nullptr;

Result<Resolution> GetGraphicsResolution() {
  if (ConsoleGraphicsOutput == nullptr || ConsoleGraphicsOutput->mode == nullptr ||
      ConsoleGraphicsOutput->mode->info == nullptr) {
    return EFI_NOT_READY;
  }
  return Resolution{ConsoleGraphicsOutput->mode->info->width, ConsoleGraphicsOutput->mode->info->height};
}

SavedScreen ReadGraphicsScreen() {
  const Result<Resolution> size = GetGraphicsResolution();
  if (!size || size->width == 0 || size->height == 0) return {};
  PoolPtr<BltPixel> pixels(static_cast<BltPixel*>(AllocPool(size_t{size->width} * size->height * sizeof(BltPixel))));
  if (pixels == nullptr ||
      Failed(ConsoleGraphicsOutput->Blt(ConsoleGraphicsOutput, pixels.get(), BltOperation::VideoToBuffer, 0, 0, 0, 0,
                                        size->width, size->height, 0))) {
    return {};
  }
  return {std::move(pixels), *size};
}

void ShowGraphicsScreen(const SavedScreen& picture) {
  const Result<Resolution> size = GetGraphicsResolution();
  if (!size || picture.pixels == nullptr) return;
  const size_t width = std::min(size->width, picture.size.width);
  const size_t height = std::min(size->height, picture.size.height);
  ConsoleGraphicsOutput->Blt(ConsoleGraphicsOutput, picture.pixels.get(), BltOperation::BufferToVideo, 0, 0, 0, 0,
                             width, height, picture.size.width * sizeof(BltPixel));
}

void SaveGraphicsScreen() {
  if (!GetGraphicsResolution()) return;
  SavedGraphics = ReadGraphicsScreen();
}

void RestoreGraphicsScreen() { ShowGraphicsScreen(SavedGraphics); }

void DropSavedGraphicsScreen() { SavedGraphics = {}; }

SavedScreen TakeSavedGraphicsScreen() { return std::exchange(SavedGraphics, {}); }

void PutBackSavedGraphicsScreen(SavedScreen picture) { SavedGraphics = std::move(picture); }

void ClearGraphicsScreen() {
  const Result<Resolution> size = GetGraphicsResolution();
  if (!size) return;
  FillVideo(0, 0, size->width, size->height, BltPixel{});
}

Result<RenderedText> RenderStringImage(StringView text, BltPixel foreground, BltPixel background) {
  auto* font = TRY(RequireProtocol<HiiFontProtocol>());
  const String terminated(text);
  const FontDisplayInfo display{foreground, background, 0, 0, 0, {0}};

  // The first pass only measures the row.
  ImageOutput* measured = nullptr;
  HiiRowInfo* rows = nullptr;
  size_t rowCount = 0;
  TRY(font->StringToImage(font, EFI_HII_OUT_FLAG_WRAP, terminated.c_str(), &display, &measured, 0, 0, &rows, &rowCount,
                          nullptr));
  if (measured != nullptr) {
    FreePool(measured->bitmap);
    FreePool(measured);
  }
  const PoolPtr<HiiRowInfo> rowOwner(rows);
  if (rows == nullptr || rowCount == 0) return EFI_NOT_FOUND;

  RenderedText rendered{std::vector<BltPixel>(rows[0].lineWidth * rows[0].lineHeight), rows[0].lineWidth,
                        rows[0].lineHeight};
  ImageOutput image{static_cast<uint16_t>(rendered.width), static_cast<uint16_t>(rendered.height), {}};
  image.bitmap = rendered.pixels.data();
  ImageOutput* target = &image;
  TRY(font->StringToImage(font, EFI_HII_OUT_FLAG_WRAP, terminated.c_str(), &display, &target, 0, 0, nullptr, nullptr,
                          nullptr));
  return rendered;
}

}  // namespace foyer
