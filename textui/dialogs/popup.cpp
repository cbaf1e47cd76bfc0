#include "textui/dialogs/popup.h"

#include <algorithm>

#include "engine/expressions/expression.h"
#include "engine/strings/text_width.h"
#include "textui/objects/action_source.h"
#include "textui/objects/colors.h"
#include "textui/objects/statement.h"
#include "textui/passwords/password_control.h"
#include "textui/screen/screen.h"

namespace foyer {
namespace {

constexpr size_t kScreenMargin = 10;
constexpr size_t kTitleMargin = 4;
constexpr size_t kEllipsisRoom = 5;
constexpr StringView kEllipsis = u"...";
constexpr uint8_t kScrollBarAttribute = 0x71;
constexpr uint8_t kGreyForeground = 0x08;
constexpr uint32_t kRefreshShift = control_flag::kRefreshShift;
constexpr uint32_t kRefreshMask = control_flag::kRefreshMask;
constexpr size_t kFrameIndent = 2;

constexpr char16_t kArrowUp = u'\u25B2';
constexpr char16_t kArrowDown = u'\u25BC';
constexpr char16_t kThumb = u'\u2588';
constexpr char16_t kTrack = u'\u2591';

// A line cut to what fits `width - 5` cells and "...".
String CutWithEllipsis(StringView text, size_t width) {
  if (MeasureCells(text) <= (width > 2 ? width - 2 : 0)) return String(text);
  const size_t room = width > kEllipsisRoom ? width - kEllipsisRoom : 0;
  return String(text.substr(0, CharsFittingWidth(text, room))) + String(kEllipsis);
}

void DrawMemoScrollBar(Memo* memo, size_t lines) {
  const size_t top = memo->row;
  const size_t height = memo->height;
  const size_t column = memo->column + memo->width;
  if (height < 2 || lines < height) return;
  const size_t thumb = (height - 1) * (height - 2) / lines;
  const size_t start = top + 1 + (height - thumb - 2) * memo->scrollOffset / (lines - height + 1);
  for (size_t row = top; row < top + height; ++row) {
    char16_t c = kTrack;
    if (row == top) {
      c = kArrowUp;
    } else if (row == top + height - 1) {
      c = kArrowDown;
    } else if (row >= start && row <= start + thumb) {
      c = kThumb;
    }
    WriteStringAt(column, row, StringView(&c, 1), kScrollBarAttribute);
  }
}

}  // namespace

ControlMethods PopupClass = {
    {PopupCreate, PopupDestroy, PopupInitialize, PopupDraw, UnsupportedMethod, InheritSetCallback<ControlClass>},
    NoOpMethod,
    InheritSetPosition<ControlClass>,
    InheritSetDimensions<ControlClass>,
    InheritSetAttributes<ControlClass>,
    UnsupportedMethod,
};

MemoMethods MemoClass = {
    {
        {MemoCreate, PasswordCtrlDestroy, MemoInitialize, MemoDraw, MemoHandleAction, UnsupportedMethod},
        UnsupportedMethod,
        InheritSetPosition<ControlClass>,
        MemoSetDimensions,
        InheritSetAttributes<ControlClass>,
        MemoGetControlHeight,
    },
    MemoSetAlignment,
};

Status PopupCreate(Object** popup) { return CreateObjectOf<Popup>(popup, ControlCreate, &PopupClass); }

Status PopupDestroy(Object* object, bool free) {
  if (object == nullptr) return EFI_SUCCESS;
  auto* popup = static_cast<Popup*>(object);
  ControlDestroy(object, false);
  FreeText(popup->title);
  FreeText(popup->legend);
  if (free) FreePool(object);
  return EFI_SUCCESS;
}

Status PopupInitialize(Object* popup, const void* record) { return ControlInitialize(popup, record); }

void SetPopupTitle(Popup* popup, StringView title) {
  FreeText(popup->title);
  popup->title = DuplicateText(title);
}

void SetPopupLegend(Popup* popup, StringView legend) {
  FreeText(popup->legend);
  popup->legend = legend.empty() ? nullptr : DuplicateText(legend);
}

void CentrePopup(Popup* popup) {
  if (popup->width > ScreenColumns) popup->width = static_cast<uint16_t>(ScreenColumns - kScreenMargin);
  // A popup taller than the screen starts at its top rather than above it.
  popup->row = static_cast<uint16_t>(ScreenRows > popup->height ? (ScreenRows - popup->height) / 2 : 0);
  popup->column = static_cast<uint16_t>(ScreenColumns > popup->width ? (ScreenColumns - popup->width) / 2 : 0);
}

void DrawPopupTitle(Popup* popup, StringView text, size_t row) {
  const ControlRecord& record = popup->record;
  const IfrOp opcode = StatementOpcode(record);
  String title(text);
  if (record.opcode != 0 && (record.Is(ControlType::OneOf) || record.Is(ControlType::Checkbox) ||
                             opcode == IfrOp::String || opcode == IfrOp::Ref)) {
    title = StripColorCodes(title);
  }
  const size_t room = popup->width > kTitleMargin ? popup->width - kTitleMargin : 0;
  if (opcode == IfrOp::Password || opcode == IfrOp::String) {
    if (MeasureCells(title) > room) {
      DrawTextInRect(popup->column + 2, row, room, popup->height, title, 0);
    } else {
      WriteStringAligned(0, ScreenColumns, row, Alignment::kCentre, title, 0);
    }
    return;
  }
  if (MeasureCells(title) > room) {
    const size_t fitting = CharsFittingWidth(title, popup->width);
    // Three dots in place of the last characters that fit, but never before the text.
    const size_t dots = fitting > 7 ? fitting - 7 : 0;
    title.resize(std::min(title.size(), dots + 3), u'.');
    std::fill(title.begin() + static_cast<ptrdiff_t>(dots), title.end(), u'.');
  }
  WriteStringAligned(0, ScreenColumns, row, Alignment::kCentre, u" " + title + u" ", 0);
}

Status PopupDraw(Object* object) {
  auto* popup = static_cast<Popup*>(object);
  CentrePopup(popup);
  const size_t column = popup->column;
  const size_t row = popup->row;
  const size_t width = popup->width;
  const size_t height = popup->height;
  if (popup->layout == PopupLayout::kPlain) {
    DrawBox(column, row, width, height, popup->Attribute(), popup->frame != 0, true);
    if (popup->title != nullptr) DrawPopupTitle(popup, popup->title, row);
    return ControlClass.Draw(object);
  }
  const size_t titleRows = popup->title != nullptr ? 2 : 0;
  const size_t top = row >= titleRows ? row - titleRows : 0;
  const size_t legendLines = popup->legend != nullptr ? MeasureTextLines(popup->legend) + 1 : 0;
  FillScreenRect(column, top, width, height + titleRows + legendLines, popup->Attribute());
  if (width > 0) {
    if (popup->title != nullptr) DrawBoxFrame(column, top, width, titleRows + 1);
    if (popup->legend != nullptr) DrawBoxFrame(column, row + height - 1, width, legendLines + 1);
    DrawBoxFrame(column, top, width, height + titleRows + legendLines);
  }
  if (popup->title != nullptr && row > 0) DrawPopupTitle(popup, popup->title, row - 1);
  if (popup->legend != nullptr) {
    StringView rest = popup->legend;
    for (size_t line = 0; line < legendLines && !rest.empty(); ++line) {
      const size_t end = std::min(rest.find_first_of(u"\r\n"), rest.size());
      DrawPopupTitle(popup, CutWithEllipsis(rest.substr(0, end), width), row + height + line);
      rest.remove_prefix(std::min(end + (rest.substr(end).starts_with(u"\r\n") ? 2 : 1), rest.size()));
    }
  }
  return ControlClass.Draw(object);
}

Status MemoCreate(Object** memo) { return CreateObjectOf<Memo>(memo, ControlCreate, &MemoClass); }

Status PasswordCtrlDestroy(Object* object, bool free) {
  if (object == nullptr) return EFI_SUCCESS;
  ControlDestroy(object, false);
  if (MethodsOf(object).Create == MemoCreate) FreeText(static_cast<Memo*>(object)->blankLine);
  if (MethodsOf(object).Create == PasswordCtrlCreate) WipeAndFreeText(static_cast<PasswordCtrl*>(object)->accepted);
  if (free) FreePool(object);
  return EFI_SUCCESS;
}

Status MemoInitialize(Object* object, const void* record) {
  auto* memo = static_cast<Memo*>(object);
  TRY(ControlInitialize(object, record));
  memo->background = GetControlColor(1);
  memo->foreground = 0;
  memo->refreshCountdown = static_cast<uint8_t>((memo->record.flags & kRefreshMask) >> kRefreshShift);
  memo->alignment = Alignment::kLeft;
  memo->scrollOffset = 0;
  return EFI_SUCCESS;
}

String MemoText(const Memo* memo) { return RecordText(memo->record, StatementTitleId(memo->record)); }

Status MemoDraw(Object* object) {
  auto* memo = static_cast<Memo*>(object);
  const ConditionResult shown = EvaluateControlConditions(memo->record);
  if (shown == ConditionResult::GreyedOut) {
    memo->foreground = kGreyForeground;
  } else if (shown != ConditionResult::Shown) {
    return EFI_UNSUPPORTED;
  }
  const String text = MemoText(memo);
  if (text.empty()) return EFI_OUT_OF_RESOURCES;
  const uint8_t attribute = memo->Attribute();
  for (size_t line = 0; line < memo->height && memo->blankLine != nullptr; ++line) {
    WriteStringAt(memo->column, memo->row + line, memo->blankLine, attribute);
  }
  const WrappedText wrapped = WrapText(text, memo->width);
  const size_t lines = wrapped.lineCount;
  if (lines == 0) return EFI_OUT_OF_RESOURCES;
  const bool helpArea = memo->frameKind == FrameKind::kHelp;
  const bool scrolls = lines > memo->height && helpArea;
  if (scrolls) {
    memo->scrollOffset = static_cast<uint16_t>(std::min<size_t>(memo->scrollOffset, lines - memo->height));
  } else {
    memo->scrollOffset = 0;
  }
  StringView rest = wrapped.text;
  size_t walked = 0;
  for (size_t line = 0; !rest.empty(); ++line) {
    const size_t end = std::min(rest.find(u'\n'), rest.size());
    const StringView text = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (line < memo->scrollOffset) continue;
    const size_t shown = line - memo->scrollOffset;
    if (shown >= memo->height) break;
    WriteStringAligned(memo->column, memo->column + memo->width, memo->row + shown, memo->alignment, text, attribute);
    ++walked;
  }
  if (helpArea) {
    if (scrolls) {
      DrawMemoScrollBar(memo, lines);
    } else {
      for (size_t line = 0; line < memo->height; ++line) {
        WriteStringAt(memo->column + memo->width, memo->row + line, u" ", attribute);
      }
    }
  }
  memo->linesShown = static_cast<uint16_t>(std::min(walked, lines));
  if (memo->height > 0) DirtyRows.Widen(memo->row, memo->row + memo->height - 1);
  if (scrolls) FlushScreen();
  return EFI_SUCCESS;
}

Status MemoHandleAction(Object* object, ActionSource* source) {
  auto* memo = static_cast<Memo*>(object);
  const ActionRecord& action = source->pending;
  if (action.IsTick()) {
    if (memo->refreshCountdown == 0 || --memo->refreshCountdown != 0) return EFI_UNSUPPORTED;
    memo->refreshCountdown = static_cast<uint8_t>((memo->record.flags & kRefreshMask) >> kRefreshShift);
    return EFI_SUCCESS;
  }
  if (!action.IsKey()) return EFI_UNSUPPORTED;
  if (memo->frameKind == FrameKind::kHelp) {
    const ActionCode code = MapKeyToAction(action.key);
    if (code == ActionCode::kScrollUp && memo->scrollOffset > 0) --memo->scrollOffset;
    if (code == ActionCode::kScrollDown) ++memo->scrollOffset;
    if (code == ActionCode::kScrollUp || code == ActionCode::kScrollDown) MemoDraw(object);
  }
  // The key goes on to the frame in every case.
  return EFI_UNSUPPORTED;
}

Status MemoSetDimensions(Object* object, uint16_t width, uint16_t height) {
  auto* memo = static_cast<Memo*>(object);
  ControlSetDimensions(object, width, height);
  FreeText(memo->blankLine);
  memo->blankLine = DuplicateText(String(width, u' '));
  return memo->blankLine != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

Status MemoSetAlignment(Object* object, Alignment alignment) {
  if (static_cast<uint8_t>(alignment) > static_cast<uint8_t>(Alignment::kRight)) return EFI_INVALID_PARAMETER;
  static_cast<Memo*>(object)->alignment = alignment;
  return EFI_SUCCESS;
}

Status MemoGetControlHeight(Object* object, Object* frame, uint16_t* height) {
  auto* memo = static_cast<Memo*>(object);
  if (frame != nullptr) {
    const uint16_t frameWidth = static_cast<Control*>(frame)->width;
    memo->width = static_cast<uint16_t>(frameWidth > kFrameIndent + 2 ? frameWidth - kFrameIndent - 2 : 0);
  }
  const String text = MemoText(memo);
  if (text.empty()) return EFI_OUT_OF_RESOURCES;
  *height = static_cast<uint16_t>(WrapText(text, memo->width).lineCount);
  return EFI_SUCCESS;
}

}  // namespace foyer
