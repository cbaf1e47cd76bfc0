#include "postboot/post/gif_logo.h"

#include <cstring>

#include "engine/entry/post_status.h"
#include "platform/services/event.h"
#include "platform/services/system.h"
#include "postboot/post/post_members.h"
#include "postboot/post/post_screen.h"

namespace foyer {
namespace {

constexpr uint8_t kExtension = 0x21, kImage = 0x2C, kTrailer = 0x3B, kGraphicControl = 0xF9;
constexpr size_t kHeaderSize = 13;
constexpr size_t kTableEntries = 4096;
constexpr int64_t kShortestDelay = 100;
constexpr int kBadCodeSize = -3, kTruncated = -4, kBadCode = -5;
constexpr int kInterlaceStart[] = {0, 4, 2, 1};
constexpr int kInterlaceStep[] = {8, 8, 4, 2};

int64_t Raised(int64_t delay) { return delay > 0 && delay < kShortestDelay ? kShortestDelay : delay; }

constexpr uint64_t kTimerUnitsPerMillisecond = 10000;

}  // namespace

GifAnimation GifLogoAnimation;

int GifDecoder::GifReadByte() { return position_ < data_.size() ? data_[position_++] : -1; }

bool GifDecoder::ReadBytes(uint8_t* out, size_t count) {
  if (data_.size() - position_ < count || position_ > data_.size()) return false;
  std::memcpy(out, data_.data() + position_, count);
  position_ += count;
  return true;
}

// Entries beyond 256 are read and dropped.
bool GifDecoder::ReadColorTable(BltPixel* table, size_t entries) {
  for (size_t i = 0; i < entries; ++i) {
    uint8_t rgb[3];
    if (!ReadBytes(rgb, 3)) return false;
    if (i < 256) table[i] = {rgb[2], rgb[1], rgb[0], 0};
  }
  return true;
}

int64_t GifDecoder::ReadGifHeader() {
  position_ = 0;
  uint8_t header[kHeaderSize];
  if (!ReadBytes(header, sizeof(header))) return -1;
  if (std::memcmp(header, "GIF87a", 6) != 0 && std::memcmp(header, "GIF89a", 6) != 0) return -1;
  screenWidth_ = static_cast<uint16_t>(header[6] | header[7] << 8);
  screenHeight_ = static_cast<uint16_t>(header[8] | header[9] << 8);
  useLocal_ = false;
  if ((header[10] & 0x80) != 0 && !ReadColorTable(global_, size_t{1} << ((header[10] & 7) + 1))) return -1;
  window_ = {};
  return int64_t{screenWidth_} << 16 | screenHeight_;
}

int64_t GifDecoder::ReadGifFrame(std::vector<BltPixel>& canvas, size_t canvasWidth, size_t canvasHeight) {
  if (ended_) {
    ended_ = false;
    return 0;
  }
  for (;;) {
    const int block = GifReadByte();
    if (block == kExtension) {
      const int label = GifReadByte();
      if (label < 0) return -1;
      if (label == kGraphicControl) {
        uint8_t control[6];
        if (!ReadBytes(control, sizeof(control))) return -1;
        if ((control[1] & 1) != 0) transparent_ = control[4];
        lastDelay_ = (control[3] << 8 | control[2]) * int64_t{10};
        if (lastDelay_ != 0) return Raised(lastDelay_);
        continue;
      }
      for (int size = GifReadByte(); size != 0; size = GifReadByte()) {
        if (size < 0 || data_.size() - position_ < static_cast<size_t>(size)) return -1;
        position_ += static_cast<size_t>(size);
      }
    } else if (block == kImage) {
      uint8_t descriptor[9];
      if (!ReadBytes(descriptor, sizeof(descriptor))) return -1;
      window_ = {static_cast<uint16_t>(descriptor[0] | descriptor[1] << 8),
                 static_cast<uint16_t>(descriptor[2] | descriptor[3] << 8),
                 static_cast<uint16_t>(descriptor[4] | descriptor[5] << 8),
                 static_cast<uint16_t>(descriptor[6] | descriptor[7] << 8)};
      interlaced_ = (descriptor[8] & 0x40) != 0;
      useLocal_ = (descriptor[8] & 0x80) != 0;
      if (useLocal_ && !ReadColorTable(local_, size_t{1} << ((descriptor[8] & 7) + 1))) return -1;
      x_ = window_.left;
      y_ = window_.top;
      pass_ = 0;
      GifLogoAnimation.running = true;
      GifLogoAnimation.left = window_.left, GifLogoAnimation.top = window_.top;
      GifLogoAnimation.width = window_.width, GifLogoAnimation.height = window_.height;
      if (GifDecodeLzw(canvas, canvasWidth, canvasHeight) != 0) return -1;
    } else if (block == kTrailer) {
      ended_ = true;
      return Raised(lastDelay_);
    } else {
      return -1;
    }
  }
}

void GifDecoder::GifPutPixel(std::vector<BltPixel>& canvas, size_t canvasWidth, size_t canvasHeight, uint8_t index) {
  const size_t right = size_t{window_.left} + window_.width;
  const size_t bottom = size_t{window_.top} + window_.height;
  // Only what lies inside both the frame and the canvas is drawn.
  if (static_cast<int>(index) != transparent_ && x_ < right && y_ < bottom && x_ < canvasWidth && y_ < canvasHeight &&
      y_ * canvasWidth + x_ < canvas.size()) {
    canvas[y_ * canvasWidth + x_] = (useLocal_ ? local_ : global_)[index];
  }
  if (++x_ < right) return;
  x_ = window_.left;
  if (!interlaced_) {
    ++y_;
    return;
  }
  y_ += static_cast<size_t>(kInterlaceStep[pass_]);
  while (y_ >= bottom && pass_ < 3) y_ = window_.top + static_cast<size_t>(kInterlaceStart[++pass_]);
}

int GifDecoder::GifReadCode() {
  int code = 0;
  for (int bit = 0; bit < codeWidth_; ++bit) {
    if (blockBit_ == blockSize_ * 8) {
      const int size = dataEnded_ ? -1 : GifReadByte();
      if (size <= 0 || !ReadBytes(block_, static_cast<size_t>(size))) {
        dataEnded_ = true;
        return -1;
      }
      blockSize_ = static_cast<size_t>(size);
      blockBit_ = 0;
    }
    code |= ((block_[blockBit_ / 8] >> (blockBit_ % 8)) & 1) << bit;
    ++blockBit_;
  }
  return code;
}

int GifDecoder::GifDecodeLzw(std::vector<BltPixel>& canvas, size_t canvasWidth, size_t canvasHeight) {
  const int size = GifReadByte();
  if (size < 2 || size > 9) return kBadCodeSize;
  const int clear = 1 << size, end = clear + 1;
  std::vector<int32_t> prefix(kTableEntries, -1);
  std::vector<uint8_t> suffix(kTableEntries, 0), stack;
  int next = clear + 2;
  codeWidth_ = size + 1;
  blockSize_ = blockBit_ = 0;
  dataEnded_ = false;
  int previous = -1;
  uint8_t first = 0;
  const auto finish = [&](int status) {
    // Skip what is left of the data sub-blocks.
    if (!dataEnded_) {
      for (int rest = GifReadByte(); rest > 0; rest = GifReadByte()) {
        if (data_.size() - position_ < static_cast<size_t>(rest)) return kTruncated;
        position_ += static_cast<size_t>(rest);
      }
    }
    return status;
  };
  for (;;) {
    const int code = GifReadCode();
    if (code < 0) return kTruncated;
    if (code == clear) {
      next = clear + 2;
      codeWidth_ = size + 1;
      previous = -1;
      continue;
    }
    if (code == end) return finish(0);
    // A code not yet in the table may only be the next one to be added.
    if (code > next || (previous < 0 && code >= clear)) return kBadCode;
    int walk = code;
    stack.clear();
    if (code == next) {
      stack.push_back(first);
      walk = previous;
    }
    while (walk >= clear) {
      if (stack.size() >= kTableEntries) return kBadCode;
      stack.push_back(suffix[static_cast<size_t>(walk)]);
      walk = prefix[static_cast<size_t>(walk)];
    }
    if (walk < 0 || walk > 255) return kBadCode;  // a colour index beyond any table
    first = static_cast<uint8_t>(walk);
    stack.push_back(first);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) GifPutPixel(canvas, canvasWidth, canvasHeight, *it);
    if (previous >= 0 && next < static_cast<int>(kTableEntries)) {
      prefix[static_cast<size_t>(next)] = previous;
      suffix[static_cast<size_t>(next)] = first;
      ++next;
      if (next == 1 << codeWidth_ && codeWidth_ < 12) ++codeWidth_;
    }
    previous = code;
  }
}

Status DecodeGifLogoFrame(GifLogoState& state) {
  const RaisedTpl raised(TPL_NOTIFY);
  GifDecoder& decoder = state.decoder;
  if (state.position == 0) decoder = GifDecoder(state.data);
  if (decoder.ReadGifHeader() < 0) {
    state.delay = 0;
    return EFI_UNSUPPORTED;
  }
  if (state.position != 0) decoder.Seek(state.position);
  const int64_t delay = decoder.ReadGifFrame(state.canvas, state.width, state.height);
  if (delay < 0) {
    state.delay = 0;
    return EFI_UNSUPPORTED;
  }
  state.delay = delay;
  state.position = decoder.Position();
  return EFI_SUCCESS;
}

void EFIAPI OnGifLogoTimer(EventHandle, void* context) {
  auto* state = static_cast<GifLogoState*>(context);
  if (state == nullptr) return;
  if (GetPostStatus() <= PostStatus::POST_STATUS_HANDSHAKE) {
    if (!GifLogoAnimation.running) {
      CloseEventAndNull(state->timer);
      return;
    }
    if (Succeeded(DecodeGifLogoFrame(*state))) {
      PlaceImage(state->canvas.data(), state->placement, state->width, state->height, state->x, state->y,
                 state->rowLength != 0 ? state->rowLength : state->width);
      const uint64_t delay = static_cast<uint64_t>(state->delay) * kTimerUnitsPerMillisecond;
      if (state->timer != nullptr && Failed(Boot().SetTimer(state->timer, TimerType::Relative, delay))) {
        CloseEventAndNull(state->timer);
      }
      // The end of the data: the loop starts again.
      if (state->delay == 0) state->position = state->restart;
      return;
    }
  }
  // POST is over, or the animation is broken: it ends, and the screen goes with it.
  GifLogoAnimation.running = false;
  DropSavedGraphics();
}

}  // namespace foyer
