#pragma once

// Colours as callers give them (straight alpha), and pixels as bitmaps store them (premultiplied).

#include <cstdint>

namespace foyer::gfx {

// 0xAARRGGBB with straight alpha, as themes and property tables write colours.
using Color = uint32_t;
// 0xAARRGGBB with each colour channel already multiplied by alpha: the form of every pixel in a Bitmap.
using Pixel = uint32_t;

inline constexpr Color kTransparent = 0x00000000;
inline constexpr Color kBlack = 0xFF000000;
inline constexpr Color kWhite = 0xFFFFFFFF;

constexpr Color Argb(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue) {
  return uint32_t{alpha} << 24 | uint32_t{red} << 16 | uint32_t{green} << 8 | blue;
}
constexpr uint8_t AlphaOf(uint32_t color) { return color >> 24; }
constexpr uint8_t RedOf(uint32_t color) { return color >> 16 & 0xFF; }
constexpr uint8_t GreenOf(uint32_t color) { return color >> 8 & 0xFF; }
constexpr uint8_t BlueOf(uint32_t color) { return color & 0xFF; }
constexpr Color WithAlpha(Color color, uint8_t alpha) { return (color & 0x00FFFFFF) | uint32_t{alpha} << 24; }

// value x scale / 255, rounded, for bytes.
constexpr uint8_t MulDiv255(uint32_t value, uint32_t scale) {
  const uint32_t product = value * scale + 128;
  return static_cast<uint8_t>((product + (product >> 8)) >> 8);
}

constexpr Pixel Premultiply(Color color) {
  const uint8_t alpha = AlphaOf(color);
  if (alpha == 0xFF) return color;
  return Argb(alpha, MulDiv255(RedOf(color), alpha), MulDiv255(GreenOf(color), alpha), MulDiv255(BlueOf(color), alpha));
}

constexpr Color Unpremultiply(Pixel pixel) {
  const uint32_t alpha = AlphaOf(pixel);
  if (alpha == 0xFF || alpha == 0) return alpha == 0 ? kTransparent : pixel;
  const auto channel = [alpha](uint32_t value) {
    return static_cast<uint8_t>(value >= alpha ? 255 : (value * 255 + alpha / 2) / alpha);
  };
  return Argb(alpha, channel(RedOf(pixel)), channel(GreenOf(pixel)), channel(BlueOf(pixel)));
}

// Every channel of a premultiplied pixel scaled by coverage (0-255).
constexpr Pixel ScalePixel(Pixel pixel, uint32_t coverage) {
  const uint32_t scale = coverage + (coverage >> 7);  // 0-256
  const uint32_t redBlue = ((pixel & 0x00FF00FF) * scale >> 8) & 0x00FF00FF;
  const uint32_t alphaGreen = ((pixel >> 8 & 0x00FF00FF) * scale) & 0xFF00FF00;
  return alphaGreen | redBlue;
}

// Source over destination, both premultiplied.
constexpr Pixel BlendOver(Pixel source, Pixel destination) {
  return source + ScalePixel(destination, 255 - AlphaOf(source));
}

// A 4 x 5 colour matrix over straight-alpha channels in 0-255: rows give R, G, B and A of the result, columns take R,
// G, B, A and a constant.
struct ColorMatrix {
  float values[20];

  static constexpr ColorMatrix Identity() { return {{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}}; }
  Color Apply(Color color) const;
};

}  // namespace foyer::gfx
