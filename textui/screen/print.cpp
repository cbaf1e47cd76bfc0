#include "textui/screen/print.h"

#include <algorithm>
#include <cstring>

#include "engine/strings/text_width.h"
#include "textui/screen/screen.h"
#include "textui/screen/text.h"

namespace foyer {
namespace {

constexpr size_t kWindowColumnLimit = 100;
constexpr size_t kWindowRowLimit = 32;

// The window's last row that lies on the screen.
size_t BottomRow() { return std::min(PostPrintWindow.bottom, ScreenRows > 0 ? ScreenRows - 1 : 0); }

}  // namespace

PrintWindow PostPrintWindow;
TextCursor PostCursor;
uint8_t PostTextAttribute = kDefaultTextAttribute;
bool PostScreenShown = false;

void SetPrintWindow(size_t top, size_t left, size_t bottom, size_t right) {
  if (!(left < right && right <= kWindowColumnLimit && top < bottom && bottom < kWindowRowLimit)) return;
  PostPrintWindow = {top, left, bottom, right};
  PostCursor = {left, top};
}

void ScrollPrintWindow() {
  if (ActiveScreen == nullptr) return;
  const size_t left = std::min(PostPrintWindow.left, ScreenColumns);
  const size_t right = std::min(PostPrintWindow.right, ScreenColumns);
  if (left >= right) return;
  const size_t width = right - left;
  const size_t bottom = BottomRow();
  for (size_t row = PostPrintWindow.top; row < bottom; ++row) {
    std::memmove(&ActiveScreen->attributes[CellAt(left, row)], &ActiveScreen->attributes[CellAt(left, row + 1)], width);
    std::memmove(&ActiveScreen->characters[CellAt(left, row)], &ActiveScreen->characters[CellAt(left, row + 1)],
                 width * sizeof(char16_t));
  }
  std::fill_n(&ActiveScreen->characters[CellAt(left, bottom)], width, u' ');
}

size_t PrintLinesAtCursor(StringView text, bool newLine) {
  size_t lines = 0;
  while (!text.empty()) {
    const size_t limit = newLine ? PostPrintWindow.right : ScreenColumns;
    const size_t room = limit > PostCursor.column ? limit - PostCursor.column : 0;
    size_t end = std::min(text.find_first_of(u"\r\n"), text.size());
    const size_t fitting = CharsFittingWidth(text.substr(0, end), room);
    const bool cut = fitting < end;
    // With no room left the line goes on at the start of the next row; a character that fits no row is dropped.
    size_t dropped = 0;
    if (cut) {
      end = fitting;
      if (end == 0 && PostCursor.column == 0) dropped = 1;
    }
    if (newLine && PostCursor.row + lines >= ScreenRows) {
      ScrollPrintWindow();
      PostCursor.row = ScreenRows > lines + 1 ? ScreenRows - lines - 1 : 0;
    }
    WriteStringAt(PostCursor.column, PostCursor.row + lines, text.substr(0, end), PostTextAttribute);
    PostCursor.column += end;
    text.remove_prefix(end + dropped);
    if (cut) {
      PostCursor.column = 0;
      ++lines;
      continue;
    }
    if (text.empty()) break;
    PostCursor.column = 0;
    if (text.starts_with(u"\r\n")) {
      text.remove_prefix(2);
      ++lines;
    } else {
      if (text.front() == u'\n') ++lines;
      text.remove_prefix(1);
    }
  }
  return lines;
}

size_t PrintAtCursor(StringView text, bool newLine) {
  if (newLine && PostCursor.row > BottomRow()) {
    ScrollPrintWindow();
    PostCursor = {PostPrintWindow.left, BottomRow()};
  }
  const size_t lines = PrintLinesAtCursor(text, newLine);
  if (PostScreenShown) {
    DirtyRows.Widen(PostPrintWindow.top, PostCursor.row + lines);
    FlushScreen();
  }
  if (newLine) {
    PostCursor.column = PostPrintWindow.left;
    PostCursor.row = std::min(PostCursor.row + lines + 1, ScreenRows);
  } else {
    if (ScreenColumns > 0 && PostCursor.column > ScreenColumns) PostCursor.column %= ScreenColumns;
    PostCursor.row += lines;
    if (PostCursor.row > BottomRow()) {
      ScrollPrintWindow();
      PostCursor.row = BottomRow();
    }
  }
  return 0;
}

void ShrinkScreenColumns(size_t columns) {
  if (ActiveScreen == nullptr || columns >= ScreenColumns) return;
  const size_t rows = PostCursor.row;
  for (size_t row = 0; row < rows; ++row) {
    std::memmove(&ActiveScreen->attributes[row * columns], &ActiveScreen->attributes[row * ScreenColumns], columns);
    std::memmove(&ActiveScreen->characters[row * columns], &ActiveScreen->characters[row * ScreenColumns],
                 columns * sizeof(char16_t));
  }
  std::fill(&ActiveScreen->characters[rows * columns],
            &ActiveScreen->characters[std::min(rows * ScreenColumns, kScreenCellCapacity)], u' ');
}

}  // namespace foyer
