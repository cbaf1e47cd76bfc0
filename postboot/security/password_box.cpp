#include "postboot/security/password_box.h"

#include <algorithm>

#include "engine/entry/shared_globals.h"
#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "engine/strings/text_width.h"
#include "platform/protocols/console.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/services/system.h"
#include "postboot/post/logo.h"
#include "postboot/post/post_screen.h"
#include "postboot/post/post_summary.h"
#include "textui/objects/action_source.h"
#include "textui/screen/graphics.h"
#include "textui/screen/screen.h"
#include "textui/screen/text.h"

namespace foyer {
namespace {

constexpr size_t kBoxPadding = 4;
constexpr size_t kTitleRoom = 6;
constexpr size_t kEdgeRoom = 2;
constexpr char16_t kCarriageReturn = u'\r';
constexpr char16_t kBackspace = 0x08;
constexpr char16_t kFirstPrintable = 0x20;
constexpr char16_t kLastPrintable = 0x7E;
constexpr Duration kKeyPollInterval = Milliseconds(10);

void FlushRows(size_t first, size_t last) {
  DirtyRows.Widen(first, std::min(last, ScreenRows > 0 ? ScreenRows - 1 : 0));
  FlushScreen();
}

// The two POST timers stay quiet while a password is typed, so that no hook runs inside the entry.
class QuietPostTimers {
 public:
  QuietPostTimers() : keyPoll_(KeyPollTimerRunning()), notify_(NotifyTimerRunning()) {
    StopKeyPollTimer();
    StopNotifyTimer();
  }
  QuietPostTimers(const QuietPostTimers&) = delete;
  QuietPostTimers& operator=(const QuietPostTimers&) = delete;
  ~QuietPostTimers() {
    if (keyPoll_) StartKeyPollTimer();
    if (notify_) StartNotifyTimer();
  }

 private:
  bool keyPoll_;
  bool notify_;
};

// Waits for one key, at TPL_APPLICATION so that the keyboard's own timers run.
KeyRecord WaitForKey() {
  const ApplicationTpl lowered;
  for (;;) {
    KeyRecord key{};
    if (Succeeded(ReadDialogKey(key))) return key;
    if (System().conIn == nullptr) return {};
  }
}

// Polls the console's key-code input until a key arrives, at TPL_APPLICATION so that the keyboard's own timers run.
// Every key is taken in turn, however fast they come. A console without that input is read the dialogs' way.
KeyRecord PollForKey() {
  const Handle console = System().consoleInHandle;
  KeyCodeInputProtocol* input = console != nullptr ? HandleProtocol<KeyCodeInputProtocol>(console) : nullptr;
  if (input == nullptr) return WaitForKey();
  const ApplicationTpl lowered;
  for (;;) {
    KeyRecord record{};
    InputKey key{};
    if (Succeeded(ReadKeyNoWait(key, record, input))) return record;
    if (System().conIn == nullptr) return {};
    Stall(kKeyPollInterval);
  }
}

// The password box of a shared-globals provider, when one takes the dialogs over.
enum class ProviderSlot : size_t { kReadPassword = 9, kOpenBox = 10, kBoxMessage = 11 };

template <typename Function>
Function ProviderPasswordBox(ProviderSlot slot) {
  if (Failed(FetchSharedSetupGlobals())) return nullptr;
  return reinterpret_cast<Function>(SharedGlobalsProvider()->dialogs[static_cast<size_t>(slot)]);
}

void ResetInput() {
  if (SimpleTextInputProtocol* input = System().conIn) input->Reset(input, false);
}

}  // namespace

void WipeText(String& text) {
  std::fill(text.begin(), text.end(), u'\0');
  text.clear();
}

CellPosition OpenPasswordBox(StringId titleId, size_t width) {
  InvalidateBgrtLogo();
  using ProviderBox = void(EFIAPI*)(StringId title, size_t width, size_t * column, size_t * row);
  if (const auto provider = ProviderPasswordBox<ProviderBox>(ProviderSlot::kOpenBox)) {
    CellPosition input;
    provider(titleId, width, &input.column, &input.row);
    return input;
  }
  SetConsoleScreenMode(ConsoleScreenMode::kText);
  if (SimpleTextOutputProtocol* console = System().conOut) {
    size_t columns = 0, rows = 0;
    const int32_t mode = console->mode != nullptr ? console->mode->mode : 0;
    if (Failed(console->QueryMode(console, mode, &columns, &rows))) {
      ScreenColumns = kFallbackScreenColumns;
      ScreenRows = kFallbackScreenRows;
    } else if (columns != ScreenColumns || rows != ScreenRows) {
      SelectTextMode();
    }
  } else {
    ScreenColumns = kFallbackScreenColumns;
    ScreenRows = kFallbackScreenRows;
  }
  ClearGraphicsScreen();
  ClearTextScreen(kDefaultTextAttribute);
  FlushScreen();

  const String title = titleId != kInvalidStringId ? ConsoleText(titleId) : String();
  String heading;
  if (!title.empty()) heading = u" " + title + u" ";
  const size_t headingCells = MeasureCells(heading);
  size_t boxWidth = std::max(width + kBoxPadding, headingCells + kTitleRoom);
  size_t titleLines = 1;
  const size_t widest = ScreenColumns > kEdgeRoom ? ScreenColumns - kEdgeRoom : ScreenColumns;
  WrappedText wrapped;
  const bool wraps = headingCells > (widest > kTitleRoom ? widest - kTitleRoom : 0);
  if (boxWidth >= widest) boxWidth = widest;
  if (wraps) {
    wrapped = WrapText(heading, boxWidth > 3 ? boxWidth - 3 : 1);
    titleLines = std::max<size_t>(wrapped.lineCount, 1);
  }
  const size_t row = ScreenRows > 5 ? (ScreenRows - 5) / 2 : 0;
  const size_t column = ScreenColumns > boxWidth + 2 ? (ScreenColumns - boxWidth - 2) / 2 : 0;
  DrawBox(column, row, boxWidth, titleLines + 4, kPasswordBoxAttribute, true, false);
  if (wraps) {
    DrawTextInRect(column + 2, row, boxWidth - 3, titleLines, wrapped.text, 0);
  } else if (!heading.empty()) {
    WriteStringAligned(0, widest, row, Alignment::kCentre, heading, 0);
  }
  const CellPosition input{ScreenColumns > boxWidth ? (ScreenColumns - boxWidth) / 2 + 1 : 1, row + titleLines + 1};
  FlushRows(row, input.row + 2);
  return input;
}

void ShowPasswordBoxMessage(size_t width, StringId textId, CellPosition at, bool wait) {
  using ProviderMessage = void(EFIAPI*)(size_t width, StringId text, size_t column, size_t row, Boolean wait);
  if (const auto provider = ProviderPasswordBox<ProviderMessage>(ProviderSlot::kBoxMessage)) {
    provider(width, textId, at.column, at.row, wait);
    return;
  }
  const String text = ConsoleText(textId);
  FillScreenRect(at.column, at.row, width, 1, kPasswordBoxAttribute);
  WriteStringAt(at.column, at.row, text, kPasswordBoxAttribute);
  FlushRows(at.row > 2 ? at.row - 2 : 0, at.row + 2);
  if (!wait) return;
  const QuietPostTimers quiet;
  while (WaitForKey().character != kCarriageReturn && System().conIn != nullptr) {
  }
  FillScreenRect(at.column, at.row, std::max(width, MeasureCells(text)), 1, kPasswordBoxAttribute);
  FlushRows(at.row, at.row);
}

Status ReadMaskedPassword(String& text, size_t maximum, CellPosition at) {
  const QuietPostTimers quiet;
  WipeText(text);
  using ProviderRead = Status(EFIAPI*)(char16_t* buffer, size_t maximum, size_t column, size_t row, size_t reserved);
  if (const auto provider = ProviderPasswordBox<ProviderRead>(ProviderSlot::kReadPassword)) {
    String buffer(maximum + 1, u'\0');
    const Status status = provider(buffer.data(), maximum, at.column, at.row, 0);
    // Only what fits and ends where the provider put its terminator is taken; the copy is wiped either way.
    if (Succeeded(status))
      text.assign(buffer.c_str(), std::min(maximum, std::char_traits<char16_t>::length(buffer.c_str())));
    WipeText(buffer);
    return status;
  }
  text.reserve(maximum + 1);
  const auto draw = [&] {
    FillScreenRect(at.column, at.row, maximum, 1, kPasswordFieldAttribute);
    for (size_t i = 0; i < text.size(); ++i) PutCharAtCell(u'*', CellAt(at.column + i, at.row));
    FlushRows(at.row, at.row);
  };
  draw();
  for (;;) {
    if (System().conIn == nullptr) return EFI_NOT_READY;
    const KeyRecord key = PollForKey();
    if (key.character == kCarriageReturn) {
      ResetInput();
      return EFI_SUCCESS;
    }
    if (key.character == 0 && key.scanCode == SCAN_ESC) {
      ResetInput();
      WipeText(text);
      draw();
      return EFI_ABORTED;
    }
    if (key.character == kBackspace) {
      if (!text.empty()) {
        text.back() = 0;
        text.pop_back();
      }
    } else if (key.character >= kFirstPrintable && key.character <= kLastPrintable) {
      if (text.size() < maximum) {
        text.push_back(key.character);
      } else {
        RunHook(HOOK_INPUT_REJECTED);
      }
    } else if (key.character == 0 && key.scanCode == SCAN_NULL) {
      RunHook(HOOK_INPUT_REJECTED);
    }
    draw();
  }
}

}  // namespace foyer
