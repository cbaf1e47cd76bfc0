#include "postboot/post/logo_jpeg.h"

#include <array>
#include <cstring>

#include "platform/graphics/jpeg.h"
#include "platform/services/pool.h"

namespace foyer {
namespace {

using enum gfx::jpeg::Marker;
using gfx::jpeg::kBlockSize;
using gfx::jpeg::kZigZag;

constexpr int kLongestCode = 16;
constexpr uint8_t kEndOfList = kLongestCode + 1;
constexpr size_t kDcCapacity = 13;
constexpr size_t kAcCapacity = 170;
constexpr size_t kMostHuffmanSegments = 4;
constexpr size_t kMostQuantSegments = 2;
constexpr size_t kQuantTableBytes = 1 + kBlockSize;
constexpr size_t kHuffmanCountsBytes = 1 + kLongestCode;
constexpr size_t kComponents = 3;
constexpr size_t kScanHeaderBytes = 14;  // marker, length, count and three component selectors and the spectral bytes
constexpr size_t kScanSegmentLength = 12;
constexpr size_t kFrameSegmentLength = 2 + 6 + kComponents * 3;
constexpr uint8_t kPrecision = 8;
constexpr int16_t kLevelShift = 128;
constexpr size_t kPadding = 16;
constexpr uint64_t kLargestPixelCount = 0x3FFFFFFF;
constexpr uint8_t kFullSampling = 0x11, kHalfSampling = 0x22;

struct HuffmanCode {
  uint8_t length = kEndOfList;
  uint16_t code = 0;
  uint8_t symbol = 0;
};

struct Segment {
  const uint8_t* data = nullptr;  // after the length field
  size_t size = 0;
};

enum class Mode { k444, k420 };

uint16_t BigEndian16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }

// One decode: the tables of this file only, so that nothing of an earlier logo is used.
class LogoJpegDecoder {
 public:
  LogoJpegDecoder(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool LogoJpegParseMarkers();
  uint16_t Width() const { return BigEndian16(frame_.data + 3); }
  uint16_t Height() const { return BigEndian16(frame_.data + 1); }
  bool LogoJpegDecodeScan(BltPixel* output, size_t paddedWidth, size_t paddedHeight);

 private:
  bool LogoJpegLoadTables();
  static bool LogoJpegBuildHuffmanTable(HuffmanCode* table, size_t capacity, const uint8_t* segment,
                                        const uint8_t* end);
  bool LogoJpegDecodeMcu(Mode mode, BltPixel (&pixels)[4][kBlockSize]);
  bool LogoJpegDecodeHuffman(const HuffmanCode* table, size_t capacity, int32_t& value, uint8_t& symbol);
  int LogoJpegReadBit();
  void LogoJpegDequantizeIdct(int16_t* block, int16_t& predictor, const uint8_t* quant, bool levelShift);
  void LogoJpegStoreBlock(size_t x, size_t y, const BltPixel* pixels);
  bool DecodeBlock(const HuffmanCode* dc, const HuffmanCode* ac, const uint8_t* quant, int16_t& predictor, bool luma,
                   int16_t* block);
  void ResetBitReader() { bitsUsed_ = 8; }

  const uint8_t* data_;
  size_t size_;
  Segment frame_;
  std::array<Segment, kMostHuffmanSegments> huffmanSegments_{};
  size_t huffmanCount_ = 0;
  std::array<Segment, kMostQuantSegments> quantSegments_{};
  size_t quantCount_ = 0;
  uint16_t restartInterval_ = 0;

  // DC luma, DC chroma, AC luma, AC chroma.
  HuffmanCode dcLuma_[kDcCapacity], dcChroma_[kDcCapacity], acLuma_[kAcCapacity], acChroma_[kAcCapacity];
  uint8_t quant_[2][kBlockSize] = {};
  int16_t predictors_[kComponents] = {};

  // The entropy-coded data and the bit reader over it.
  size_t position_ = 0;
  size_t end_ = 0;
  uint8_t current_ = 0;
  int bitsUsed_ = 8;

  BltPixel* output_ = nullptr;
  size_t paddedWidth_ = 0, paddedHeight_ = 0;
};

bool LogoJpegDecoder::LogoJpegParseMarkers() {
  if (size_ < 4 || data_[0] != kPrefix || data_[1] != kStartOfImage) return false;
  size_t at = 2;
  for (;;) {
    if (at + 2 > size_ || data_[at] != kPrefix) return false;
    const uint8_t marker = data_[at + 1];
    if (marker == kStartOfImage) {
      at += 2;
      continue;
    }
    if (marker == kEndOfImage) break;
    if (at + 4 > size_) return false;
    const size_t length = BigEndian16(data_ + at + 2);
    if (length < 2 || at + 2 + length > size_) return false;
    const Segment segment{data_ + at + 4, length - 2};
    if (marker == kStartOfScan) {
      // One scan of all three components; its data must leave room for more than the end marker.
      if (length != kScanSegmentLength || segment.data[0] != kComponents) return false;
      position_ = at + kScanHeaderBytes;
      if (position_ + 3 > size_) return false;
      break;
    }
    if (marker == kBaselineFrame) {
      if (frame_.data != nullptr || length < kFrameSegmentLength) return false;
      frame_ = segment;
    } else if (marker == kHuffmanTable) {
      if (huffmanCount_ == kMostHuffmanSegments) return false;
      huffmanSegments_[huffmanCount_++] = segment;
    } else if (marker == kQuantTable) {
      if (quantCount_ == kMostQuantSegments) return false;
      quantSegments_[quantCount_++] = segment;
    } else if (marker == kRestartInterval) {
      if (segment.size < 2) return false;
      restartInterval_ = BigEndian16(segment.data);
    } else if (!(marker >= kRestart0 && marker <= kRestart7) && !(marker >= kApplication0 && marker <= kComment)) {
      // Progressive and the other frame kinds, arithmetic conditioning, and anything unknown.
      return false;
    }
    at += 2 + length;
  }
  if (data_[size_ - 2] != kPrefix || data_[size_ - 1] != kEndOfImage || frame_.data == nullptr) return false;
  if (frame_.data[0] != kPrecision || frame_.data[5] != kComponents) return false;
  end_ = size_ - 2;
  return LogoJpegLoadTables();
}

bool LogoJpegDecoder::LogoJpegBuildHuffmanTable(HuffmanCode* table, size_t capacity, const uint8_t* segment,
                                                const uint8_t* end) {
  if (end - segment < static_cast<ptrdiff_t>(kLongestCode)) return false;
  const uint8_t* counts = segment;
  const uint8_t* symbols = segment + kLongestCode;
  size_t entry = 0;
  uint16_t code = 0;
  for (int length = 1; length <= kLongestCode; ++length) {
    for (uint8_t i = 0; i < counts[length - 1]; ++i) {
      // One slot stays for the end of the list.
      if (entry + 1 >= capacity || symbols + entry >= end) return false;
      table[entry] = {static_cast<uint8_t>(length), code, symbols[entry]};
      ++entry;
      ++code;
    }
    code = static_cast<uint16_t>(code << 1);
  }
  table[entry] = HuffmanCode{};
  return true;
}

bool LogoJpegDecoder::LogoJpegLoadTables() {
  constexpr unsigned kAllQuant = 0x3, kAllHuffman = 0xF;
  unsigned quantFound = 0, huffmanFound = 0;
  for (size_t s = 0; s < quantCount_; ++s) {
    const Segment& segment = quantSegments_[s];
    for (size_t at = 0; at < segment.size; at += kQuantTableBytes) {
      if (segment.size - at < kQuantTableBytes) return false;
      const uint8_t kind = segment.data[at];
      if ((kind >> 4) != 0) return false;  // 16-bit values
      if (kind > 1) continue;
      std::memcpy(quant_[kind], segment.data + at + 1, kBlockSize);
      quantFound |= 1u << kind;
    }
  }
  for (size_t s = 0; s < huffmanCount_; ++s) {
    const Segment& segment = huffmanSegments_[s];
    const uint8_t* end = segment.data + segment.size;
    for (size_t at = 0; at < segment.size;) {
      if (segment.size - at < kHuffmanCountsBytes) return false;
      const uint8_t* table = segment.data + at;
      size_t symbols = 0;
      for (int i = 1; i <= kLongestCode; ++i) symbols += table[i];
      if (segment.size - at - kHuffmanCountsBytes < symbols) return false;
      HuffmanCode* slot = nullptr;
      size_t capacity = kDcCapacity;
      unsigned bit = 0;
      switch (table[0]) {
        case 0x00: slot = dcLuma_, bit = 1; break;
        case 0x01: slot = dcChroma_, bit = 2; break;
        case 0x10: slot = acLuma_, bit = 4, capacity = kAcCapacity; break;
        case 0x11: slot = acChroma_, bit = 8, capacity = kAcCapacity; break;
        default: break;
      }
      if (slot != nullptr) {
        if (!LogoJpegBuildHuffmanTable(slot, capacity, table + 1, end)) return false;
        huffmanFound |= bit;
      }
      at += kHuffmanCountsBytes + symbols;
    }
  }
  return quantFound == kAllQuant && huffmanFound == kAllHuffman;
}

int LogoJpegDecoder::LogoJpegReadBit() {
  if (bitsUsed_ == 8) {
    if (position_ >= end_) return -1;
    if (data_[position_] == kPrefix && position_ + 1 < end_ && data_[position_ + 1] == 0) {
      current_ = kPrefix;
      position_ += 2;
    } else if (data_[position_] == kPrefix) {
      // A marker inside the data: the byte after it goes on.
      position_ += 2;
      if (position_ >= end_) return -1;
      current_ = data_[position_++];
    } else {
      current_ = data_[position_++];
    }
    bitsUsed_ = 0;
  }
  return current_ >> (7 - bitsUsed_++) & 1;
}

bool LogoJpegDecoder::LogoJpegDecodeHuffman(const HuffmanCode* table, size_t capacity, int32_t& value,
                                            uint8_t& symbol) {
  uint16_t code = 0;
  for (int length = 1; length <= kLongestCode; ++length) {
    const int bit = LogoJpegReadBit();
    if (bit < 0) return false;
    code = static_cast<uint16_t>(code << 1 | bit);
    for (size_t i = 0; i < capacity && table[i].length != kEndOfList; ++i) {
      if (table[i].length != length || table[i].code != code) continue;
      symbol = table[i].symbol;
      const int extra = symbol & 0x0F;
      int32_t raw = 0;
      for (int k = 0; k < extra; ++k) {
        const int more = LogoJpegReadBit();
        if (more < 0) return false;
        raw = raw << 1 | more;
      }
      value = extra != 0 && raw < (1 << (extra - 1)) ? raw - (1 << extra) + 1 : raw;
      return true;
    }
  }
  return false;
}

void LogoJpegDecoder::LogoJpegDequantizeIdct(int16_t* block, int16_t& predictor, const uint8_t* quant,
                                             bool levelShift) {
  predictor = static_cast<int16_t>(predictor + block[0]);
  block[0] = predictor;
  int16_t natural[kBlockSize];
  for (size_t k = 0; k < kBlockSize; ++k) natural[kZigZag[k]] = static_cast<int16_t>(block[k] * quant[k]);
  for (int row = 0; row < 8; ++row) gfx::JpegIdct1D(natural + row * 8, 1);
  for (int column = 0; column < 8; ++column) gfx::JpegIdct1D(natural + column, 8);
  for (size_t k = 0; k < kBlockSize; ++k) {
    block[k] = levelShift ? static_cast<int16_t>(natural[k] + kLevelShift) : natural[k];
  }
}

bool LogoJpegDecoder::DecodeBlock(const HuffmanCode* dc, const HuffmanCode* ac, const uint8_t* quant,
                                  int16_t& predictor, bool luma, int16_t* block) {
  std::memset(block, 0, kBlockSize * sizeof(int16_t));
  int32_t value = 0;
  uint8_t symbol = 0;
  if (!LogoJpegDecodeHuffman(dc, kDcCapacity, value, symbol)) return false;
  block[0] = static_cast<int16_t>(value);
  for (size_t k = 1; k < kBlockSize;) {
    if (!LogoJpegDecodeHuffman(ac, kAcCapacity, value, symbol)) return false;
    if (symbol == 0) break;
    k += symbol >> 4;
    if (k >= kBlockSize) break;
    block[k++] = static_cast<int16_t>(value);
  }
  LogoJpegDequantizeIdct(block, predictor, quant, luma);
  return true;
}

bool LogoJpegDecoder::LogoJpegDecodeMcu(Mode mode, BltPixel (&pixels)[4][kBlockSize]) {
  const size_t lumaBlocks = mode == Mode::k420 ? 4 : 1;
  int16_t y[4][kBlockSize], cb[kBlockSize], cr[kBlockSize];
  for (size_t i = 0; i < lumaBlocks; ++i) {
    if (!DecodeBlock(dcLuma_, acLuma_, quant_[0], predictors_[0], true, y[i])) return false;
  }
  if (!DecodeBlock(dcChroma_, acChroma_, quant_[1], predictors_[1], false, cb)) return false;
  if (!DecodeBlock(dcChroma_, acChroma_, quant_[1], predictors_[2], false, cr)) return false;
  for (size_t i = 0; i < lumaBlocks; ++i) {
    // A quadrant's chroma is the quarter of the chroma block at its place.
    const size_t rowOffset = mode == Mode::k420 ? (i / 2) * 4 : 0;
    const size_t columnOffset = mode == Mode::k420 ? (i % 2) * 4 : 0;
    for (size_t r = 0; r < 8; ++r) {
      for (size_t c = 0; c < 8; ++c) {
        const size_t at = mode == Mode::k420 ? (r / 2 + rowOffset) * 8 + c / 2 + columnOffset : r * 8 + c;
        const uint32_t rgb = gfx::JpegYCbCrToRgb(y[i][r * 8 + c], cb[at], cr[at]);
        pixels[i][r * 8 + c] = {static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8),
                                static_cast<uint8_t>(rgb >> 16), 0};
      }
    }
  }
  return true;
}

void LogoJpegDecoder::LogoJpegStoreBlock(size_t x, size_t y, const BltPixel* pixels) {
  for (size_t row = 0; row < 8 && y + row < paddedHeight_; ++row) {
    for (size_t column = 0; column < 8 && x + column < paddedWidth_; ++column) {
      BltPixel& out = output_[(y + row) * paddedWidth_ + x + column];
      const BltPixel& in = pixels[row * 8 + column];
      out.blue = in.blue, out.green = in.green, out.red = in.red;
    }
  }
}

bool LogoJpegDecoder::LogoJpegDecodeScan(BltPixel* output, size_t paddedWidth, size_t paddedHeight) {
  const uint8_t* components = frame_.data + 6;  // id, sampling, table: three bytes each
  if (components[4] != kFullSampling || components[7] != kFullSampling) return false;
  if (components[1] != kFullSampling && components[1] != kHalfSampling) return false;
  const Mode mode = components[1] == kHalfSampling ? Mode::k420 : Mode::k444;
  const size_t unit = mode == Mode::k420 ? 16 : 8;
  const size_t rows = (Height() + unit - 1) / unit;
  const size_t columns = (Width() + unit - 1) / unit;
  output_ = output;
  paddedWidth_ = paddedWidth;
  paddedHeight_ = paddedHeight;
  std::memset(predictors_, 0, sizeof(predictors_));
  ResetBitReader();
  size_t count = 0;
  BltPixel pixels[4][kBlockSize];
  for (size_t row = 0; row < rows; ++row) {
    for (size_t column = 0; column < columns; ++column) {
      if (!LogoJpegDecodeMcu(mode, pixels)) return false;
      const size_t x = column * unit, y = row * unit;
      if (mode == Mode::k444) {
        LogoJpegStoreBlock(x, y, pixels[0]);
      } else {
        LogoJpegStoreBlock(x, y, pixels[0]);
        LogoJpegStoreBlock(x + 8, y, pixels[1]);
        LogoJpegStoreBlock(x, y + 8, pixels[2]);
        LogoJpegStoreBlock(x + 8, y + 8, pixels[3]);
      }
      ++count;
      if (restartInterval_ != 0 && count % restartInterval_ == 0 && position_ + 1 < end_ &&
          data_[position_] == kPrefix && data_[position_ + 1] >= kRestart0 && data_[position_ + 1] <= kRestart7) {
        // The rest of the byte is fill; the interval starts afresh.
        std::memset(predictors_, 0, sizeof(predictors_));
        ResetBitReader();
        position_ += 2;
      }
    }
  }
  return true;
}

}  // namespace

Status DecodeLogoJpeg(const uint8_t* data, size_t size, BltPixel** blt, size_t* bltSize, size_t* height, void*,
                      size_t* width) {
  if (data == nullptr || blt == nullptr || bltSize == nullptr || height == nullptr || width == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  LogoJpegDecoder decoder(data, size);
  if (!decoder.LogoJpegParseMarkers()) return EFI_UNSUPPORTED;

  const size_t imageWidth = decoder.Width(), imageHeight = decoder.Height();
  const size_t paddedWidth = (imageWidth + kPadding - 1) / kPadding * kPadding;
  const size_t paddedHeight = (imageHeight + kPadding - 1) / kPadding * kPadding;
  const uint64_t pixelCount = uint64_t{paddedWidth} * paddedHeight;
  if (pixelCount == 0 || pixelCount > kLargestPixelCount) return EFI_UNSUPPORTED;
  const size_t needed = static_cast<size_t>(pixelCount) * sizeof(BltPixel);

  const bool ours = *blt == nullptr;
  if (ours) {
    *blt = static_cast<BltPixel*>(AllocPool(needed));
    if (*blt == nullptr) return EFI_OUT_OF_RESOURCES;
  } else if (*bltSize < needed) {
    *bltSize = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memset(*blt, 0, needed);
  if (!decoder.LogoJpegDecodeScan(*blt, paddedWidth, paddedHeight)) {
    if (ours) FreeAndNull(*blt);
    return EFI_UNSUPPORTED;
  }

  *height = imageHeight;
  const size_t croppedSize = imageWidth * imageHeight * sizeof(BltPixel);
  if (imageWidth == paddedWidth) {
    *width = paddedWidth;
    *bltSize = ours ? needed : *bltSize;
    return EFI_SUCCESS;
  }
  if (!ours) {
    // Rows only move toward the start, so each is copied before anything overwrites it.
    for (size_t row = 1; row < imageHeight; ++row) {
      std::memmove(*blt + row * imageWidth, *blt + row * paddedWidth, imageWidth * sizeof(BltPixel));
    }
    *width = imageWidth;
    return EFI_SUCCESS;
  }
  auto* cropped = static_cast<BltPixel*>(AllocPool(croppedSize));
  if (cropped == nullptr) {
    FreeAndNull(*blt);
    return EFI_OUT_OF_RESOURCES;
  }
  for (size_t row = 0; row < imageHeight; ++row) {
    std::memcpy(cropped + row * imageWidth, *blt + row * paddedWidth, imageWidth * sizeof(BltPixel));
  }
  FreePool(*blt);
  *blt = cropped;
  *bltSize = croppedSize;
  *width = imageWidth;
  return EFI_SUCCESS;
}

}  // namespace foyer
