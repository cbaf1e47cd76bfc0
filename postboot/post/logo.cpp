#include "postboot/post/logo.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/entry/shared_globals.h"
#include "engine/strings/strings.h"
#include "platform/base/byte_reader.h"
#include "platform/services/firmware_volume.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "platform/uefi/acpi.h"
#include "platform/uefi/badging.h"
#include "postboot/post/logo_jpeg.h"
#include "postboot/post/post_members.h"
#include "postboot/post/post_screen.h"
#include "textui/screen/graphics.h"

namespace foyer {
namespace {

constexpr size_t kBmpHeaderSize = 54;
constexpr size_t kBmpFileHeaderSize = 14;
constexpr uint32_t kBmpInfoHeaderSize = 40;
constexpr uint32_t kLargestBltPixels = 0x3FFFFFFF;
constexpr uint32_t kLargestRowBits = 0xFFFFFFE0;
constexpr uint32_t kCentred = 8;
constexpr size_t kLogoBoxTenths = 4;
constexpr size_t kGoldenRowPermille = 382;
constexpr size_t kCapturedBmpMinimum = 0x400000;
constexpr uint8_t kBgrtDisplayed = 1;
constexpr size_t kMostAcpiTables = 1024;
constexpr uint32_t kMostBadgesPerDriver = 64;
constexpr StringId kQuietBootMessage = 22;  // shown over the default logo when the package has it
constexpr BltPixel kWhite{0xFF, 0xFF, 0xFF, 0};
constexpr BltPixel kBlack{0, 0, 0, 0};  // bounds the walk over a table list that keeps changing

struct {
  bool on = false;
  bool any = false;
  uint32_t placements = 0;
  LogoRect rect;
} Tracking;

// The factor of the first scaled logo, so that later ones match it.
struct LogoScale {
  size_t target = 0;
  size_t source = 0;
} Scale;

Resolution LogoScreen{};  // 0 x 0: no logo shown

// The published table, null before the first: ours, or one that a shared-globals provider has put in its place.
// The firmware keeps its own copy of what is installed, so ours lives here.
BgrtTable* InstalledTable = nullptr;
BgrtTable OurTable{};
size_t TableKey = 0;

template <typename T>
T Field(ByteSpan data, size_t offset) {
  T value{};
  std::memcpy(&value, data.data() + offset, sizeof(T));
  return value;
}

uint8_t Checksum(const void* bytes, size_t size) {
  uint8_t sum = 0;
  for (size_t at = 0; at < size; ++at) sum = static_cast<uint8_t>(sum + static_cast<const uint8_t*>(bytes)[at]);
  return sum;
}

// The colour-map room that a depth needs between the header and the pixels.
size_t ColorMapBytes(uint16_t bits) {
  switch (bits) {
    case 1: return 8;
    case 4: return 64;
    case 8: return 1024;
    default: return 0;
  }
}

// Both logo decoders hand over a pool buffer of pixels and its size.
using LogoDecoder = Status (*)(ByteSpan image, BltPixel** blt, size_t* bltSize, size_t* height, size_t* width);

Result<LogoImage> DecodeLogo(LogoDecoder decode, ByteSpan image) {
  BltPixel* blt = nullptr;
  size_t size = 0, height = 0, width = 0;
  TRY(decode(image, &blt, &size, &height, &width));
  LogoImage logo;
  logo.pixels.reset(blt);
  logo.width = width;
  logo.height = height;
  return logo;
}

Resolution ScreenSize() { return GetGraphicsResolution().ValueOr(Resolution{}); }

}  // namespace

bool LogoScalingEnabled = true;

void StartLogoTracking() { Tracking = {.on = true}; }
void StopLogoTracking() { Tracking.on = false; }

void TrackLogoRect(int64_t left, int64_t top, int64_t width, int64_t height) {
  if (!Tracking.on) return;
  const LogoRect added{left, top, left + width, top + height};
  if (!Tracking.any) {
    Tracking.rect = added;
  } else {
    Tracking.rect = {std::min(Tracking.rect.left, added.left), std::min(Tracking.rect.top, added.top),
                     std::max(Tracking.rect.right, added.right), std::max(Tracking.rect.bottom, added.bottom)};
  }
  Tracking.any = true;
  ++Tracking.placements;
}

LogoRect TrackedLogoRect() { return Tracking.any ? Tracking.rect : LogoRect{}; }

Status TranslateBmpToGopBlt(ByteSpan image, BltPixel** blt, size_t* bltSize, size_t* height, size_t* width) {
  if (blt == nullptr || bltSize == nullptr || height == nullptr || width == nullptr) return EFI_INVALID_PARAMETER;
  if (image.size() < kBmpHeaderSize || image[0] != 'B' || image[1] != 'M') return EFI_UNSUPPORTED;
  if (Field<uint32_t>(image, 30) != 0) return EFI_UNSUPPORTED;
  const uint32_t columns = Field<uint32_t>(image, 18);
  const uint32_t rows = Field<uint32_t>(image, 22);
  const uint16_t bits = Field<uint16_t>(image, 28);
  if (columns == 0 || rows == 0) return EFI_UNSUPPORTED;
  const uint64_t rowBits = uint64_t{columns} * bits;
  if (rowBits > kLargestRowBits) return EFI_UNSUPPORTED;
  const uint64_t rowSize = ((rowBits + 31) >> 3) & ~uint64_t{3};
  const uint64_t dataSize = rowSize * rows;
  const uint64_t fileSize = Field<uint32_t>(image, 2);
  const uint64_t dataOffset = Field<uint32_t>(image, 10);
  if (fileSize != image.size() || dataOffset > fileSize || dataOffset < kBmpHeaderSize) return EFI_UNSUPPORTED;
  if (fileSize - dataOffset != dataSize && fileSize != ((dataSize + dataOffset + 3) & ~uint64_t{3})) {
    return EFI_UNSUPPORTED;
  }
  // The colour map follows the info header, whose size says which of its versions it is.
  const uint64_t infoSize = Field<uint32_t>(image, kBmpFileHeaderSize);
  const uint64_t mapStart = kBmpFileHeaderSize + infoSize;
  if (infoSize < kBmpInfoHeaderSize || mapStart > dataOffset || dataOffset - mapStart < ColorMapBytes(bits)) {
    return EFI_UNSUPPORTED;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return EFI_UNSUPPORTED;
  const uint64_t pixels = uint64_t{columns} * rows;
  if (pixels > kLargestBltPixels) return EFI_UNSUPPORTED;
  const size_t needed = static_cast<size_t>(pixels) * sizeof(BltPixel);

  if (*blt == nullptr) {
    *blt = static_cast<BltPixel*>(AllocZeroPool(needed));
    if (*blt == nullptr) return EFI_OUT_OF_RESOURCES;
    *bltSize = needed;
  } else if (*bltSize < needed) {
    *bltSize = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  *width = columns;
  *height = rows;

  const uint8_t* map = image.data() + mapStart;
  const auto mapped = [&](size_t index, BltPixel& out) {
    // An index past the map's room reads as black rather than the pixels.
    if (mapStart + index * 4 + 3 >= dataOffset) return;
    out.blue = map[index * 4];
    out.green = map[index * 4 + 1];
    out.red = map[index * 4 + 2];
  };
  for (uint32_t i = 0; i < rows; ++i) {
    const uint8_t* in = image.data() + dataOffset + i * rowSize;
    BltPixel* out = *blt + static_cast<size_t>(rows - 1 - i) * columns;
    for (uint32_t x = 0; x < columns; ++x) {
      BltPixel& pixel = out[x];
      switch (bits) {
        case 1: mapped((in[x / 8] >> (7 - x % 8)) & 1, pixel); break;
        case 4: mapped(x % 2 == 0 ? in[x / 2] >> 4 : in[x / 2] & 0xF, pixel); break;
        case 8: mapped(in[x], pixel); break;
        case 24: pixel.blue = in[x * 3], pixel.green = in[x * 3 + 1], pixel.red = in[x * 3 + 2]; break;
        default: pixel.blue = in[x * 4], pixel.green = in[x * 4 + 1], pixel.red = in[x * 4 + 2]; break;
      }
    }
  }
  return EFI_SUCCESS;
}

Result<LogoImage> DecodeLogoFile(ByteSpan image) {
  const bool bitmap = image.size() >= 2 && image[0] == 'B' && image[1] == 'M';
  return DecodeLogo(bitmap ? TranslateBmpToGopBlt : DecodeJpegLogo, image);
}

Status DecodeJpegLogo(ByteSpan image, BltPixel** blt, size_t* bltSize, size_t* height, size_t* width) {
  constexpr uint8_t kMarker = 0xFF, kStart = 0xD8;
  if (image.size() < 2 || image[0] != kMarker || image[1] != kStart) return EFI_UNSUPPORTED;
  return DecodeLogoJpeg(image.data(), image.size(), blt, bltSize, height, nullptr, width);
}

void ScaleImageBilinear(const BltPixel* source, size_t sourceWidth, size_t sourceHeight, BltPixel* destination,
                        size_t destinationWidth, size_t destinationHeight) {
  if (destinationWidth == 0 || destinationHeight == 0 || sourceWidth == 0 || sourceHeight == 0) return;
  const size_t stepX = sourceWidth * 256 / destinationWidth;
  const size_t stepY = sourceHeight * 256 / destinationHeight;
  const auto channel = [](const BltPixel& pixel, int which) -> int64_t {
    return which == 0 ? pixel.blue : which == 1 ? pixel.green : pixel.red;
  };
  for (size_t r = 0; r < destinationHeight; ++r) {
    const size_t sy = std::min((r * stepY) >> 8, sourceHeight - 1);
    const int64_t fy = static_cast<int64_t>((r * stepY) & 0xFF);
    const bool lastRow = sy + 1 >= sourceHeight;
    for (size_t c = 0; c < destinationWidth; ++c) {
      const size_t sx = std::min((c * stepX) >> 8, sourceWidth - 1);
      const int64_t fx = static_cast<int64_t>((c * stepX) & 0xFF);
      const bool lastColumn = sx + 1 >= sourceWidth;
      const BltPixel& p = source[sy * sourceWidth + sx];
      const BltPixel& right = lastColumn ? p : source[sy * sourceWidth + sx + 1];
      const BltPixel& down = lastRow ? p : source[(sy + 1) * sourceWidth + sx];
      const BltPixel& downRight = lastRow ? right : lastColumn ? down : source[(sy + 1) * sourceWidth + sx + 1];
      BltPixel& out = destination[r * destinationWidth + c];
      uint8_t values[3];
      for (int which = 0; which < 3; ++which) {
        const int64_t top = channel(p, which) * 256 + fx * (channel(right, which) - channel(p, which));
        const int64_t bottom = channel(down, which) * 256 + fx * (channel(downRight, which) - channel(down, which));
        values[which] = static_cast<uint8_t>((top * 256 + (bottom - top) * fy) >> 16);
      }
      out.blue = values[0], out.green = values[1], out.red = values[2];
    }
  }
}

void SetBestGraphicsMode(size_t width, size_t height) {
  GraphicsOutputProtocol* display = ConsoleGraphicsOutput;
  if (display == nullptr || display->mode == nullptr) return;
  bool found = false;
  uint32_t best = 0;
  uint64_t bestDistance = 0;
  for (uint32_t mode = 0; mode < display->mode->maxMode; ++mode) {
    size_t size = 0;
    GraphicsModeInfo* info = nullptr;
    if (Failed(display->QueryMode(display, mode, &size, &info)) || info == nullptr) continue;
    const auto distance = [](size_t a, size_t b) { return a > b ? a - b : b - a; };
    const uint64_t d = distance(width, info->width) + distance(height, info->height);
    FreePool(info);
    if (!found || d <= bestDistance) found = true, best = mode, bestDistance = d;
  }
  if (found) display->SetMode(display, best);
}

void ForgetLogoScale() { Scale = {}; }

Status DisplayLogoImage(ByteSpan image, uint32_t placement, size_t x, size_t y, bool allowModeChange, size_t* width,
                        size_t* height) {
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
  FindGraphicsOutput();
  if (ConsoleGraphicsOutput == nullptr) return EFI_UNSUPPORTED;
  const LogoImage logo = TRY(DecodeLogoFile(image));
  Resolution screen = ScreenSize();
  if (allowModeChange && (logo.width > screen.width || logo.height > screen.height)) {
    SetBestGraphicsMode(logo.width, logo.height);
  }
  PlaceImage(logo.pixels.get(), placement, logo.width, logo.height, x, y, logo.width);
  if (width != nullptr) *width = logo.width;
  if (height != nullptr) *height = logo.height;
  return EFI_SUCCESS;
}

Status DrawLogo(ByteSpan image, uint32_t placement, size_t x, size_t y, bool allowModeChange, size_t* width,
                size_t* height) {
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
  FindGraphicsOutput();
  if (ConsoleGraphicsOutput == nullptr) return EFI_UNSUPPORTED;
  const LogoImage logo = TRY(DecodeLogoFile(image));
  Resolution screen = ScreenSize();
  if (allowModeChange && !LogoScalingEnabled && (logo.width > screen.width || logo.height > screen.height)) {
    SetBestGraphicsMode(logo.width, logo.height);
    screen = ScreenSize();
  }
  const BltPixel* pixels = logo.pixels.get();
  size_t drawnWidth = logo.width;
  size_t drawnHeight = logo.height;
  PoolPtr<BltPixel> scaled;
  if (Tracking.on && LogoScalingEnabled) {
    size_t newWidth = 0, newHeight = 0;
    // Later images follow the factor of the first logo that was drawn scaled.
    std::optional<LogoScale> factor;
    if (Scale.source != 0) {
      newWidth = Scale.target * logo.width / Scale.source;
      newHeight = Scale.target * logo.height / Scale.source;
    } else {
      const size_t boxWidth = screen.width * kLogoBoxTenths / 10;
      const size_t boxHeight = screen.height * kLogoBoxTenths / 10;
      if (logo.width * boxHeight < logo.height * boxWidth) {
        newHeight = boxHeight;
        newWidth = screen.height * logo.width * kLogoBoxTenths / 10 / logo.height;
        factor = {boxHeight, logo.height};
      } else {
        newWidth = boxWidth;
        newHeight = screen.width * logo.height * kLogoBoxTenths / 10 / logo.width;
        factor = {boxWidth, logo.width};
      }
    }
    // A very thin logo still keeps a row and a column.
    newWidth = std::max<size_t>(newWidth, 1);
    newHeight = std::max<size_t>(newHeight, 1);
    // Without memory for the scaled copy the logo is drawn at its own size.
    if (newWidth * newHeight <= kLargestBltPixels) {
      scaled.reset(static_cast<BltPixel*>(AllocPool(newWidth * newHeight * sizeof(BltPixel))));
    }
    if (scaled != nullptr) {
      ScaleImageBilinear(logo.pixels.get(), logo.width, logo.height, scaled.get(), newWidth, newHeight);
      pixels = scaled.get();
      drawnWidth = newWidth;
      drawnHeight = newHeight;
      if (factor) Scale = *factor;
    }
    if (placement == 1) {
      y = static_cast<size_t>(std::max<int64_t>(
          0, static_cast<int64_t>(screen.height * kGoldenRowPermille / 1000) - static_cast<int64_t>(drawnHeight / 2)));
    }
  } else if (drawnWidth > screen.width || drawnHeight > screen.height) {
    return EFI_SUCCESS;
  }
  PlaceImage(pixels, placement, drawnWidth, drawnHeight, x, y, drawnWidth);
  if (width != nullptr) *width = drawnWidth;
  if (height != nullptr) *height = drawnHeight;
  return EFI_SUCCESS;
}

Status DrawLogoFillingScreen(ByteSpan image) {
  FindGraphicsOutput();
  if (ConsoleGraphicsOutput == nullptr) return EFI_UNSUPPORTED;
  const LogoImage logo = TRY(DecodeLogoFile(image));
  const Resolution screen = ScreenSize();
  if (screen.width == 0 || screen.height == 0) return EFI_UNSUPPORTED;
  // The side that fills first decides; the other follows the logo's shape.
  size_t width = screen.width, height = screen.height;
  if (logo.width * screen.height > logo.height * screen.width) {
    height = std::max<size_t>(1, logo.height * screen.width / logo.width);
  } else {
    width = std::max<size_t>(1, logo.width * screen.height / logo.height);
  }
  // Without memory for the screen-sized copy the logo is drawn at its own size, when that fits the screen.
  const PoolPtr<BltPixel> scaled(static_cast<BltPixel*>(AllocPool(width * height * sizeof(BltPixel))));
  if (scaled == nullptr) {
    if (logo.width <= screen.width && logo.height <= screen.height)
      PlaceImage(logo.pixels.get(), kCentred, logo.width, logo.height, 0, 0, logo.width);
    return EFI_SUCCESS;
  }
  ScaleImageBilinear(logo.pixels.get(), logo.width, logo.height, scaled.get(), width, height);
  PlaceImage(scaled.get(), kCentred, width, height, 0, 0, width);
  return EFI_SUCCESS;
}

void DrawDefaultBootLogo() {
  const Result<Bytes> file = ReadFirmwareSection(kStandardLogoFile);
  bool drawn = false;
  if (file) {
    StartLogoTracking();
    drawn = Succeeded(DisplayLogoImage(ByteSpan(file->data(), file->size()), kCentred, 0, 0, true, nullptr, nullptr));
  }
  // Every image of every badging driver; only the first may change the mode, and only when no logo did.
  bool first = true;
  for (const Handle handle : LocateHandles<BadgingProtocol>()) {
    auto* badging = HandleProtocol<BadgingProtocol>(handle);
    if (badging == nullptr || badging->GetImage == nullptr) continue;
    if (!Tracking.on) StartLogoTracking();
    // A driver that never runs out of badges still ends the loop.
    for (uint32_t instance = 0, shown = 0; shown < kMostBadgesPerDriver; ++shown) {
      uint32_t format = 0, placement = 0;
      uint8_t* data = nullptr;
      size_t size = 0, x = 0, y = 0;
      if (Failed(badging->GetImage(badging, &instance, &format, &data, &size, &placement, &x, &y)) || data == nullptr) {
        break;
      }
      const bool allowModeChange = first && !file;
      first = false;
      if (Failed(DisplayLogoImage({data, size}, placement, x, y, allowModeChange, nullptr, nullptr))) drawn = false;
      FreePool(data);
    }
  }
  StopLogoTracking();
  if (drawn) {
    const LogoRect rect = TrackedLogoRect();
    InstallBgrtTable(CaptureLogoAsBmp(), static_cast<uint32_t>(rect.left), static_cast<uint32_t>(rect.top));
  }
  RecordLogoScreenSize();
  if (const Result<String> message = GetHiiString(EngineHiiHandle, kQuietBootMessage)) {
    PostProtocol.DisplayQuietBootMessage(message->c_str(), 0, 0, 0, kWhite, kBlack);
  }
}

void RecordLogoScreenSize() {
  if (ConsoleGraphicsOutput != nullptr) LogoScreen = ScreenSize();
}

void ForgetLogoScreenSize() { LogoScreen = {}; }

void RestoreLogoScreenMode() {
  if (ConsoleGraphicsOutput == nullptr || LogoScreen.width == 0 || LogoScreen.height == 0) return;
  const Resolution now = ScreenSize();
  if (now.width != LogoScreen.width || now.height != LogoScreen.height) {
    SetBestGraphicsMode(LogoScreen.width, LogoScreen.height);
  }
}

uint8_t* CaptureLogoAsBmp() {
  const LogoRect rect = TrackedLogoRect();
  if (ConsoleGraphicsOutput == nullptr || rect.right <= rect.left || rect.bottom <= rect.top) return nullptr;
  const auto width = static_cast<size_t>(rect.right - rect.left);
  const auto height = static_cast<size_t>(rect.bottom - rect.top);
  const PoolPtr<BltPixel> screen(static_cast<BltPixel*>(AllocPool(width * height * sizeof(BltPixel))));
  if (screen == nullptr ||
      Failed(ConsoleGraphicsOutput->Blt(ConsoleGraphicsOutput, screen.get(), BltOperation::VideoToBuffer,
                                        static_cast<size_t>(rect.left), static_cast<size_t>(rect.top), 0, 0, width,
                                        height, width * sizeof(BltPixel)))) {
    return nullptr;
  }
  const size_t rowSize = (width * 3 + 3) & ~size_t{3};
  const size_t imageSize = rowSize * height;
  const size_t fileSize = kBmpHeaderSize + imageSize;
  auto* bmp = static_cast<uint8_t*>(AllocZeroPool(std::max(kCapturedBmpMinimum, fileSize)));
  if (bmp == nullptr) return nullptr;
  const auto put32 = [bmp](size_t at, uint32_t value) { std::memcpy(bmp + at, &value, sizeof(value)); };
  bmp[0] = 'B', bmp[1] = 'M';
  put32(2, static_cast<uint32_t>(fileSize));
  put32(10, kBmpHeaderSize);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  bmp[26] = 1;
  bmp[28] = 24;
  put32(34, static_cast<uint32_t>(imageSize));
  for (size_t row = 0; row < height; ++row) {
    const BltPixel* in = screen.get() + (height - 1 - row) * width;
    uint8_t* out = bmp + kBmpHeaderSize + row * rowSize;
    for (size_t x = 0; x < width; ++x) {
      out[x * 3] = in[x].blue;
      out[x * 3 + 1] = in[x].green;
      out[x * 3 + 2] = in[x].red;
    }
  }
  return bmp;
}

BgrtTable BuildBgrtTable(const void* image, uint32_t x, uint32_t y, uint8_t status) {
  BgrtTable table{};
  std::memcpy(table.header.signature, "BGRT", 4);
  table.header.length = sizeof(BgrtTable);
  table.header.revision = 1;
  std::memcpy(table.header.oemId, "TAIGAS", 6);
  std::memcpy(table.header.oemTableId, "V O R \0\0", 8);
  table.header.oemRevision = 0x01072009;
  std::memcpy(table.header.creatorId, "FOYR", 4);
  table.header.creatorRevision = 0x00010013;
  table.version = 1;
  table.status = status;
  table.imageType = 0;
  table.imageAddress = reinterpret_cast<uintptr_t>(image);
  table.imageOffsetX = x;
  table.imageOffsetY = y;
  table.header.checksum = static_cast<uint8_t>(0 - Checksum(&table, sizeof(table)));
  return table;
}

void InstallBgrtTable(const void* image, uint32_t x, uint32_t y) {
  if (image == nullptr) return;
  auto* acpi = LocateProtocol<AcpiTableProtocol>();
  if (acpi == nullptr) return;
  const BgrtTable table = BuildBgrtTable(image, x, y, kBgrtDisplayed);
  size_t key = 0;
  if (Failed(acpi->InstallAcpiTable(acpi, &table, sizeof(table), &key))) return;
  // Only one boot logo table may stand.
  if (InstalledTable != nullptr) acpi->UninstallAcpiTable(acpi, TableKey);
  OurTable = table;
  InstalledTable = &OurTable;
  TableKey = key;
  RemoveOtherBootLogoTables();
}

void RemoveOtherBootLogoTables() {
  auto* tables = LocateProtocol<AcpiSdtProtocol>();
  auto* acpi = LocateProtocol<AcpiTableProtocol>();
  if (tables == nullptr || acpi == nullptr) return;
  for (size_t index = 0, looked = 0; looked < kMostAcpiTables; ++looked) {
    const AcpiTableHeader* table = nullptr;
    uint32_t version = 0;
    size_t key = 0;
    if (Failed(tables->GetAcpiTable(index, &table, &version, &key)) || table == nullptr) return;
    const bool foreign =
        std::memcmp(table->signature, "BGRT", 4) == 0 && !(InstalledTable != nullptr && key == TableKey);
    // A removed table's place goes to the next one.
    if (!foreign || Failed(acpi->UninstallAcpiTable(acpi, key))) ++index;
  }
}

namespace {

// The table says the logo is no longer displayed, its byte sum still 0.
void MarkLogoNotDisplayed() {
  if (InstalledTable->status == 0) return;
  InstalledTable->status = 0;
  InstalledTable->header.checksum = static_cast<uint8_t>(InstalledTable->header.checksum + kBgrtDisplayed);
}

}  // namespace

void InvalidateBgrtLogo() {
  if (InstalledTable == nullptr) return;
  MarkLogoNotDisplayed();
  auto* acpi = LocateProtocol<AcpiTableProtocol>();
  if (acpi == nullptr || Failed(acpi->UninstallAcpiTable(acpi, TableKey))) return;
  TableKey = 0;
  acpi->InstallAcpiTable(acpi, InstalledTable, sizeof(BgrtTable), &TableKey);
}

void ReinstallBgrtTable() {
  if (InstalledTable == nullptr) return;
  MarkLogoNotDisplayed();
  auto* acpi = LocateProtocol<AcpiTableProtocol>();
  if (acpi == nullptr) return;
  TableKey = 0;
  acpi->InstallAcpiTable(acpi, InstalledTable, sizeof(BgrtTable), &TableKey);
}

void UninstallBgrtTable() {
  if (InstalledTable == nullptr) return;
  if (auto* acpi = LocateProtocol<AcpiTableProtocol>()) acpi->UninstallAcpiTable(acpi, TableKey);
}

void BindBootLogoSharedValues() {
  BindSharedValue({SharedValueId::BootLogoTable, nullptr, &InstalledTable});
  BindSharedValue({SharedValueId::BootLogoTableKey, nullptr, &TableKey});
}

void ResetBootLogoState() {
  Tracking = {};
  Scale = {};
  LogoScreen = {};
  InstalledTable = nullptr;
  OurTable = {};
  TableKey = 0;
  LogoScalingEnabled = true;
}

}  // namespace foyer
