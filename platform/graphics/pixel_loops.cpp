/*
 * Fills, copies, tests and blends rows of premultiplied pixels, mostly four at a time with SSE2
 * and the last few singly; the Lerp loops and MultiplyCoverage go one by one. In the source-over
 * loops the source is first scaled by any coverage or alpha, then OverFour adds it to the
 * destination dimmed by what the source's alpha leaves free. Shortcuts for clear or opaque groups
 * give the same result with less work. The vector and single-pixel helpers must round alike, or a
 * pixel's value would depend on where it falls in the row.
 */
#include "platform/graphics/pixel_loops.h"

#include <emmintrin.h>

#include <cstring>

namespace foyer::gfx {
namespace {

constexpr int kLanes = 4;

// Unaligned access, because a row may start at any pixel.
__m128i Load(const Pixel* pixels) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels)); }
void Store(Pixel* pixels, __m128i value) { _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), value); }

// 16-bit lanes of two pixels scaled by 16-bit lanes of scale (0-256): (x s) >> 8.
__m128i Scale16(__m128i x, __m128i scale) { return _mm_srli_epi16(_mm_mullo_epi16(x, scale), 8); }

// 0-255 coverage in each 16-bit lane to the scale c + (c >> 7).
__m128i ToScale(__m128i coverage) { return _mm_add_epi16(coverage, _mm_srli_epi16(coverage, 7)); }

// Scales four pixels, each by its own 0-255 factor held in the low byte of each 32-bit lane of `factors`.
__m128i ScaleFour(__m128i pixels, __m128i factors) {
  const __m128i zero = _mm_setzero_si128();
  // Spread each lane's factor over its four 16-bit channel lanes.
  __m128i f = _mm_or_si128(factors, _mm_slli_epi32(factors, 16));
  // A factor of 255 becomes 256, so full coverage keeps a channel exactly: 255 x 256 >> 8 = 255.
  // The product, at most 65280, still fits an unsigned 16-bit lane.
  const __m128i low = ToScale(_mm_unpacklo_epi32(f, f));
  const __m128i high = ToScale(_mm_unpackhi_epi32(f, f));
  const __m128i lo = Scale16(_mm_unpacklo_epi8(pixels, zero), _mm_and_si128(low, _mm_set1_epi16(0x1FF)));
  const __m128i hi = Scale16(_mm_unpackhi_epi8(pixels, zero), _mm_and_si128(high, _mm_set1_epi16(0x1FF)));
  return _mm_packus_epi16(lo, hi);
}

// Each pixel's alpha in all four of its 16-bit channel lanes, for two unpacked pixels.
__m128i SpreadAlpha(__m128i unpacked) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(unpacked, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// Two unpacked destination pixels scaled by 255 - the alpha of two unpacked source pixels.
__m128i ScaleByInverseAlpha(__m128i destination, __m128i source) {
  // Alpha 128 leaves 127, so a destination channel of 200 becomes 200 x 127 >> 8 = 99. An opaque
  // source leaves 0, and a source of alpha 0 keeps the destination exactly.
  const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(255), SpreadAlpha(source));
  return Scale16(destination, ToScale(inverse));
}

// source + destination x (255 - source alpha), four at a time.
__m128i OverFour(__m128i source, __m128i destination) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = ScaleByInverseAlpha(_mm_unpacklo_epi8(destination, zero), _mm_unpacklo_epi8(source, zero));
  const __m128i high = ScaleByInverseAlpha(_mm_unpackhi_epi8(destination, zero), _mm_unpackhi_epi8(source, zero));
  // The byte addition wraps rather than saturates. It cannot overflow as long as no source channel
  // exceeds its alpha, because the scaled destination is at most 255 - alpha.
  return _mm_add_epi8(source, _mm_packus_epi16(low, high));
}

// Four coverage bytes into the low bytes of four 32-bit lanes.
__m128i CoverageFour(const uint8_t* coverage) {
  uint32_t bytes;
  std::memcpy(&bytes, coverage, sizeof(bytes));
  const __m128i zero = _mm_setzero_si128();
  return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bytes)), zero), zero);
}

}  // namespace

void FillRow(Pixel* destination, int32_t count, Pixel value) {
  const __m128i four = _mm_set1_epi32(static_cast<int>(value));
  int32_t i = 0;
  for (; i + kLanes <= count; i += kLanes) Store(destination + i, four);
  for (; i < count; ++i) destination[i] = value;
}

void CopyRow(Pixel* destination, const Pixel* source, int32_t count) {
  // memmove lets the rows overlap, and the test keeps a negative count from turning into a huge
  // size.
  if (count > 0) std::memmove(destination, source, static_cast<size_t>(count) * sizeof(Pixel));
}

bool IsOpaqueRow(const Pixel* pixels, int32_t count) {
  // movemask gives one bit per byte, and these four bits belong to the alpha bytes; the colour
  // bytes may hold anything. An empty row counts as opaque.
  constexpr int kAlphaBytes = 0x8888;
  const __m128i ones = _mm_set1_epi32(-1);
  int32_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    if ((_mm_movemask_epi8(_mm_cmpeq_epi8(Load(pixels + i), ones)) & kAlphaBytes) != kAlphaBytes) return false;
  }
  for (; i < count; ++i) {
    if (AlphaOf(pixels[i]) != 0xFF) return false;
  }
  return true;
}

RowSpan PaintedSpan(const Pixel* pixels, int32_t count) {
  const __m128i zero = _mm_setzero_si128();
  const auto clear = [&](int32_t at) { return _mm_movemask_epi8(_mm_cmpeq_epi32(Load(pixels + at), zero)) == 0xFFFF; };
  int32_t first = 0;
  while (first + kLanes <= count && clear(first)) first += kLanes;
  while (first < count && pixels[first] == 0) ++first;
  if (first == count) return {count, count};
  // The search from the right stops at first, which is known to be painted. Ten pixels with only
  // pixel 5 set give first = 5, then end drops from 10 to 6.
  int32_t end = count;
  while (end - kLanes >= first && clear(end - kLanes)) end -= kLanes;
  while (end > first && pixels[end - 1] == 0) --end;
  return {first, end};
}

void BlendSolidRow(Pixel* destination, int32_t count, Pixel source) {
  const uint32_t alpha = AlphaOf(source);
  if (alpha == 0xFF) return FillRow(destination, count, source);
  // A source with zero alpha but colour left in it still adds to the destination, so only a pixel
  // that is all 0 may return early.
  if (alpha == 0 && source == 0) return;
  const __m128i four = _mm_set1_epi32(static_cast<int>(source));
  // A screen is mostly runs of one colour: four pixels like the four before them take the same result.
  __m128i before = _mm_setzero_si128(), after = OverFour(four, before);
  int32_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    const __m128i under = Load(destination + i);
    // before and after stay a matching pair, starting with 0 and its blend, so the kept result
    // holds for whichever group was blended last.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(under, before)) != 0xFFFF) {
      before = under;
      after = OverFour(four, under);
    }
    Store(destination + i, after);
  }
  for (; i < count; ++i) destination[i] = BlendOver(source, destination[i]);
}

void BlendSolidMaskRow(Pixel* destination, const uint8_t* coverage, int32_t count, Pixel source) {
  const __m128i four = _mm_set1_epi32(static_cast<int>(source));
  const bool opaque = AlphaOf(source) == 0xFF;
  int32_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    uint32_t bytes;
    std::memcpy(&bytes, coverage + i, sizeof(bytes));
    if (bytes == 0) continue;
    // Full coverage replaces the destination only when the source is opaque; a translucent one
    // still has to blend.
    if (bytes == 0xFFFFFFFF && opaque) {
      Store(destination + i, four);
      continue;
    }
    const __m128i scaled = ScaleFour(four, CoverageFour(coverage + i));
    Store(destination + i, OverFour(scaled, Load(destination + i)));
  }
  for (; i < count; ++i) {
    if (coverage[i] != 0) destination[i] = BlendOver(ScalePixel(source, coverage[i]), destination[i]);
  }
}

void BlendRow(Pixel* destination, const Pixel* source, int32_t count, uint8_t alpha) {
  int32_t i = 0;
  if (alpha == 0xFF) {
    // Alpha bytes are bytes 3, 7, 11 and 15 of four pixels.
    constexpr int kAlphaBytes = 0x8888;
    const __m128i ones = _mm_set1_epi32(-1), zero = _mm_setzero_si128();
    const auto four = [&](int32_t at) {
      const __m128i s = Load(source + at);
      if ((_mm_movemask_epi8(_mm_cmpeq_epi8(s, ones)) & kAlphaBytes) == kAlphaBytes) {
        Store(destination + at, s);
      } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) != 0xFFFF) {
        Store(destination + at, OverFour(s, Load(destination + at)));
      }
    };
    // Eight at a time when the eight are alike, which is most of a page.
    for (; i + 2 * kLanes <= count; i += 2 * kLanes) {
      const __m128i a = Load(source + i), b = Load(source + i + kLanes);
      // The AND has an alpha of 255 only where both groups do, and the OR below is 0 only where
      // both are clear, so one test settles eight pixels.
      const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(a, b), ones)) & kAlphaBytes;
      if (opaque == kAlphaBytes) {
        Store(destination + i, a);
        Store(destination + i + kLanes, b);
      } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(a, b), zero)) != 0xFFFF) {
        Store(destination + i, OverFour(a, Load(destination + i)));
        Store(destination + i + kLanes, OverFour(b, Load(destination + i + kLanes)));
      }
    }
    for (; i + kLanes <= count; i += kLanes) four(i);
    for (; i < count; ++i) destination[i] = BlendOver(source[i], destination[i]);
    return;
  }
  const __m128i factor = _mm_set1_epi32(alpha);
  for (; i + kLanes <= count; i += kLanes) {
    const __m128i s = ScaleFour(Load(source + i), factor);
    Store(destination + i, OverFour(s, Load(destination + i)));
  }
  for (; i < count; ++i) destination[i] = BlendOver(ScalePixel(source[i], alpha), destination[i]);
}

void BlendMaskRow(Pixel* destination, const Pixel* source, const uint8_t* coverage, int32_t count, uint8_t alpha) {
  const __m128i factor = _mm_set1_epi32(alpha);
  int32_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    __m128i s = ScaleFour(Load(source + i), CoverageFour(coverage + i));
    // Coverage comes first here and in the tail, since each scaling rounds down and the order
    // shows: a channel of 255 with coverage 128 and alpha 64 gives 128, then 32, but alpha first
    // would give 63, then 31.
    if (alpha != 0xFF) s = ScaleFour(s, factor);
    Store(destination + i, OverFour(s, Load(destination + i)));
  }
  for (; i < count; ++i) {
    Pixel s = ScalePixel(source[i], coverage[i]);
    if (alpha != 0xFF) s = ScalePixel(s, alpha);
    destination[i] = BlendOver(s, destination[i]);
  }
}

void LerpRow(Pixel* destination, const Pixel* source, const uint8_t* coverage, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t c = coverage[i];
    if (c == 0xFF) {
      destination[i] = source[i];
    } else if (c != 0) {
      // Alpha is interpolated along with the colours, so a clear source erases in proportion to
      // the coverage. The two weights add up to 255, which keeps a channel's sum from carrying
      // into the next.
      destination[i] = ScalePixel(source[i], c) + ScalePixel(destination[i], 255 - c);
    }
  }
}

void LerpSolidRow(Pixel* destination, const uint8_t* coverage, int32_t count, Pixel source) {
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t c = coverage[i];
    if (c == 0xFF) {
      destination[i] = source;
    } else if (c != 0) {
      destination[i] = ScalePixel(source, c) + ScalePixel(destination[i], 255 - c);
    }
  }
}

void MultiplyCoverage(uint8_t* a, const uint8_t* b, int32_t count) {
  // A mask can only lower coverage: 255 in b keeps a's byte and 0 clears it.
  for (int32_t i = 0; i < count; ++i) a[i] = MulDiv255(a[i], b[i]);
}

}  // namespace foyer::gfx
