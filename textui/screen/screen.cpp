/*
 * Keeps the text screen in memory and sends the console little more than the cells that changed.
 * Drawing code fills the active buffer and widens DirtyRows; FlushScreen compares those rows with
 * the shadow, hands the changed ones to a RowSender and then copies the whole range into the
 * shadow. A zeroed shadow matches no drawn cell, so it is wiped wherever the console's content is
 * lost or has to be sent afresh. AllocScreenBuffers has to succeed before a flush does anything,
 * and both buffers are laid out by the current ScreenColumns.
 */
#include "textui/screen/screen.h"

#include <algorithm>
#include <cstring>

#include "engine/strings/text_width.h"
#include "platform/services/pool.h"
#include "platform/services/system.h"
#include "platform/uefi/console.h"

namespace foyer {
namespace {

// Stretches of unchanged cells up to this long are sent again rather than skipped with a cursor move.
constexpr size_t kShortRun = 10;

SimpleTextOutputProtocol* Console() { return System().conOut; }

// Reads both buffers without a check; FlushScreen has made sure that they exist.
bool RowUnchanged(size_t row) {
  const size_t start = CellAt(0, row);
  return std::memcmp(&ActiveScreen->attributes[start], &ShadowScreen->attributes[start], ScreenColumns) == 0 &&
         std::memcmp(&ActiveScreen->characters[start], &ShadowScreen->characters[start],
                     ScreenColumns * sizeof(char16_t)) == 0;
}

// Sends the rows of one flush, run by run, and keeps track of the console's attribute and cursor.
class RowSender {
 public:
  RowSender(SimpleTextOutputProtocol* console, char16_t* line) : console_(console), line_(line) {}

  void SendRow(size_t row) {
    size_t cell = CellAt(0, row);
    // The bottom-right cell of the screen is left out, since a character written there would
    // scroll the console. On a 100 x 31 screen the last row starts at cell 3000 and its end is
    // 3099, so cell 3098 is the last one sent.
    const size_t end = std::min(CellAt(0, row + 1), ScreenCells() - 1);
    console_->EnableCursor(console_, false);
    console_->SetCursorPosition(console_, 0, row);
    cursor_ = cell;
    while (cell < end) cell = SendRun(cell, end);
  }

 private:
  // The cells of one attribute from `start`, never beyond `end`.
  size_t RunEnd(size_t start, size_t end) const {
    size_t cell = start;
    while (cell < end && ActiveScreen->attributes[cell] == ActiveScreen->attributes[start]) {
      cell += IsWideChar(ActiveScreen->characters[cell]) ? 2 : 1;
    }
    // A step over a wide character can land one cell past `end`.
    return std::min(cell, end);
  }

  bool CellDiffers(size_t cell) const {
    return ActiveScreen->characters[cell] != ShadowScreen->characters[cell] ||
           ActiveScreen->attributes[cell] != ShadowScreen->attributes[cell];
  }

  // Gives the cell at which the walk goes on.
  size_t SendRun(size_t start, size_t end) {
    size_t stop = RunEnd(start, end);
    const size_t length = stop - start;
    // Only a long run whose colours are unchanged is worth trimming. Take a run over cells 0 to 39
    // with changes in 15 to 18: the first call returns 15 and sends nothing, the second sends 15
    // to 18 and returns 19, and the third finds no change and returns 40.
    if (length > kShortRun &&
        std::memcmp(&ActiveScreen->attributes[start], &ShadowScreen->attributes[start], length) == 0) {
      size_t first = 0;
      while (first < length && !CellDiffers(start + first)) ++first;
      if (first == length) return stop;
      size_t last = length - 1;
      while (!CellDiffers(start + last)) --last;
      // A wide character that changed to narrow, or moved, leaves its second cell to be rewritten too.
      const size_t at = start + last;
      const bool wideWasHere = IsWideChar(ShadowScreen->characters[at]);
      const bool wideNow = IsWideChar(ActiveScreen->characters[at]);
      const bool wideWasNext = at + 1 < end && IsWideChar(ShadowScreen->characters[at + 1]);
      if (((!wideNow && wideWasHere) || (wideNow && wideWasNext)) && last + 1 < length) ++last;
      // Nothing is sent yet: the next call starts at the first changed cell and trims the tail
      // from there.
      if (first > kShortRun) return start + first;
      if (length - last > kShortRun) stop = start + last + (wideNow ? 2 : 1);
    }
    Send(start, std::min(stop, end));
    return stop;
  }

  // Sends one run of a single attribute. A wide character is one code unit for two cells, so the
  // line never needs more units than the row has cells, plus the terminator.
  void Send(size_t start, size_t stop) {
    size_t count = 0;
    for (size_t cell = start; cell < stop; cell += IsWideChar(ActiveScreen->characters[cell]) ? 2 : 1) {
      line_[count++] = ActiveScreen->characters[cell];
    }
    line_[count] = 0;
    // The last attribute is remembered across runs and rows, so the console is told only when it
    // changes.
    if (const uint8_t attribute = ActiveScreen->attributes[start]; attribute != attribute_) {
      console_->SetAttribute(console_, attribute);
      attribute_ = attribute;
    }
    // A run that follows directly on the one before needs no move, because the output left the
    // cursor there.
    if (start != cursor_ || start == 0) {
      console_->SetCursorPosition(console_, start % ScreenColumns, start / ScreenColumns);
    }
    console_->OutputString(console_, line_);
    cursor_ = stop;
  }

  SimpleTextOutputProtocol* console_;
  char16_t* line_;
  uint8_t attribute_ = 0;
  size_t cursor_ = 0;
};

}  // namespace

ScreenBuffer* ActiveScreen = nullptr;
ScreenBuffer* ShadowScreen = nullptr;
size_t ScreenRows = kDefaultScreenRows;
size_t ScreenColumns = kDefaultScreenColumns;
DirtyRowRange DirtyRows;

bool ScreenBuffer::HasTag(const char (&wanted)[4]) const { return std::memcmp(tag, wanted, sizeof(tag)) == 0; }
void ScreenBuffer::SetTag(const char (&wanted)[4]) { std::memcpy(tag, wanted, sizeof(tag)); }

void DirtyRowRange::Widen(size_t first, size_t last) {
  // An empty range takes the new rows as they are; a plain max would leave `high` stuck at kNoRow.
  // Widening an empty range by 3 to 5 and then by 1 to 2 gives 1 to 5.
  low = low == kNoRow ? first : std::min(low, first);
  high = high == kNoRow ? last : std::max(high, last);
}

Status AllocScreenBuffers() {
  // Old buffers are released first, so a second call starts afresh, and a failure leaves both
  // pointers null rather than one buffer without the other.
  FreeAndNull(ShadowScreen);
  FreeAndNull(ActiveScreen);
  // The shadow starts as zeros while the active buffer is filled with spaces, so the first flush
  // of a row finds it changed.
  ShadowScreen = static_cast<ScreenBuffer*>(AllocZeroPool(sizeof(ScreenBuffer)));
  ActiveScreen = static_cast<ScreenBuffer*>(AllocPool(sizeof(ScreenBuffer)));
  if (ShadowScreen == nullptr || ActiveScreen == nullptr) {
    FreeAndNull(ShadowScreen);
    FreeAndNull(ActiveScreen);
    return EFI_OUT_OF_RESOURCES;
  }
  FillScreenBuffer(kDefaultTextAttribute);
  return EFI_SUCCESS;
}

void FillScreenBuffer(uint8_t attribute) {
  if (ActiveScreen == nullptr) return;
  ActiveScreen->SetTag(ScreenBuffer::kActiveTag);
  // The whole capacity is filled, not just the current geometry, so the cells are also blank when
  // the row stride changes later.
  std::fill_n(ActiveScreen->attributes, kScreenCellCapacity, attribute);
  std::fill_n(ActiveScreen->characters, kScreenCellCapacity, u' ');
}

void ClearTextScreen(uint8_t attribute) {
  FillScreenBuffer(attribute);
  // The console is blank now, so the shadow must not claim otherwise.
  if (ShadowScreen != nullptr) std::memset(static_cast<void*>(ShadowScreen), 0, sizeof(ScreenBuffer));
  if (SimpleTextOutputProtocol* console = Console()) {
    console->EnableCursor(console, false);
    console->SetAttribute(console, attribute);
    console->ClearScreen(console);
  }
  DirtyRows.All();
}

ScreenBuffer* SaveScreenSnapshot() {
  if (ActiveScreen == nullptr) return nullptr;
  auto* snapshot = static_cast<ScreenBuffer*>(AllocPool(sizeof(ScreenBuffer)));
  if (snapshot == nullptr) return nullptr;
  std::memcpy(static_cast<void*>(snapshot), ActiveScreen, sizeof(ScreenBuffer));
  // The copy brought the active tag along. The snapshot tag is what the restoring and freeing
  // functions ask for before they touch a buffer.
  snapshot->SetTag(ScreenBuffer::kSnapshotTag);
  return snapshot;
}

void FreeScreenSnapshot(ScreenBuffer*& snapshot) {
  // A buffer without the snapshot tag is not freed, but the caller's pointer is cleared in either
  // case.
  if (snapshot != nullptr && snapshot->HasTag(ScreenBuffer::kSnapshotTag)) FreePool(snapshot);
  snapshot = nullptr;
}

void CopySnapshotToActive(const ScreenBuffer* snapshot) {
  if (snapshot == nullptr || ActiveScreen == nullptr || !snapshot->HasTag(ScreenBuffer::kSnapshotTag)) return;
  std::memcpy(static_cast<void*>(ActiveScreen), snapshot, sizeof(ScreenBuffer));
  ActiveScreen->SetTag(ScreenBuffer::kActiveTag);
}

// Takes ownership of a tagged snapshot and frees it even when the screen buffers are missing, so
// the caller must not use the pointer afterwards. The shadow is wiped first so that the flush
// sends the restored rows whatever the console shows.
void RestoreScreenSnapshot(ScreenBuffer* snapshot) {
  if (snapshot == nullptr || !snapshot->HasTag(ScreenBuffer::kSnapshotTag)) return;
  if (ActiveScreen != nullptr && ShadowScreen != nullptr) {
    std::memset(static_cast<void*>(ShadowScreen), 0, sizeof(ScreenBuffer));
    CopySnapshotToActive(snapshot);
    DirtyRows.All();
    FlushScreen();
  }
  FreePool(snapshot);
}

void FlushScreen() {
  SimpleTextOutputProtocol* console = Console();
  if (DirtyRows.Empty() || console == nullptr || ActiveScreen == nullptr || ShadowScreen == nullptr) return;
  // The dirty range is kept here, as none of its rows is on the screen.
  if (DirtyRows.low >= ScreenRows) return;
  size_t low = DirtyRows.low;
  size_t high = DirtyRows.high;
  if (low > high) std::swap(low, high);
  high = std::min(high, ScreenRows - 1);

  auto* line = static_cast<char16_t*>(AllocPool((ScreenColumns + 1) * sizeof(char16_t)));
  if (line == nullptr) {
    // Without memory for a line the rows go out cell by cell. The shadow and DirtyRows stay as
    // they were, so the next flush tries the same rows again.
    OutputScreenRows(low, high);
    return;
  }
  RowSender sender(console, line);
  for (size_t row = low; row <= high; ++row) {
    if (!RowUnchanged(row)) sender.SendRow(row);
  }
  // The shadow takes over the range only after the sending, because RowSender compares against its
  // old content.
  const size_t first = CellAt(0, low);
  const size_t count = CellAt(0, high + 1) - first;
  std::memcpy(&ShadowScreen->attributes[first], &ActiveScreen->attributes[first], count);
  std::memcpy(&ShadowScreen->characters[first], &ActiveScreen->characters[first], count * sizeof(char16_t));
  DirtyRows = {};
  FreePool(line);
}

// Sends the rows whether they changed or not, one character per call from a small array on the
// stack, so it needs no allocation.
void OutputScreenRows(size_t first, size_t last) {
  SimpleTextOutputProtocol* console = Console();
  if (console == nullptr || ActiveScreen == nullptr) return;
  console->SetCursorPosition(console, 0, first);
  uint16_t previous = 0xFF;
  for (size_t cell = CellAt(0, first); cell < CellAt(0, last + 1) && cell < kScreenCellCapacity; ++cell) {
    if (ActiveScreen->attributes[cell] != previous) {
      previous = ActiveScreen->attributes[cell];
      console->SetAttribute(console, previous);
    }
    const char16_t one[2] = {ActiveScreen->characters[cell], 0};
    console->OutputString(console, one);
  }
}

Result<size_t> FindTextMode(size_t columns, size_t rows) {
  SimpleTextOutputProtocol* console = Console();
  if (console == nullptr || console->mode == nullptr) return EFI_NOT_READY;
  for (int32_t mode = 0; mode < console->mode->maxMode; ++mode) {
    size_t modeColumns = 0;
    size_t modeRows = 0;
    // Mode numbers may have gaps, so a mode that cannot be queried is passed over rather than
    // ending the search.
    if (Failed(console->QueryMode(console, mode, &modeColumns, &modeRows))) continue;
    if (modeColumns == columns && modeRows == rows) return static_cast<size_t>(mode);
  }
  return EFI_NOT_FOUND;
}

void SelectTextMode() {
  SimpleTextOutputProtocol* console = Console();
  if (console == nullptr) return;
  console->Reset(console, false);
  // Whatever the console showed is gone now.
  if (ShadowScreen != nullptr) std::memset(static_cast<void*>(ShadowScreen), 0, sizeof(ScreenBuffer));
  const Result<size_t> mode = FindTextMode(ScreenColumns, ScreenRows);
  if (mode && Succeeded(console->SetMode(console, *mode))) return;
  // Mode 0 is the one every UEFI text console has. The geometry changes only once the console
  // accepted it, and with it the row stride of both buffers, so cell numbers worked out before
  // this call no longer hold.
  if (Succeeded(console->SetMode(console, 0))) {
    ScreenColumns = kFallbackScreenColumns;
    ScreenRows = kFallbackScreenRows;
  }
}

}  // namespace foyer
