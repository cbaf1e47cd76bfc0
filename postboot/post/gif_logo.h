#pragma once

// An animated GIF logo: a decoder that draws frame after frame into a canvas, and the frame timer's step. Nothing in
// this driver starts an animation; a platform that supplies the state can run one.

#include <cstdint>
#include <vector>

#include "platform/base/span.h"
#include "platform/uefi/graphics_output.h"
#include "platform/uefi/types.h"

namespace foyer {

class GifDecoder {
 public:
  explicit GifDecoder(ByteSpan data) : data_(data) {}

  // The logical screen as (width << 16 | height), or -1 for no GIF.
  int64_t ReadGifHeader();
  // Decodes up to the next frame delay into the canvas (rows of `canvasWidth` pixels). The delay in milliseconds,
  // the last one at the trailer, 0 once the data has ended, or -1 for a broken frame. Pixels outside the frame or
  // the canvas are dropped.
  int64_t ReadGifFrame(std::vector<BltPixel>& canvas, size_t canvasWidth, size_t canvasHeight);

  size_t Position() const { return position_; }
  void Seek(size_t position) { position_ = position; }

  struct Window {
    uint16_t left = 0, top = 0, width = 0, height = 0;
  };
  Window FrameWindow() const { return window_; }

 private:
  int GifReadByte();
  bool ReadBytes(uint8_t* out, size_t count);
  bool ReadColorTable(BltPixel* table, size_t entries);
  int GifReadCode();
  int GifDecodeLzw(std::vector<BltPixel>& canvas, size_t canvasWidth, size_t canvasHeight);
  void GifPutPixel(std::vector<BltPixel>& canvas, size_t canvasWidth, size_t canvasHeight, uint8_t index);

  ByteSpan data_;
  size_t position_ = 0;
  uint16_t screenWidth_ = 0, screenHeight_ = 0;
  BltPixel global_[256] = {};
  BltPixel local_[256] = {};
  bool useLocal_ = false;
  int transparent_ = -1;
  Window window_;
  size_t x_ = 0, y_ = 0;
  bool interlaced_ = false;
  int pass_ = 0;
  int64_t lastDelay_ = 0;
  bool ended_ = false;
  // The LZW code reader.
  uint8_t block_[256] = {};
  size_t blockSize_ = 0, blockBit_ = 0;
  bool dataEnded_ = false;
  int codeWidth_ = 0;
};

// The animation over the logo: whether one runs, the window of its last frame in the canvas, and whether text is
// being placed over it, which keeps its own size.
struct GifAnimation {
  bool running = false;
  bool placing = false;
  uint16_t left = 0, top = 0, width = 0, height = 0;
};
extern GifAnimation GifLogoAnimation;

struct GifLogoState {
  size_t width = 0, height = 0;  // the canvas
  size_t x = 0, y = 0;
  size_t rowLength = 0;  // pixels; the canvas width when 0
  uint32_t placement = 0;
  EventHandle timer = nullptr;
  std::vector<BltPixel> canvas;
  ByteSpan data;
  size_t position = 0;
  size_t restart = 0;
  int64_t delay = 0;
  GifDecoder decoder{{}};
};

// One frame at TPL_NOTIFY: EFI_UNSUPPORTED when the data is no GIF or the frame is broken. The priority is
// restored on every path.
Status DecodeGifLogoFrame(GifLogoState& state);

// The frame timer's notify, at TPL_NOTIFY, with the state as its context: the next frame is drawn and the timer armed
// again for its delay, until POST is over or a frame is broken; then the logo screen is dropped.
void EFIAPI OnGifLogoTimer(EventHandle event, void* state);

}  // namespace foyer
