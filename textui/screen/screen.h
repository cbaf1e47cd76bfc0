#pragma once

// The text screen. Everything drawn on the text console goes into the active buffer and reaches the console only
// through FlushScreen, which sends what differs from the shadow buffer: what the console shows.

#include <cstdint>

#include "platform/base/result.h"
#include "platform/base/text.h"
#include "platform/uefi/types.h"

namespace foyer {

// Enough for every text mode of a 1920-pixel-wide screen.
inline constexpr size_t kScreenCellCapacity = 256 * 96;
inline constexpr size_t kDefaultScreenColumns = 100;
inline constexpr size_t kDefaultScreenRows = 31;
inline constexpr size_t kFallbackScreenColumns = 80;
inline constexpr size_t kFallbackScreenRows = 24;
inline constexpr size_t kNoRow = 0xFFFF;
inline constexpr uint8_t kDefaultTextAttribute = 0x07;

struct ScreenBuffer {
  static constexpr char kActiveTag[4] = {'S', 'A', 'C', 'T'};
  static constexpr char kSnapshotTag[4] = {'S', 'S', 'A', 'V'};

  char tag[4];
  uint8_t attributes[kScreenCellCapacity];
  char16_t characters[kScreenCellCapacity];

  bool HasTag(const char (&wanted)[4]) const;
  void SetTag(const char (&wanted)[4]);
};

// What the console shows lives in the shadow; every writer draws into the active buffer.
extern ScreenBuffer* ActiveScreen;
extern ScreenBuffer* ShadowScreen;

// The current geometry; the row stride of both buffers follows it.
extern size_t ScreenRows;
extern size_t ScreenColumns;
inline size_t ScreenCells() { return ScreenRows * ScreenColumns; }

// The rows that changed since the last flush; kNoRow when none did.
struct DirtyRowRange {
  size_t low = kNoRow;
  size_t high = kNoRow;

  void Widen(size_t first, size_t last);
  void All() { Widen(0, ScreenRows > 0 ? ScreenRows - 1 : 0); }
  bool Empty() const { return low == kNoRow || high == kNoRow; }
};
extern DirtyRowRange DirtyRows;

Status AllocScreenBuffers();
void FillScreenBuffer(uint8_t attribute);
void ClearTextScreen(uint8_t attribute);

// Belongs to the caller, who hands it to RestoreScreenSnapshot or frees it.
ScreenBuffer* SaveScreenSnapshot();
void RestoreScreenSnapshot(ScreenBuffer* snapshot);
void FreeScreenSnapshot(ScreenBuffer*& snapshot);
// Puts a snapshot back into the active buffer without sending anything.
void CopySnapshotToActive(const ScreenBuffer* snapshot);

void FlushScreen();
void OutputScreenRows(size_t first, size_t last);

// Puts the console in the text mode of the current geometry.
void SelectTextMode();
// The mode number of a columns x rows text mode.
Result<size_t> FindTextMode(size_t columns, size_t rows);
void ShrinkScreenColumns(size_t columns);

// The cell of a column and row.
inline size_t CellAt(size_t column, size_t row) { return row * ScreenColumns + column; }

}  // namespace foyer
