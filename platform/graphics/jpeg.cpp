// Baseline JFIF pictures: sequential DCT, Huffman coded, 8-bit samples, three components in 4:4:4 or 4:2:0.

#include "platform/graphics/jpeg.h"

#include <array>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/base/byte_reader.h"
#include "platform/graphics/image_decode.h"
#include "platform/services/pool.h"

namespace foyer::gfx {
namespace {

constexpr int kBlockSize = static_cast<int>(jpeg::kBlockSize);
constexpr int kLongestCode = 16;
constexpr int kQuantTables = 2;
constexpr int kHuffmanTables = 4;
constexpr int kComponents = 3;
constexpr int kPrecision = 8;
constexpr int kLevelShift = 128;

using enum jpeg::Marker;
using jpeg::kZigZag;

bool IsOtherFrameKind(uint8_t marker) {
  return marker >= 0xC1 && marker <= 0xCF && marker != kHuffmanTable && marker != 0xC8 && marker != 0xCC;
}

// The canonical code of one table, as T.81 Annex C builds it, in the per-length form of Annex F.
struct HuffmanTable {
  int32_t smallest[kLongestCode + 1]{};
  int32_t largest[kLongestCode + 1]{};  // -1 when no code has that length
  int32_t firstSymbol[kLongestCode + 1]{};
  std::vector<uint8_t> symbols;
  bool present = false;
};

Status BuildHuffmanTable(ByteReader& in, HuffmanTable& table) {
  const ByteSpan counts = TRY(in.Take(kLongestCode));
  size_t total = 0;
  for (const uint8_t count : counts) total += count;
  const ByteSpan symbols = TRY(in.Take(total));
  table.symbols.assign(symbols.begin(), symbols.end());
  int32_t code = 0, index = 0;
  for (int length = 1; length <= kLongestCode; ++length) {
    const int count = counts[length - 1];
    table.firstSymbol[length] = index;
    table.smallest[length] = code;
    table.largest[length] = count == 0 ? -1 : code + count - 1;
    code = (code + count) << 1;
    index += count;
  }
  table.present = true;
  return EFI_SUCCESS;
}

struct Frame {
  int32_t width = 0, height = 0;
  bool subsampled = false;  // 4:2:0 rather than 4:4:4
  std::array<std::array<uint8_t, kBlockSize>, kQuantTables> quant{};
  std::array<bool, kQuantTables> quantPresent{};
  // DC luma, DC chroma, AC luma, AC chroma.
  std::array<HuffmanTable, kHuffmanTables> huffman;
  ByteSpan entropy;
};

// Walks the segments by their lengths up to the scan, and keeps what the decode needs.
Status JpegScanMarkers(ByteSpan data, Frame& frame) {
  ByteReader in(data);
  if (TRY(in.ReadBigEndian<uint16_t>()) != (0xFF00 | kStartOfImage)) return EFI_UNSUPPORTED;
  bool jfif = false, frameSeen = false;
  for (;;) {
    if (TRY(in.Read<uint8_t>()) != 0xFF) return EFI_VOLUME_CORRUPTED;
    uint8_t marker = TRY(in.Read<uint8_t>());
    while (marker == 0xFF) marker = TRY(in.Read<uint8_t>());  // fill bytes
    if (marker == kEndOfImage) return EFI_VOLUME_CORRUPTED;   // no scan
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    const uint16_t length = TRY(in.ReadBigEndian<uint16_t>());
    if (length < sizeof(uint16_t)) return EFI_VOLUME_CORRUPTED;
    ByteReader segment(TRY(in.Take(length - sizeof(uint16_t))));

    if (marker == kRestartInterval || IsOtherFrameKind(marker)) return EFI_UNSUPPORTED;
    if (marker == kApplication0) {
      constexpr uint8_t kJfif[] = {'J', 'F', 'I', 'F', 0};
      const auto name = segment.Take(sizeof(kJfif));
      jfif = jfif || (name && std::memcmp(name->data(), kJfif, sizeof(kJfif)) == 0);
    } else if (marker == kQuantTable) {
      while (!segment.AtEnd()) {
        const uint8_t kind = TRY(segment.Read<uint8_t>());
        const ByteSpan values = TRY(segment.Take(kBlockSize));
        if ((kind >> 4) != 0 || (kind & 0x0F) >= kQuantTables) return EFI_UNSUPPORTED;
        std::memcpy(frame.quant[kind & 0x0F].data(), values.data(), kBlockSize);
        frame.quantPresent[kind & 0x0F] = true;
      }
    } else if (marker == kHuffmanTable) {
      while (!segment.AtEnd()) {
        const uint8_t kind = TRY(segment.Read<uint8_t>());
        const uint8_t kindClass = kind >> 4, id = kind & 0x0F;
        if (kindClass > 1 || id > 1) return EFI_UNSUPPORTED;
        TRY(BuildHuffmanTable(segment, frame.huffman[kindClass * 2 + id]));
      }
    } else if (marker == kBaselineFrame) {
      if (TRY(segment.Read<uint8_t>()) != kPrecision) return EFI_UNSUPPORTED;
      frame.height = TRY(segment.ReadBigEndian<uint16_t>());
      frame.width = TRY(segment.ReadBigEndian<uint16_t>());
      if (TRY(segment.Read<uint8_t>()) != kComponents) return EFI_UNSUPPORTED;
      uint8_t sampling[kComponents];
      for (uint8_t& factors : sampling) {
        TRY(segment.Skip(1));
        factors = TRY(segment.Read<uint8_t>());
        TRY(segment.Skip(1));
      }
      if (sampling[1] != 0x11 || sampling[2] != 0x11 || (sampling[0] != 0x11 && sampling[0] != 0x22))
        return EFI_UNSUPPORTED;
      frame.subsampled = sampling[0] == 0x22;
      frameSeen = true;
    } else if (marker == kStartOfScan) {
      if (TRY(segment.Read<uint8_t>()) != kComponents) return EFI_UNSUPPORTED;
      frame.entropy = in.Rest();
      break;
    }
  }
  const bool tablesComplete = frame.quantPresent[0] && frame.quantPresent[1] && frame.huffman[0].present &&
                              frame.huffman[1].present && frame.huffman[2].present && frame.huffman[3].present;
  if (!jfif || !frameSeen || !tablesComplete) return EFI_UNSUPPORTED;
  if (!IsAllowedBitmapSize(frame.width, frame.height)) return EFI_UNSUPPORTED;
  return EFI_SUCCESS;
}

// Bits from the most significant down, with stuffed zero bytes removed; a marker ends the data.
class BitReader {
 public:
  explicit BitReader(ByteSpan data) : data_(data) {}

  // Each bit, or -1 past the end of the entropy data.
  int Bit() {
    if (bitsLeft_ == 0) {
      if (position_ >= data_.size()) return -1;
      current_ = data_[position_++];
      if (current_ == 0xFF) {
        if (position_ >= data_.size() || data_[position_] != 0) return -1;
        ++position_;
      }
      bitsLeft_ = 8;
    }
    return current_ >> --bitsLeft_ & 1;
  }

  // n bits as a number, or -1.
  int32_t Bits(int n) {
    int32_t value = 0;
    for (int i = 0; i < n; ++i) {
      const int bit = Bit();
      if (bit < 0) return -1;
      value = value << 1 | bit;
    }
    return value;
  }

 private:
  ByteSpan data_;
  size_t position_ = 0;
  uint8_t current_ = 0;
  int bitsLeft_ = 0;
};

// A symbol, or -1 for a code that no table entry has within 16 bits, or for the end of the data.
int DecodeSymbol(BitReader& bits, const HuffmanTable& table) {
  int32_t code = 0;
  for (int length = 1; length <= kLongestCode; ++length) {
    const int bit = bits.Bit();
    if (bit < 0) return -1;
    code = code << 1 | bit;
    if (table.largest[length] >= 0 && code <= table.largest[length] && code >= table.smallest[length]) {
      const size_t index = static_cast<size_t>(table.firstSymbol[length] + code - table.smallest[length]);
      return index < table.symbols.size() ? table.symbols[index] : -1;
    }
  }
  return -1;
}

// The value of n extra bits, extended as T.81 does.
bool ReadValue(BitReader& bits, int n, int32_t& value) {
  if (n == 0) {
    value = 0;
    return true;
  }
  const int32_t raw = bits.Bits(n);
  if (raw < 0) return false;
  value = raw < (1 << (n - 1)) ? raw - (1 << n) + 1 : raw;
  return true;
}

struct BlockTables {
  const HuffmanTable& dc;
  const HuffmanTable& ac;
  const std::array<uint8_t, kBlockSize>& quant;
  bool luma;
};

bool DecodeBlock(BitReader& bits, const BlockTables& tables, int16_t& predictor, int16_t* block) {
  int16_t zigzag[kBlockSize]{};
  const int dcSize = DecodeSymbol(bits, tables.dc);
  int32_t value = 0;
  if (dcSize < 0 || !ReadValue(bits, dcSize & 0x0F, value)) return false;
  predictor = static_cast<int16_t>(predictor + value);
  zigzag[0] = predictor;
  for (int k = 1; k < kBlockSize;) {
    const int symbol = DecodeSymbol(bits, tables.ac);
    if (symbol < 0) return false;
    if (symbol == 0) break;
    k += symbol >> 4;
    if (k >= kBlockSize) return false;
    if (!ReadValue(bits, symbol & 0x0F, value)) return false;
    zigzag[k++] = static_cast<int16_t>(value);
  }
  for (int k = 0; k < kBlockSize; ++k) block[kZigZag[k]] = static_cast<int16_t>(zigzag[k] * tables.quant[k]);
  for (int row = 0; row < 8; ++row) JpegIdct1D(block + row * 8, 1);
  for (int column = 0; column < 8; ++column) JpegIdct1D(block + column, 8);
  if (tables.luma) {
    for (int k = 0; k < kBlockSize; ++k) block[k] = static_cast<int16_t>(block[k] + kLevelShift);
  }
  return true;
}

// Products wrap as 32-bit arithmetic does, also for the values of a damaged file.
int32_t Times(int32_t value, int32_t factor) { return static_cast<int32_t>(static_cast<int64_t>(value) * factor); }

int32_t Clamp255(int32_t value) {
  if ((value & 0x8000) != 0) return 0;
  return value > 255 ? 255 : value;
}

}  // namespace

void JpegIdct1D(int16_t* v, int s) {
  const int32_t x0 = v[0], x1 = v[s], x2 = v[2 * s], x3 = v[3 * s], x4 = v[4 * s], x5 = v[5 * s], x6 = v[6 * s],
                x7 = v[7 * s];
  const int32_t d = Times(x1 + x3 + x5 + x7, 11585) >> 14;
  const int32_t e = Times(x1 + x3 + d, 8867) >> 14;
  const int32_t f = Times(x3 + x5, 11585) >> 14;
  const int32_t g = Times(x0, 11585) >> 14;
  const int32_t b = Times(x4, 11585) >> 14;
  const int32_t h = g + b, k = g - b;
  const int32_t m = Times(x2 + x6, 11585) >> 14;
  const int32_t o = Times(x2 + m, 8867) >> 14;
  const int32_t l = Times(x2 - m, 21407) >> 14;
  const int32_t r = Times(x1 + f + e, 8352) >> 14;
  const int32_t p = Times(x1 + x3 - d, 21407) >> 14;
  const int32_t t = Times(x1 + p - f, 9852) >> 14;
  const int32_t q = Times(x1 - f - p, 14745) >> 14;
  const int32_t c = Times(x1 + f - e, 41990) >> 14;
  v[0] = static_cast<int16_t>((h + o + r) >> 1);
  v[7 * s] = static_cast<int16_t>((h + o - r) >> 1);
  v[s] = static_cast<int16_t>((k + l + t) >> 1);
  v[6 * s] = static_cast<int16_t>((k + l - t) >> 1);
  v[2 * s] = static_cast<int16_t>((k + q - l) >> 1);
  v[5 * s] = static_cast<int16_t>((k - l - q) >> 1);
  v[3 * s] = static_cast<int16_t>((h + c - o) >> 1);
  v[4 * s] = static_cast<int16_t>((h - o - c) >> 1);
}

uint32_t JpegYCbCrToRgb(int16_t y, int16_t cb, int16_t cr) {
  const int32_t luma = Times(y, 16384);
  const int32_t red = Clamp255((luma + Times(23400, cr)) >> 14);
  const int32_t green = Clamp255((luma - Times(5638, cb) - Times(11700, cr)) >> 14);
  const int32_t blue = Clamp255((luma + (Times(5638, cb) >> 3) + Times(28190, cb)) >> 14);
  return static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue);
}

Result<Bitmap> DecodeJpeg(ByteSpan data) {
  Frame frame;
  TRY(JpegScanMarkers(data, frame));
  const int32_t unit = frame.subsampled ? 16 : 8;
  const int32_t columns = (frame.width + unit - 1) / unit, rows = (frame.height + unit - 1) / unit;
  const size_t paddedWidth = static_cast<size_t>(columns) * unit, paddedHeight = static_cast<size_t>(rows) * unit;
  // Every block takes at least two bits, a DC code and an end of block: a file too short for its size is refused
  // before the pixels are allocated.
  constexpr size_t kFewestBitsPerBlock = 2;
  const size_t blocksPerUnit = frame.subsampled ? 4 + 2 : kComponents;  // four luma blocks share the chroma
  const size_t blocks = static_cast<size_t>(columns) * static_cast<size_t>(rows) * blocksPerUnit;
  if (frame.entropy.size() * CHAR_BIT < blocks * kFewestBitsPerBlock) return EFI_VOLUME_CORRUPTED;
  Bytes rgb = TRY(Bytes::Allocate(paddedWidth * paddedHeight * 3));

  BitReader bits(frame.entropy);
  int16_t predictors[kComponents]{};
  const BlockTables luma{frame.huffman[0], frame.huffman[2], frame.quant[0], true};
  const BlockTables chroma{frame.huffman[1], frame.huffman[3], frame.quant[1], false};
  const int lumaBlocks = frame.subsampled ? 4 : 1;
  int16_t y[4][kBlockSize], cb[kBlockSize], cr[kBlockSize];
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t column = 0; column < columns; ++column) {
      for (int i = 0; i < lumaBlocks; ++i) {
        if (!DecodeBlock(bits, luma, predictors[0], y[i])) return EFI_VOLUME_CORRUPTED;
      }
      if (!DecodeBlock(bits, chroma, predictors[1], cb) || !DecodeBlock(bits, chroma, predictors[2], cr))
        return EFI_VOLUME_CORRUPTED;
      for (int i = 0; i < lumaBlocks; ++i) {
        const int chromaLeft = (i & 1) * 4, chromaTop = (i >> 1) * 4;
        const size_t left = static_cast<size_t>(column) * unit + (i & 1) * 8;
        const size_t top = static_cast<size_t>(row) * unit + (i >> 1) * 8;
        for (int r = 0; r < 8; ++r) {
          uint8_t* out = rgb.data() + ((top + r) * paddedWidth + left) * 3;
          for (int c = 0; c < 8; ++c) {
            const int at = frame.subsampled ? (chromaTop + r / 2) * 8 + chromaLeft + c / 2 : r * 8 + c;
            const uint32_t color = JpegYCbCrToRgb(y[i][r * 8 + c], cb[at], cr[at]);
            out[c * 3] = static_cast<uint8_t>(color >> 16);
            out[c * 3 + 1] = static_cast<uint8_t>(color >> 8);
            out[c * 3 + 2] = static_cast<uint8_t>(color);
          }
        }
      }
    }
  }
  return BitmapFromRgbRows({rgb.data(), rgb.size()}, frame.width, frame.height, paddedWidth * 3);
}

}  // namespace foyer::gfx
