// The 2D layer's inner loops against a well-known pixel library, on a full 1024 x 768 screen.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <random>

#include "platform/graphics/canvas.h"

namespace foyer {
namespace {

constexpr int32_t kWidth = 1024, kHeight = 768;

// A page as popups and slides blend it: opaque panels, clear gaps and translucent shades, in rows of runs.
gfx::Bitmap MixedSource() {
  gfx::Bitmap source = *gfx::Bitmap::Allocate(kWidth, kHeight);
  std::mt19937 random(5);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const uint32_t run = (static_cast<uint32_t>(x) / 37 + static_cast<uint32_t>(y) / 23) % 4;
      const uint8_t alpha = run == 0 ? 0 : run == 1 ? 0xFF : static_cast<uint8_t>(random());
      source.At(x, y) = gfx::Premultiply(gfx::WithAlpha(random(), alpha));
    }
  }
  return source;
}

void BlendOurs(benchmark::State& state) {
  const gfx::Bitmap source = MixedSource();
  gfx::Bitmap target = *gfx::Bitmap::Allocate(kWidth, kHeight);
  target.Clear(0xFF12161C);
  gfx::Canvas canvas(target);
  for (auto _ : state) {
    canvas.DrawBitmap(source, 0, 0);
    benchmark::DoNotOptimize(target.Row(0));
  }
}
BENCHMARK(BlendOurs);

void BlendPixman(benchmark::State& state) {
  gfx::Bitmap source = MixedSource();
  gfx::Bitmap target = *gfx::Bitmap::Allocate(kWidth, kHeight);
  target.Clear(0xFF12161C);
  pixman_image_t* from = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, source.Row(0), kWidth * 4);
  pixman_image_t* to = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, target.Row(0), kWidth * 4);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, from, nullptr, to, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::DoNotOptimize(target.Row(0));
  }
  pixman_image_unref(from);
  pixman_image_unref(to);
}
BENCHMARK(BlendPixman);

}  // namespace
}  // namespace foyer
