#include "textui/dialogs/list_box.h"

#include <algorithm>
#include <cstring>

#include "engine/forms/questions.h"
#include "engine/strings/strings.h"
#include "engine/strings/text_width.h"
#include "textui/objects/action_source.h"
#include "textui/objects/colors.h"
#include "textui/objects/statement.h"
#include "textui/upcalls.h"

namespace foyer {
namespace {

constexpr size_t kSideMargin = 6;
constexpr size_t kFitMargin = 4;
constexpr size_t kLegendMargin = 4;
constexpr size_t kScreenRowsKept = 10;
constexpr size_t kScrollBarRows = 12;
constexpr size_t kLongTextMargin = 12;
constexpr size_t kLongTextCut = 9;
constexpr size_t kLongTextWidening = 7;
constexpr uint8_t kSelectedAttribute = 0x0F;
constexpr uint8_t kGreyForeground = 0x07;

constexpr char16_t kArrowUp = u'\u25B2';
constexpr char16_t kArrowDown = u'\u25BC';
constexpr char16_t kThumb = u'\u2588';
constexpr char16_t kTrack = u'\u2591';
constexpr char16_t kSeparatorLeft = u'\u251C';
constexpr char16_t kSeparatorRight = u'\u2524';
constexpr char16_t kHorizontal = u'\u2500';

String ListBoxGetItemText(ListBox* box, StringId id) {
  if (id == kInvalidStringId) return {};
  String text = HiiText(box->hii, id);
  const size_t limit = ScreenColumns > kLongTextMargin ? ScreenColumns - kLongTextMargin : 0;
  if (MeasureCells(text) > limit && text.size() > ScreenColumns - kLongTextCut) {
    text.resize(ScreenColumns - kLongTextCut);
  }
  const size_t cells = MeasureCells(text);
  if (box->width < cells + kLongTextWidening) box->width = static_cast<uint16_t>(cells + kLongTextWidening);
  return text;
}

bool QuestionMode(const ListBox* box) { return box->layout == PopupLayout::kPlain; }

// In question mode without item records the box works on the option ids alone.
StringId ItemText(const ListBox* box, size_t index) {
  if (QuestionMode(box)) return box->optionIds != nullptr ? box->optionIds[index] : kInvalidStringId;
  return box->items != nullptr ? box->items[index].text : kInvalidStringId;
}

ListItemState ItemState(const ListBox* box, size_t index) {
  return box->items != nullptr ? box->items[index].state : ListItemState::kOrdinary;
}

bool Selectable(const ListBox* box, size_t index) {
  if (box->items == nullptr) return true;
  const ListItem& item = box->items[index];
  return ItemText(box, index) != 0 && item.state != ListItemState::kGrey && !item.IsSpecial();
}

void MoveByPage(ListBox* box, bool up) {
  const size_t page = box->height > 3 ? box->height - 3 : 0;
  const size_t s = box->selection;
  if (up) {
    box->selection = static_cast<uint16_t>(s > page ? s - page : 0);
  } else if (box->count > 0) {
    box->selection = static_cast<uint16_t>(std::min<size_t>(s + page, box->count - 1u));
  }
}

void DrawListSeparator(ListBox* box, size_t column, size_t row, size_t width) {
  if (box->frame == 0 || width < 1) return;
  String line = kSeparatorLeft + String(width, kHorizontal);
  if (box->scrollBar == 0) line += kSeparatorRight;
  WriteStringAt(column, row, line, 0);
}

void Choose(ListBox* box, uint16_t* index) {
  if (box->callback != nullptr) box->callback(box->userData, box, index);
}

void MoveDown(ListBox* box) {
  const size_t shown = box->Shown();
  for (size_t steps = 0; steps <= shown; ++steps) {
    if (box->selection + 1u < shown) {
      ++box->selection;
      if (Selectable(box, box->selection)) return;
      if (box->selection > box->last) ListBoxScroll(box, false);
      if (CountSelectableListItems(box) == 0) return;
      continue;
    }
    // Past the last item: the first that can be chosen, if any.
    for (size_t index = 0; index < shown; ++index) {
      if (Selectable(box, index)) {
        box->selection = static_cast<uint16_t>(index);
        return;
      }
    }
    return;
  }
}

void MoveUp(ListBox* box) {
  const size_t shown = box->Shown();
  if (box->selection > shown) box->selection = static_cast<uint16_t>(shown);
  for (size_t steps = 0; steps <= shown; ++steps) {
    if (box->selection > 0) {
      --box->selection;
      if (Selectable(box, box->selection)) return;
      if (box->selection < box->first) ListBoxScroll(box, true);
      if (CountSelectableListItems(box) == 0) return;
      continue;
    }
    for (size_t index = shown; index-- > 0;) {
      if (Selectable(box, index)) {
        box->selection = static_cast<uint16_t>(index);
        return;
      }
    }
    return;
  }
}

// Gives whether an item's hot key took the key.
bool ChooseByHotKey(ListBox* box, const KeyRecord& key) {
  for (size_t step = 0; step < box->count; ++step) {
    const size_t index = (box->selection + step) % box->count;
    const ListItem& item = box->items[index];
    if (item.state == ListItemState::kGrey || item.state == ListItemState::kAbort || !item.HasHotKey()) continue;
    if (item.hotKeyScanCode != key.scanCode || item.hotKeyCharacter != key.character ||
        !MatchKeyShiftState(key.shiftState, item.hotKeyShiftState)) {
      continue;
    }
    if (item.state == ListItemState::kHidden) {
      uint16_t copy = static_cast<uint16_t>(index);
      Choose(box, &copy);
    } else {
      box->selection = static_cast<uint16_t>(index);
      Choose(box, &box->selection);
    }
    return true;
  }
  return false;
}

}  // namespace

ListBoxMethods ListBoxClass = {
    {
        {ListBoxCreate, ListBoxDestroy, ListBoxInitialize, ListBoxDraw, ListBoxHandleAction,
         InheritSetCallback<PopupClass>},
        SetFocusFlag,
        InheritSetPosition<PopupClass>,
        InheritSetDimensions<PopupClass>,
        InheritSetAttributes<PopupClass>,
        UnsupportedMethod,
    },
    ListBoxInitializeFromList,
};

Status ListBoxCreate(Object** box) { return CreateObjectOf<ListBox>(box, PopupCreate, &ListBoxClass); }

Status ListBoxDestroy(Object* object, bool free) {
  if (object == nullptr) return EFI_SUCCESS;
  auto* box = static_cast<ListBox*>(object);
  PopupDestroy(object, false);
  RestoreScreenSnapshot(std::exchange(box->snapshot, nullptr));
  FreeAndNull(box->optionIds);
  FreeAndNull(box->items);
  if (free) FreePool(object);
  return EFI_SUCCESS;
}

uint16_t CountSelectableListItems(const ListBox* box) {
  if (box->layout != PopupLayout::kBoxedTitle || box->items == nullptr) return 0;
  uint16_t count = 0;
  for (size_t index = 0; index < box->count; ++index) {
    const ListItemState state = box->items[index].state;
    if (state == ListItemState::kOrdinary || static_cast<uint8_t>(state) > 3) ++count;
  }
  return count;
}

Status ListBoxInitialize(Object* object, const void* record) {
  auto* box = static_cast<ListBox*>(object);
  TRY(PopupInitialize(object, record));
  box->layout = PopupLayout::kPlain;
  box->record.help = GetQuestionHelpId(OpcodeOf(box->record));
  box->hii = RecordHiiHandle(box->record);
  box->specialCount = 0;
  FreeAndNull(box->optionIds);
  FreeAndNull(box->items);
  box->count = 0;

  Result<OptionList> list = BuildOptionList(box->record);
  if (list) {
    // A checkbox's two options are the engine's own texts.
    if (list->strings != nullptr) box->hii = list->strings;
    const size_t count = std::min<size_t>(list->Count(), UINT16_MAX);
    box->optionIds = static_cast<StringId*>(AllocPool(sizeof(StringId) * std::max<size_t>(count, 1)));
    if (box->optionIds == nullptr) return EFI_OUT_OF_RESOURCES;
    std::copy_n(list->texts.begin(), count, box->optionIds);
    box->count = static_cast<uint16_t>(count);
    // Records are kept only when they mark an option greyed; the ids alone serve otherwise.
    std::vector<OptionRecord> records(count);
    if (Succeeded(BuildOptionRecords(box->record, records))) {
      box->items = static_cast<ListItem*>(AllocZeroPool(sizeof(ListItem) * std::max<size_t>(count, 1)));
      for (size_t i = 0; box->items != nullptr && i < count; ++i) {
        box->items[i].text = records[i].text;
        if (records[i].grayedOut != 0) box->items[i].state = ListItemState::kGrey;
      }
    }
  }
  size_t width = 0;
  for (size_t index = 0; index < box->count; ++index) {
    width = std::max(width, GetStringColumns(box->hii, box->optionIds[index]));
  }
  box->width = static_cast<uint16_t>(std::min(width, ScreenColumns - kSideMargin));
  box->height = static_cast<uint16_t>(box->count + 2);
  const HiiHandle options = std::exchange(box->hii, RecordHiiHandle(box->record));
  SetPopupTitle(box, ListBoxGetItemText(box, StatementPromptId(box->record)));
  box->hii = options;
  ListBoxFitToScreen(box);
  return list.status();
}

Status ListBoxInitializeFromList(Object* object, const ListDescriptor& list) {
  auto* box = static_cast<ListBox*>(object);
  box->layout = PopupLayout::kBoxedTitle;
  if (list.record != nullptr) std::memcpy(&box->record, list.record, sizeof(ControlRecord));
  box->hii = RecordHiiHandle(box->record);
  box->count = list.count;
  box->specialCount = list.specialCount;
  box->height = static_cast<uint16_t>(box->Shown() + 2);
  FreeAndNull(box->items);
  box->items = static_cast<ListItem*>(AllocPool(sizeof(ListItem) * std::max<size_t>(list.count, 1)));
  if (box->items == nullptr) return EFI_OUT_OF_RESOURCES;
  std::copy_n(list.items, list.count, box->items);
  size_t width = 0;
  for (size_t index = 0; index < box->Shown(); ++index) {
    if (box->items[index].text != 0) width = std::max(width, MeasureCells(HiiText(box->hii, box->items[index].text)));
  }
  box->width = static_cast<uint16_t>(std::min(width, ScreenColumns - kSideMargin));
  if (list.title != 0) SetPopupTitle(box, ListBoxGetItemText(box, list.title));
  if (list.help != 0) {
    const String legend = HiiText(box->hii, list.help);
    SetPopupLegend(box, legend);
    size_t widest = 0;
    MeasureTextLines(legend, &widest);
    box->width = static_cast<uint16_t>(std::max<size_t>(box->width, widest + kLegendMargin));
  }
  ListBoxFitToScreen(box);
  return EFI_SUCCESS;
}

void ListBoxFitToScreen(ListBox* box) {
  box->width = static_cast<uint16_t>(box->width + kFitMargin);
  box->selection = 0;
  box->first = 0;
  if (box->height + kScreenRowsKept > ScreenRows) {
    box->height = static_cast<uint16_t>(ScreenRows - kScreenRowsKept);
    box->last = static_cast<uint16_t>(ScreenRows - kScreenRowsKept - 3);
    ++box->width;
  } else {
    box->last = static_cast<uint16_t>(box->height >= 3 ? box->height - 3 : 0);
  }
  box->foreground = GetControlColor(14);
  box->background = GetControlColor(15);
  box->frame = 1;
  if (box->snapshot == nullptr) box->snapshot = SaveScreenSnapshot();
}

Status ListBoxScroll(ListBox* box, bool up) {
  const size_t shown = box->Shown();
  if (shown == 0) return EFI_UNSUPPORTED;
  if (up) {
    if (box->first > 0) {
      --box->first;
      --box->last;
    }
  } else if (box->last + 1u < shown) {
    ++box->first;
    ++box->last;
  }
  return EFI_SUCCESS;
}

Status ListBoxDraw(Object* object) {
  auto* box = static_cast<ListBox*>(object);
  TRY(PopupDraw(object));
  const size_t shown = box->Shown();
  if (shown == 0 || box->height < 3) return EFI_SUCCESS;
  const size_t window = box->height - 3;
  box->scrollBar = shown + kScrollBarRows > ScreenRows ? 1 : 0;
  const size_t margin = box->scrollBar != 0 ? 5 : 4;
  const size_t s = box->selection;
  if (s < box->first) {
    box->first = static_cast<uint16_t>(s);
    box->last = static_cast<uint16_t>(s + window);
  } else if (s > box->last) {
    if (s + window <= shown - 1 && s > box->last + 1u) {
      box->first = static_cast<uint16_t>(s);
      box->last = static_cast<uint16_t>(s + window);
    } else if (s < shown - 1) {
      box->last = static_cast<uint16_t>(s);
      box->first = static_cast<uint16_t>(s >= window ? s - window : 0);
    } else {
      box->first = static_cast<uint16_t>(shown + 2 > box->height ? shown - box->height + 2 : 0);
      box->last = static_cast<uint16_t>(shown - 1);
    }
  }
  box->last = static_cast<uint16_t>(std::min<size_t>(box->last, shown - 1));
  const size_t column = box->column;
  const size_t row = box->row;
  const uint8_t attribute = box->Attribute();
  if (box->scrollBar != 0) {
    const size_t bar = column + box->width - 2;
    const size_t thumbStart = row + 2 + (box->height - 2) * box->first / shown;
    const size_t thumbEnd = row + 2 + (box->height - 2) * box->last / shown;
    WriteStringAt(bar, row + 1, StringView(&kArrowUp, 1), attribute);
    WriteStringAt(bar, row + box->height - 2, StringView(&kArrowDown, 1), attribute);
    for (size_t line = row + 2; line + 2 < row + box->height; ++line) {
      const char16_t c = line >= thumbStart && line < thumbEnd ? kThumb : kTrack;
      WriteStringAt(bar, line, StringView(&c, 1), attribute);
    }
  }
  const size_t room = box->width > margin ? box->width - margin : 0;
  for (size_t index = box->first; index <= box->last; ++index) {
    const StringId textId = ItemText(box, index);
    const size_t line = row + index - box->first + 1;
    const bool grey = ItemState(box, index) == ListItemState::kGrey;
    if (!QuestionMode(box) && textId == 0 && index != box->selection) {
      DrawListSeparator(box, column, line, box->scrollBar != 0 ? box->width - 4 : box->width - 2);
      continue;
    }
    String text = textId != kInvalidStringId ? HiiText(box->hii, textId) : String();
    if (MeasureCells(text) > room) text.resize(CharsFittingWidth(text, room));
    uint8_t itemAttribute = grey ? static_cast<uint8_t>((attribute & 0xF0) | kGreyForeground) : attribute;
    if (index == box->selection) {
      itemAttribute = grey ? static_cast<uint8_t>((box->background & 0xF0) | kGreyForeground) : kSelectedAttribute;
    }
    WriteStringAt(column + 2, line, String(room, u' '), itemAttribute);
    WriteStringAt(column + 2, line, text, itemAttribute);
  }
  DirtyRows.Widen(row >= 2 ? row - 2 : 0, row + box->height + 3);
  return EFI_SUCCESS;
}

Status ListBoxHandleAction(Object* object, ActionSource* source) {
  auto* box = static_cast<ListBox*>(object);
  if (!source->pending.IsKey()) return EFI_UNSUPPORTED;
  const KeyRecord& key = source->pending.key;
  switch (MapKeyToAction(key)) {
    case ActionCode::kDown: MoveDown(box); break;
    case ActionCode::kUp: MoveUp(box); break;
    case ActionCode::kPageUp:
    case ActionCode::kPageDown:
      if (QuestionMode(box) && box->items == nullptr) MoveByPage(box, MapKeyToAction(key) == ActionCode::kPageUp);
      break;
    case ActionCode::kEnter:
      // A greyed option of a question cannot be chosen.
      if (QuestionMode(box) &&
          (box->selection >= box->count || ItemState(box, box->selection) == ListItemState::kGrey)) {
        break;
      }
      Choose(box, &box->selection);
      break;
    case ActionCode::kEscape: Choose(box, nullptr); break;
    default:
      if (box->layout == PopupLayout::kBoxedTitle) ChooseByHotKey(box, key);
      break;
  }
  return EFI_SUCCESS;
}

}  // namespace foyer
