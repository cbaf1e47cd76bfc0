#pragma once

// Where views get their pictures from: the image cache registers itself here, so the display tree needs no more of
// it than these three lookups. Without a source, views simply show no image.

#include <cstddef>
#include <cstdint>

#include "platform/base/guid.h"
#include "platform/base/text.h"

namespace foyer {

namespace gfx {
class Bitmap;
}  // namespace gfx

class IImageSource {
 public:
  // Each gives a bitmap that the source keeps, or null.
  virtual const gfx::Bitmap* LoadById(const Guid& package, uint16_t imageId) = 0;
  virtual const gfx::Bitmap* LoadPath(StringView path) = 0;
  virtual const gfx::Bitmap* FromPixels(const uint32_t* pixels, size_t byteLength, int32_t width, int32_t height,
                                        const Guid& key) = 0;

 protected:
  ~IImageSource() = default;
};

void SetImageSource(IImageSource* source);
IImageSource* GetImageSource();

}  // namespace foyer
