#pragma once

// The quiet-boot logo: decoding a logo file, placing and scaling it, the rectangle it covers, the graphics mode
// that suits it, and the boot logo table that tells the operating system where it stands.

#include <cstdint>
#include <vector>

#include "platform/base/result.h"
#include "platform/base/span.h"
#include "platform/services/pool.h"
#include "platform/uefi/acpi.h"
#include "platform/uefi/graphics_output.h"

namespace foyer {

inline constexpr Guid kStandardLogoFile = "7BB28B99-61BB-11D5-9A5D-0090273FC14D"_guid;

struct LogoImage {
  PoolPtr<BltPixel> pixels;  // rows of `width` pixels
  size_t width = 0;
  size_t height = 0;
};

// The rectangle that the images placed since tracking started cover.
struct LogoRect {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
};
void StartLogoTracking();
void StopLogoTracking();
// Grows the tracked rectangle by one placed image; PlaceImage calls it.
void TrackLogoRect(int64_t left, int64_t top, int64_t width, int64_t height);
LogoRect TrackedLogoRect();

// A BMP file (1, 4, 8, 24 or 32 bits a pixel, uncompressed) into a BLT buffer: with *blt null one is allocated,
// else a buffer smaller than *bltSize gives EFI_BUFFER_TOO_SMALL and the size needed. Malformed files are
// EFI_UNSUPPORTED and the buffer is not written.
Status TranslateBmpToGopBlt(ByteSpan image, BltPixel** blt, size_t* bltSize, size_t* height, size_t* width);

// A JPEG logo (it starts with the start-of-image marker) into a BLT buffer, as TranslateBmpToGopBlt does; anything
// else is EFI_UNSUPPORTED.
Status DecodeJpegLogo(ByteSpan image, BltPixel** blt, size_t* bltSize, size_t* height, size_t* width);

// A logo file by its first bytes: "BM" is a BMP, anything else must be a baseline JPEG. EFI_UNSUPPORTED when not.
Result<LogoImage> DecodeLogoFile(ByteSpan image);

// Bilinear in 8-bit fixed point; each destination dimension must be at least 1.
void ScaleImageBilinear(const BltPixel* source, size_t sourceWidth, size_t sourceHeight, BltPixel* destination,
                        size_t destinationWidth, size_t destinationHeight);

// The mode nearest the size (sum of the two distances; a tie goes to the later mode).
void SetBestGraphicsMode(size_t width, size_t height);

// Decodes and places a logo file. EFI_UNSUPPORTED without a display; a decoder failure is returned unchanged.
Status DisplayLogoImage(ByteSpan image, uint32_t placement, size_t x, size_t y, bool allowModeChange, size_t* width,
                        size_t* height);
// As DisplayLogoImage, scaling the logo to 40% of the screen while tracking is on and logo scaling is enabled.
Status DrawLogo(ByteSpan image, uint32_t placement, size_t x, size_t y, bool allowModeChange, size_t* width,
                size_t* height);
// The logo as large as the screen allows, keeping its shape, in the middle of the screen.
Status DrawLogoFillingScreen(ByteSpan image);
// Scaled logos use the factor of the first one until this is called.
void ForgetLogoScale();
extern bool LogoScalingEnabled;

// HOOK_DRAW_POST_LOGO's default: the logo file centred, then the badges, then the boot logo table.
void DrawDefaultBootLogo();

// The screen size that the logo was drawn on, which an image that returns may have changed: the logo drawers
// record it, the text POST screen forgets it, and before an image starts its mode is taken again.
void RecordLogoScreenSize();
void ForgetLogoScreenSize();
void RestoreLogoScreenMode();

// Boot logo table.
struct [[gnu::packed]] BgrtTable {
  AcpiTableHeader header;
  uint16_t version;
  uint8_t status;
  uint8_t imageType;
  uint64_t imageAddress;
  uint32_t imageOffsetX;
  uint32_t imageOffsetY;
};
static_assert(sizeof(BgrtTable) == 56);

// The tracked rectangle of the screen as a 24-bit BMP in a buffer of at least 4 MiB, which stays allocated for the
// operating system. Null without a display or for an empty rectangle.
uint8_t* CaptureLogoAsBmp();
BgrtTable BuildBgrtTable(const void* image, uint32_t x, uint32_t y, uint8_t status);
// Publishes a new table for the image, in place of an earlier one. Nothing for a null image.
void InstallBgrtTable(const void* image, uint32_t x, uint32_t y);
// Withdraws every boot logo table but ours: what another driver published describes a screen that Foyer has
// drawn over since.
void RemoveOtherBootLogoTables();
// The logo has been drawn over: the table says it is no longer displayed.
void InvalidateBgrtLogo();
void ReinstallBgrtTable();
void UninstallBgrtTable();
// Offers the pointer to the published table and its key to a shared-globals provider, which may give its own.
void BindBootLogoSharedValues();

// At driver start: nothing tracked, scaled or published yet.
void ResetBootLogoState();

}  // namespace foyer
