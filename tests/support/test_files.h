#pragma once

// Files that other programs wrote, kept in tests/files, and the pictures their own readers made of them.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace foyer::test {

inline std::vector<uint8_t> ReadTestFile(const std::string& name) {
  std::ifstream in(std::string(FOYER_TEST_FILES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A binary PPM (P6, maxval 255) as 0xRRGGBB pixels, rows top down; empty when the file is not one.
struct RgbPicture {
  size_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

inline RgbPicture ReadPpm(const std::string& name) {
  const std::vector<uint8_t> file = ReadTestFile(name);
  RgbPicture picture;
  size_t at = 0;
  const auto number = [&]() -> size_t {
    while (at < file.size() && (file[at] == ' ' || file[at] == '\n' || file[at] == '\r' || file[at] == '\t')) ++at;
    size_t value = 0;
    while (at < file.size() && file[at] >= '0' && file[at] <= '9') value = value * 10 + (file[at++] - '0');
    return value;
  };
  if (file.size() < 2 || file[0] != 'P' || file[1] != '6') return picture;
  at = 2;
  const size_t width = number(), height = number(), maxval = number();
  ++at;  // the one white-space byte before the samples
  if (maxval != 255 || file.size() < at + width * height * 3) return picture;
  picture.width = width;
  picture.height = height;
  for (size_t i = 0; i < width * height; ++i, at += 3) {
    picture.pixels.push_back(uint32_t{file[at]} << 16 | uint32_t{file[at + 1]} << 8 | file[at + 2]);
  }
  return picture;
}

}  // namespace foyer::test
