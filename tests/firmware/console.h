#pragma once

#include <vector>

#include "platform/base/text.h"
#include "platform/uefi/console.h"
#include "platform/uefi/system_table.h"

namespace foyer::test {

// Simple Text Output, with the modes 80 x 25, 80 x 50 and 100 x 31.
class Console {
 public:
  struct Cell {
    char16_t character;
    uint8_t attribute;

    bool operator==(const Cell&) const = default;
  };

  void PowerOn(SystemTable& table);

  size_t Columns() const;
  size_t Rows() const;
  const std::vector<Cell>& Cells() const { return cells_; }
  Cell At(size_t column, size_t row) const { return cells_.at(row * Columns() + column); }

  // A row without its trailing spaces, and all rows as lines.
  String Row(size_t row) const;
  String Text() const;
  bool Shows(StringView text) const { return Text().find(text) != String::npos; }

  // Every OutputString, with where it began.
  struct Write {
    size_t column, row;
    String text;
    uint8_t attribute;
  };
  std::vector<Write> writes;

  // The last character the console's font has a glyph for: TestString refuses a text with any beyond it, and
  // OutputString draws those as blanks. The drawing characters of the standard font, arrows, box lines, blocks and
  // shapes, are there whatever it is.
  char16_t lastGlyph = u'\xFFFF';
  bool HasGlyph(char16_t character) const;

 private:
  Status SetMode(size_t mode);
  Status Clear();
  void Put(char16_t character);
  void LineFeed();
  Cell Blank() const { return {u' ', static_cast<uint8_t>(mode_.attribute)}; }

  std::vector<Cell> cells_;
  bool wide_ = false;
  SimpleTextOutputMode mode_{};
  SimpleTextOutputProtocol output_{};
};

}  // namespace foyer::test
