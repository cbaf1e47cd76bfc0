// The boot menu drawn on the text screen: a title box over a list of at most eight entries that scrolls, with
// marks where entries lie beyond the window.

#include <algorithm>

#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "platform/services/system.h"
#include "platform/uefi/console.h"
#include "postboot/boot/boot_menu.h"
#include "strings/foyer/boot.h"
#include "textui/screen/graphics.h"
#include "textui/screen/screen.h"
#include "textui/screen/text.h"

namespace foyer {
namespace {

constexpr uint8_t kNormal = 0x07;
constexpr uint8_t kBright = 0x0F;
constexpr uint8_t kBlank = 0x00;

constexpr size_t kFrameColumn = 17;
constexpr size_t kFrameWidth = 35;
constexpr size_t kTitleColumn = 30, kTitleRow = 8, kTitleFrameRow = 7, kTitleFrameHeight = 3;
constexpr size_t kListFrameRow = 9;
constexpr size_t kFirstItemRow = 10;
constexpr size_t kItemColumn = 20;
constexpr size_t kClearedCells = 43;
constexpr size_t kMarkColumn = 50;
constexpr size_t kMostRowsShown = 8;

constexpr size_t kLongestName = 28;
constexpr size_t kShortenedName = 25;

constexpr char16_t kJoinRight = u'\u2524', kJoinLeft = u'\u251C';
constexpr char16_t kMoreBelow = u'\u25BC', kMoreAbove = u'\u25B2';

void PutAt(size_t column, size_t row, char16_t mark) {
  if (row < ScreenRows) WriteStringAt(column, row, StringView(&mark, 1), 0);
}

// The list window: which item is current, and which row of the window it stands on.
struct PopupWindow {
  size_t count = 0;  // items
  size_t rows = 0;   // rows shown
  size_t current = 0;
  size_t highlight = 0;

  size_t Top() const { return current - highlight; }

  void Draw() const {
    for (size_t row = 0; row < rows; ++row) {
      const size_t screenRow = kFirstItemRow + row;
      WriteStringAt(kItemColumn, screenRow, String(kClearedCells, u' '), kBlank);
      const size_t item = Top() + row;
      if (item < count) {
        WriteStringAt(kItemColumn, screenRow, BootPopupItems[item].name, row == highlight ? kBright : kNormal);
      }
    }
    DrawFrames();
    DrawBootPopupScrollMarks();
    DirtyRows.All();
  }

  // Only a list longer than the window has marks: at its last row when items follow, at its first when some went by.
  void DrawBootPopupScrollMarks() const {
    if (count <= kMostRowsShown) return;
    if (Top() + rows < count) PutAt(kMarkColumn, kFirstItemRow + rows - 1, kMoreBelow);
    if (Top() > 0 && ScreenRows > kFirstItemRow) PutAt(kMarkColumn, kFirstItemRow, kMoreAbove);
  }

  void DrawFrames() const {
    DrawBoxFrame(kFrameColumn, kListFrameRow, kFrameWidth, rows + 2);
    // The title box and the list share a border line.
    if (ScreenRows > kListFrameRow) {
      PutAt(kFrameColumn + kFrameWidth - 1, kListFrameRow, kJoinRight);
      PutAt(kFrameColumn, kListFrameRow, kJoinLeft);
    }
  }

  void Up() {
    if (current == 0) {
      current = count - 1;
      highlight = rows - 1;
    } else {
      --current;
      if (highlight > 0) --highlight;
    }
  }

  void Down() {
    if (current + 1 == count) {
      current = 0;
      highlight = 0;
    } else {
      ++current;
      if (highlight + 1 < rows) ++highlight;
    }
  }
};

// Names longer than the list is wide end in an ellipsis. The items own their names; the records keep theirs.
void ShortenBootPopupNames() {
  for (BootPopupItem& item : BootPopupItems) {
    if (item.name.size() > kLongestName) item.name = item.name.substr(0, kShortenedName) + u"...";
  }
}

InputKey WaitForPopupKey(SimpleTextInputProtocol& input) {
  InputKey key{};
  while (Succeeded(input.ReadKeyStroke(&input, &key))) {
  }
  for (;;) {
    size_t index = 0;
    EventHandle event = input.waitForKey;
    if (event != nullptr) Boot().WaitForEvent(1, &event, &index);
    if (Succeeded(input.ReadKeyStroke(&input, &key))) return key;
  }
}

String WithoutLineBreaks(StringView text) {
  String line;
  for (const char16_t c : text) {
    if (c != u'\r' && c != u'\n') line += c;
  }
  return line;
}

}  // namespace

void RunTextBootPopup() {
  ChosenBootEntry = 0;
  SimpleTextInputProtocol* input = System().conIn;
  if (System().conOut == nullptr || input == nullptr) return;
  SelectTextMode();
  ClearGraphicsScreen();
  ClearTextScreen(kNormal);
  if (Failed(AllocScreenBuffers())) return;
  if (!BootPopupNone) ShortenBootPopupNames();

  WriteStringAt(kTitleColumn, kTitleRow, ConsoleOwnText(str::kBootMenuCaption), kBright);
  DrawBoxFrame(kFrameColumn, kTitleFrameRow, kFrameWidth, kTitleFrameHeight);
  PopupWindow window{.count = BootPopupNone ? 0 : BootPopupItems.size()};
  window.rows = BootPopupNone ? 1 : std::min(window.count, kMostRowsShown);
  if (BootPopupNone || window.count == 0) {
    WriteStringAt(kItemColumn, kFirstItemRow, WithoutLineBreaks(ConsoleOwnText(str::kNoBootOption)), kNormal);
    window.rows = 1;
    window.DrawFrames();
    DirtyRows.All();
  } else {
    window.Draw();
  }
  FlushScreen();

  for (;;) {
    const InputKey key = WaitForPopupKey(*input);
    if (key.scanCode == SCAN_ESC) {
      // Leaving the menu means the normal boot.
      ChooseDefaultBootEntry();
      RunHook(HOOK_BEFORE_BOOT_OPTION);
      return;
    }
    if (BootPopupNone || window.count == 0) continue;
    if (key.character == CHAR_CARRIAGE_RETURN) {
      ChosenBootEntry = BootPopupItems[window.current].entry;
      FlushScreen();
      return;
    }
    if (key.scanCode == SCAN_UP) window.Up();
    if (key.scanCode == SCAN_DOWN) window.Down();
    window.Draw();
    FlushScreen();
  }
}

}  // namespace foyer
