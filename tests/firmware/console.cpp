#include "tests/firmware/console.h"

#include <algorithm>

#include "platform/services/protocol.h"
#include "tests/firmware/firmware.h"

namespace foyer::test {
namespace {

constexpr struct { size_t columns, rows; } kModes[] = {{80, 25}, {80, 50}, {100, 31}};

// The right half of a wide character.
constexpr char16_t kCovered = u'\0';
// From here on the firmware's font has wide glyphs only, which take two cells as they do in the HII font.
constexpr char16_t kFirstWideGlyph = u'\u2E80';

Console& Self() { return Firmware::Current().console; }

}  // namespace

void Console::PowerOn(SystemTable& table) {
  mode_ = {.maxMode = std::size(kModes), .attribute = EFI_LIGHTGRAY};
  output_ = {.Reset = Efi([](auto*, bool) {
               Self().mode_.attribute = EFI_LIGHTGRAY;
               return Self().SetMode(0);
             }),
             .OutputString = Efi([](auto*, const char16_t* text) {
               Self().writes.push_back({static_cast<size_t>(Self().mode_.cursorColumn),
                                        static_cast<size_t>(Self().mode_.cursorRow), String(text),
                                        static_cast<uint8_t>(Self().mode_.attribute)});
               for (const char16_t character : StringView(text)) Self().Put(character);
               Self().wide_ = false;
               return EFI_SUCCESS;
             }),
             .TestString = Efi([](auto*, const char16_t* text) {
               const StringView view(text);
               const bool drawable = std::none_of(view.begin(), view.end(), [](char16_t c) {
                 return !Self().HasGlyph(c) && c != kNarrowCharMarker && c != kWideCharMarker;
               });
               return drawable ? EFI_SUCCESS : EFI_UNSUPPORTED;
             }),
             .QueryMode = Efi([](auto*, size_t mode, size_t* columns, size_t* rows) {
               if (mode >= std::size(kModes)) return EFI_UNSUPPORTED;
               *columns = kModes[mode].columns;
               *rows = kModes[mode].rows;
               return EFI_SUCCESS;
             }),
             .SetMode = Efi([](auto*, size_t mode) { return Self().SetMode(mode); }),
             .SetAttribute = Efi([](auto*, size_t attribute) {
               if (attribute > TextAttribute(EFI_WHITE, EFI_LIGHTGRAY)) return EFI_UNSUPPORTED;
               Self().mode_.attribute = static_cast<int32_t>(attribute);
               return EFI_SUCCESS;
             }),
             .ClearScreen = Efi([](auto*) { return Self().Clear(); }),
             .SetCursorPosition = Efi([](auto*, size_t column, size_t row) {
               if (column >= Self().Columns() || row >= Self().Rows()) return EFI_UNSUPPORTED;
               Self().mode_.cursorColumn = static_cast<int32_t>(column);
               Self().mode_.cursorRow = static_cast<int32_t>(row);
               return EFI_SUCCESS;
             }),
             .EnableCursor = Efi([](auto*, bool visible) {
               Self().mode_.cursorVisible = visible;
               return EFI_SUCCESS;
             }),
             .mode = &mode_};
  SetMode(0);
  InstallProtocol(table.consoleOutHandle, output_);
  table.conOut = table.stdErr = &output_;
}

bool Console::HasGlyph(char16_t character) const {
  constexpr char16_t kFirstArrow = u'\u2190', kLastArrow = u'\u2193', kFirstBoxLine = u'\u2500', kLastShape = u'\u25FF';
  return character <= lastGlyph || (character >= kFirstArrow && character <= kLastArrow) ||
         (character >= kFirstBoxLine && character <= kLastShape);
}

size_t Console::Columns() const { return kModes[mode_.mode].columns; }
size_t Console::Rows() const { return kModes[mode_.mode].rows; }

String Console::Row(size_t row) const {
  String text;
  for (size_t column = 0; column < Columns(); ++column) {
    if (const char16_t character = At(column, row).character; character != kCovered) text += character;
  }
  return text.erase(text.find_last_not_of(u' ') + 1);
}

String Console::Text() const {
  String text;
  for (size_t row = 0; row < Rows(); ++row) text += Row(row) + u'\n';
  return text;
}

Status Console::SetMode(size_t mode) {
  if (mode >= std::size(kModes)) return EFI_UNSUPPORTED;
  mode_.mode = static_cast<int32_t>(mode);
  return Clear();
}

Status Console::Clear() {
  cells_.assign(Columns() * Rows(), Blank());
  mode_.cursorColumn = mode_.cursorRow = 0;
  return EFI_SUCCESS;
}

void Console::Put(char16_t character) {
  switch (character) {
    case CHAR_CARRIAGE_RETURN: mode_.cursorColumn = 0; return;
    case CHAR_LINEFEED: return LineFeed();
    case CHAR_BACKSPACE: mode_.cursorColumn = std::max(mode_.cursorColumn - 1, 0); return;
    case kWideCharMarker:
    case kNarrowCharMarker: wide_ = character == kWideCharMarker; return;
    default: break;
  }
  if (!HasGlyph(character) && character != kCovered) character = u' ';
  cells_[mode_.cursorRow * Columns() + mode_.cursorColumn] = {character, Blank().attribute};
  if (static_cast<size_t>(++mode_.cursorColumn) == Columns()) {
    mode_.cursorColumn = 0;
    LineFeed();
  } else if ((wide_ || character >= kFirstWideGlyph) && character != kCovered) {
    Put(kCovered);
  }
}

void Console::LineFeed() {
  if (static_cast<size_t>(mode_.cursorRow) + 1 < Rows()) {
    ++mode_.cursorRow;
    return;
  }
  cells_.erase(cells_.begin(), cells_.begin() + static_cast<ptrdiff_t>(Columns()));
  cells_.resize(Columns() * Rows(), Blank());
}

}  // namespace foyer::test
