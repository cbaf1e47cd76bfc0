#include "textui/dialogs/post_dialogs.h"

#include <algorithm>
#include <vector>

#include "engine/entry/post_status.h"
#include "engine/strings/strings.h"
#include "engine/strings/text_width.h"
#include "platform/services/event.h"
#include "platform/services/system.h"
#include "textui/dialogs/edit_popup.h"
#include "textui/dialogs/list_box.h"
#include "textui/objects/action_source.h"
#include "textui/objects/colors.h"
#include "textui/upcalls.h"

namespace foyer {
namespace {

constexpr uint8_t kProgressButtons = static_cast<uint8_t>(ButtonType::kProgress);
constexpr uint16_t kProgressWidth = 52;
constexpr uint16_t kProgressBodyWidth = 50;
constexpr size_t kEntryWidthMargin = 12;
constexpr size_t kEntryOffsetMargin = 6;
constexpr size_t kEntryTitleMargin = 8;
constexpr uint8_t kActiveLabelAttribute = 0x0F;
constexpr size_t kEntryDirtyRows = 24;
constexpr uint16_t kStringControlType = static_cast<uint16_t>(ControlType::String);

// One descriptor per dialog, whose strings are rewritten at each call.
MessageDescriptor MessageBoxText;
MessageDescriptor MessageBoxExText;
MessageDescriptor InfoBoxText;
MessageDescriptor ProgressText;

void StoreTexts(MessageDescriptor& descriptor, const char16_t* title, const char16_t* text) {
  descriptor.hiiHandle = kOwnHiiHandle;
  descriptor.title = title != nullptr ? StoreDialogText(descriptor.title, title) : 0;
  if (descriptor.title == kInvalidStringId) descriptor.title = 0;
  descriptor.text = StoreDialogText(descriptor.text, ViewOf(text));
}

AnswerRecord MessageBoxExRecord;
uint8_t MessageBoxExAnswer = kNoAnswer;

Status OnMessageBoxExAnswer(uint64_t, Object*, void* record) {
  const auto* answer = static_cast<const AnswerRecord*>(record);
  if (answer != nullptr && answer->kind == CallbackKind::kAnswer) MessageBoxExAnswer = answer->answer;
  return EFI_SUCCESS;
}

PostKeyListEntry KeyEntryOf(const KeyRecord& key) { return {key.scanCode, key.character, key.shiftState}; }

// The information box: open while its loop runs.
struct InfoBoxState {
  Object* box = nullptr;
  bool running = false;
};
InfoBoxState InfoBox;

void EFIAPI OnInfoBoxTimeout(EventHandle, void*) { InfoBox.running = false; }

void CloseTextInfoBox(EventHandle& event) {
  DestroyObject(InfoBox.box);
  InfoBox.running = false;
  CloseEventAndNull(event);
}

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// The text-entry box while it runs.
struct EntryBoxState {
  const TextEntryField* fields = nullptr;
  size_t count = 0;
  uint16_t fieldColumn = 0;
  // One callback record per field, in field order: a field knows its index by its record.
  const ControlCallbackRecord* records = nullptr;
};
EntryBoxState EntryBox;

size_t FieldIndex(const EditPopup* field) {
  const auto* record = static_cast<const ControlCallbackRecord*>(field->callbackRecord);
  if (EntryBox.records == nullptr || record < EntryBox.records) return EntryBox.count;
  return static_cast<size_t>(record - EntryBox.records);
}

Status DrawEntryField(Object* object) {
  auto* field = static_cast<EditPopup*>(object);
  const size_t index = FieldIndex(field);
  if (index >= EntryBox.count) return EFI_NOT_FOUND;
  const String label = RecordText(field->record, EntryBox.fields[index].label);
  const size_t labelCells = MeasureCells(label);
  const bool active = field->active != 0;
  const uint8_t attribute = field->Attribute();
  const uint8_t labelAttribute =
      active ? static_cast<uint8_t>((field->background & 0xF0) | kActiveLabelAttribute) : attribute;
  const size_t column = field->column;
  if (column >= labelCells + 2) WriteStringAt(column - labelCells - 2, field->row, label, labelAttribute);
  WriteStringAt(column, field->row, u"[", labelAttribute);
  WriteStringAt(column + field->maximumLength + 1, field->row, u"]", labelAttribute);
  WriteStringAt(column + 1, field->row, String(field->maximumLength, u' '), active ? field->foreground : attribute);
  if (field->text != nullptr) {
    String shown(field->text);
    if (field->type == EditType::kMasked) std::fill(shown.begin(), shown.end(), u'*');
    WriteStringAt(column + 1, field->row, shown, active ? kActiveLabelAttribute : attribute);
    ZeroAndFreeString(shown);
  }
  DirtyRows.Widen(0, kEntryDirtyRows);
  return EFI_SUCCESS;
}

bool RefusesCharacter(const TextEntryField& field, size_t index, const EditPopup* popup, char16_t c,
                      TextEntryValidator validator) {
  switch (field.characterClass) {
    case EntryCharacterClass::kDigits: return !IsDigit(c);
    case EntryCharacterClass::kLetters: return !IsLetter(c);
    case EntryCharacterClass::kLettersAndDigits: return !IsDigit(c) && !IsLetter(c);
    case EntryCharacterClass::kValidated:
      return validator != nullptr && validator(index, c, popup->text != nullptr ? popup->text : u"", 3) == 0;
    default: return false;
  }
}

void SetConsoleAttribute(uint8_t attribute) {
  if (SimpleTextOutputProtocol* console = System().conOut) console->SetAttribute(console, attribute);
}

// 0 confirmed, 1 cancelled.
Result<uint8_t> RunTextEntryBox(Popup* popup, EditPopup* fields, const TextEntryField* callers, size_t count,
                                TextEntryValidator validator) {
  OwnActionSource own;
  ActionSource* source = own.source();
  if (source == nullptr) return EFI_OUT_OF_RESOURCES;
  PopupDraw(popup);
  for (size_t index = 0; index < count; ++index) {
    ControlSetPosition(&fields[index], static_cast<uint16_t>(popup->column + EntryBox.fieldColumn),
                       static_cast<uint16_t>(popup->row + index + 1));
    fields[index].height = 1;
  }
  uint8_t result = kNoAnswer;
  size_t focused = 0;
  while (result == kNoAnswer) {
    ActionSourceClearAction(source);
    PopupDraw(popup);
    for (size_t index = 0; index < count; ++index) MethodsOf(&fields[index]).Draw(&fields[index]);
    DirtyRows.Widen(popup->row >= 2 ? popup->row - 2 : 0, popup->row + popup->height);
    FlushScreen();
    if (Failed(ActionSourceGetAction(source))) continue;
    const ActionRecord& action = source->pending;
    ActionCode code = ActionCode::kNone;
    if (action.IsPointer() && action.pointer.event == kPointerEventClick) {
      const size_t left = popup->column + EntryBox.fieldColumn;
      const size_t right = left + fields[0].maximumLength + 1;
      const size_t row = action.pointer.row;
      if (action.pointer.column >= left && action.pointer.column <= right && row > popup->row &&
          row <= popup->row + count) {
        focused = row - popup->row - 1;
      }
    } else if (action.IsKey()) {
      code = MapKeyToAction(action.key);
      switch (code) {
        case ActionCode::kUp: focused = focused > 0 ? focused - 1 : 0; break;
        case ActionCode::kDown:
        case ActionCode::kTab: focused = std::min(focused + 1, count - 1); break;
        case ActionCode::kHome: focused = 0; break;
        case ActionCode::kEnd: focused = count - 1; break;
        case ActionCode::kEscape: result = kMessageAnswerCancel; break;
        default: break;
      }
    }
    for (size_t index = 0; index < count; ++index) fields[index].active = index == focused ? 1 : 0;
    EditPopup& field = fields[focused];
    const bool editingKey = code == ActionCode::kTab || code == ActionCode::kBackspace || code == ActionCode::kEscape;
    const bool refused = action.IsKey() && !editingKey && action.key.character != 0 &&
                         RefusesCharacter(callers[focused], focused, &field, action.key.character, validator);
    if (!refused) {
      EditPopupHandleAction(&field, source);
      field.active = 1;
      SetConsoleAttribute(field.Attribute());
      if (SimpleTextOutputProtocol* console = System().conOut) {
        const size_t length = field.text != nullptr ? std::char_traits<char16_t>::length(field.text) : 0;
        console->SetCursorPosition(console, field.column + length + 1, field.row);
      }
    }
    if (code == ActionCode::kEnter) {
      if (focused + 1 < count) {
        ++focused;
      } else {
        result = kMessageAnswerOk;
      }
    }
  }
  return result;
}

// The POST menu while it runs: the caller's table, the display order of its items, and the item chosen.
struct PostMenuState {
  PostMenuItem* table = nullptr;
  uint16_t count = 0;
  std::vector<uint16_t> order;  // display position -> caller's index
  ListBox* box = nullptr;
  int chosen = -1;
};
PostMenuState Menu;

// The items in display order: ordinary ones first, then the hidden and abort items.
std::vector<PostMenuItem> OrderMenuItems(PostMenuItem* table, uint16_t count, uint16_t& special) {
  Menu.order.clear();
  std::vector<PostMenuItem> ordered;
  for (uint16_t index = 0; index < count; ++index) {
    if (table[index].text == PostMenuItem::kHiddenText) table[index].state = PostMenuItemState::kHidden;
  }
  for (const bool specials : {false, true}) {
    for (uint16_t index = 0; index < count; ++index) {
      if (table[index].IsSpecial() != specials) continue;
      ordered.push_back(table[index]);
      Menu.order.push_back(index);
    }
  }
  special = static_cast<uint16_t>(
      std::count_if(ordered.begin(), ordered.end(), [](const PostMenuItem& item) { return item.IsSpecial(); }));
  return ordered;
}

bool HasAbortItem(const ListBox* box) {
  for (size_t index = 0; index < box->count; ++index) {
    if (box->items[index].state == PostMenuItemState::kAbort) return true;
  }
  return false;
}

bool MatchesAbortKey(const ListBox* box, const KeyRecord& key) {
  for (size_t index = 0; index < box->count; ++index) {
    const PostMenuItem& item = box->items[index];
    if (item.state == PostMenuItemState::kAbort && item.HasHotKey() && item.hotKeyScanCode == key.scanCode &&
        item.hotKeyCharacter == key.character && MatchKeyShiftState(key.shiftState, item.hotKeyShiftState)) {
      return true;
    }
  }
  return false;
}

bool SameItem(const PostMenuItem& a, const PostMenuItem& b) {
  return a.text == b.text && a.state == b.state && a.callback == b.callback && a.hotKeyScanCode == b.hotKeyScanCode &&
         a.hotKeyCharacter == b.hotKeyCharacter && a.hotKeyShiftState == b.hotKeyShiftState;
}

// Builds the list again from the current table, in display order; the box keeps its record and never narrows.
void LoadPostMenuItems(ListBox* box) {
  uint16_t special = 0;
  const std::vector<PostMenuItem> ordered = OrderMenuItems(Menu.table, Menu.count, special);
  FreeAndNull(box->items);
  const ListDescriptor list{0, static_cast<uint16_t>(ordered.size()), ordered.data(), 0, nullptr, special};
  const uint16_t width = box->width;
  ListBoxInitializeFromList(box, list);
  box->width = std::max(box->width, width);
}

// A callback may have changed the caller's table; the list follows it.
void RefreshPostMenuItems(ListBox* box) {
  bool same = Menu.order.size() == box->count;
  for (size_t index = 0; same && index < box->count; ++index) {
    same = Menu.order[index] < Menu.count && SameItem(box->items[index], Menu.table[Menu.order[index]]);
  }
  if (same) return;
  const uint16_t selection = box->selection;
  LoadPostMenuItems(box);
  CopySnapshotToActive(box->snapshot);
  box->selection = std::min<uint16_t>(selection, box->count > 0 ? box->count - 1 : 0);
  if (box->count == 0) return;
  const PostMenuItem& now = box->items[box->selection];
  if (now.state == PostMenuItemState::kGrey) {
    ActionSource* source = nullptr;
    if (Succeeded(ActionSourceCreate(&source))) {
      source->pending.kind = ActionKind::kKey;
      source->pending.key = {SCAN_DOWN, 0, EFI_SHIFT_STATE_VALID, 0, {}, 0, {}};
      ListBoxHandleAction(box, source);
      ActionSourceDestroy(source, true);
    }
  } else if (now.IsSpecial() && now.callback == nullptr) {
    box->done = 1;
  }
}

Status OnPostMenuItemChosen(uint64_t, Object* object, void* record) {
  auto* box = static_cast<ListBox*>(object);
  auto* index = static_cast<uint16_t*>(record);
  if (index == nullptr || *index >= box->count || box->items[*index].state == PostMenuItemState::kGrey) {
    return EFI_SUCCESS;
  }
  const PostMenuItem item = box->items[*index];
  const uint16_t callerIndex = *index < Menu.order.size() ? Menu.order[*index] : *index;
  if (item.callback != nullptr) {
    PostMenuItem* kept = Menu.table;
    uint16_t shown = callerIndex;
    item.callback(item.userData, box, &shown);
    if (kept != nullptr) Menu.table = kept;
    RefreshPostMenuItems(box);
    return EFI_SUCCESS;
  }
  RefreshPostMenuItems(box);
  Menu.chosen = callerIndex;
  box->done = 1;
  return EFI_SUCCESS;
}

}  // namespace

StringId StoreDialogText(StringId id, StringView text) {
  if (!LanguageList.empty()) return SetStringAllLanguages(EngineHiiHandle, id, text);
  // Before the language list exists, every language of the package.
  const std::string supported = GetSupportedLanguages(EngineHiiHandle);
  for (std::string_view list = supported; !list.empty();) {
    const std::string_view language = NextLanguageCode(list);
    if (language.empty()) break;
    const StringId written = SetStringForLanguage(EngineHiiHandle, id, language, text);
    if (written != kInvalidStringId) id = written;
  }
  return id;
}

bool KeyInList(const KeyRecord& key, const PostKeyListEntry* keys, size_t count) {
  for (size_t index = 0; keys != nullptr && index < count; ++index) {
    if (keys[index].scanCode == key.scanCode && keys[index].character == key.character &&
        MatchKeyShiftState(key.shiftState, keys[index].shiftState)) {
      return true;
    }
  }
  return false;
}

Status TextMessageBox(const char16_t* title, const char16_t* text, uint8_t buttonType, uint8_t* answer) {
  StoreTexts(MessageBoxText, title, text);
  SharedActionSourceScope scope;
  TRY(scope.status());
  const uint8_t chosen = ShowMessageBoxWait(MessageBoxText, buttonType);
  if (chosen == kNoAnswer) return EFI_OUT_OF_RESOURCES;
  if (answer != nullptr) *answer = chosen;
  return EFI_SUCCESS;
}

Status TextMessageBoxEx(const char16_t* title, const char16_t* text, const char16_t* legend, uint32_t boxType,
                        uint8_t buttonType, const StringId* buttons, size_t buttonCount, const PostKeyListEntry* keys,
                        size_t keyCount, uint8_t* answer, PostKeyListEntry* key) {
  if (System().conIn == nullptr) return EFI_NOT_READY;
  if (title == nullptr || text == nullptr) return EFI_INVALID_PARAMETER;
  const bool custom = IsCustom(buttonType);
  if ((custom && buttons == nullptr) || (buttonCount != 0 && buttons == nullptr) ||
      (keyCount != 0 && keys == nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  if (custom && buttonCount > kMaxCustomButtons) return EFI_UNSUPPORTED;

  StoreTexts(MessageBoxExText, title, text);
  SharedActionSourceScope scope;
  TRY(scope.status());
  ActionSource* source = scope.source();
  Object* object = nullptr;
  if (Failed(MessageBoxCreate(&object))) return EFI_OUT_OF_RESOURCES;
  auto* box = static_cast<MessageBox*>(object);
  box->messageClass = boxType & ~kMessageBoxClearScreenFirst;
  if (legend != nullptr) box->footer = DuplicateText(legend);
  if (buttonCount != 0) {
    box->customButtons = static_cast<StringId*>(AllocPool(buttonCount * sizeof(StringId)));
    if (box->customButtons == nullptr) {
      DestroyObject(object);
      return EFI_OUT_OF_RESOURCES;
    }
    std::copy_n(buttons, buttonCount, box->customButtons);
  }
  box->customCount = static_cast<uint16_t>(buttonCount);
  const ControlRecord record = MakeRecord(kOwnHiiHandle, &MessageBoxExText);
  const Status status = MethodsOf(box).Initialize(box, &record);
  if (Succeeded(status)) {
    MessageBoxSetType(box, buttonType);
    MessageBoxExAnswer = kNoAnswer;
    MethodsOf(box).SetCallback(box, 0, OnMessageBoxExAnswer, &MessageBoxExRecord);
    if ((boxType & kMessageBoxClearScreenFirst) != 0) ClearTextScreen(kDefaultTextAttribute);
    for (;;) {
      if (MessageBoxExAnswer != kNoAnswer) {
        if (answer != nullptr) *answer = MessageBoxExAnswer;
        break;
      }
      if (source->pending.kind != ActionKind::kNone) ActionSourceClearAction(source);
      MessageBoxDraw(box);
      if (Failed(ActionSourceGetAction(source))) continue;
      const ActionRecord action = source->pending;
      MessageBoxHandleAction(box, source);
      FlushScreen();
      if (!action.IsKey()) continue;
      if (keyCount != 0 && KeyInList(action.key, keys, keyCount)) {
        if (key != nullptr) *key = KeyEntryOf(action.key);
        break;
      }
      if (keyCount == 0 && LowNibble(buttonType) == ButtonType::kNone) break;
    }
  }
  DestroyObject(object);
  return status;
}

Status TextProgressBox(ProgressOperation operation, const char16_t* title, const char16_t* text,
                       const char16_t* message, uint8_t percentage, void** handle, PostKeyListEntry* key) {
  switch (operation) {
    case ProgressOperation::kOpen: {
      if (handle == nullptr) return EFI_INVALID_PARAMETER;
      Object* object = nullptr;
      if (Failed(MessageBoxCreate(&object))) return EFI_UNSUPPORTED;
      auto* box = static_cast<MessageBox*>(object);
      StoreTexts(ProgressText, title, text);
      box->messageClass = 0;
      const ControlRecord record = MakeRecord(kOwnHiiHandle, &ProgressText);
      if (const Status status = MessageBoxInitialize(box, &record); Failed(status)) {
        DestroyObject(object);
        return status;
      }
      *handle = box;
      // The caller's message stays the caller's.
      if (message != nullptr) box->footer = DuplicateText(message);
      box->percentage = 0;
      box->width = kProgressWidth;
      box->body->width = kProgressBodyWidth;
      uint16_t lines = 0;
      MemoGetControlHeight(box->body, nullptr, &lines);
      box->height = static_cast<uint16_t>(lines + 4);
      MemoSetDimensions(box->body, kProgressBodyWidth, static_cast<uint16_t>(box->height - 3));
      MessageBoxSetType(box, kProgressButtons);
      MessageBoxDraw(box);
      FlushScreen();
      return EFI_SUCCESS;
    }
    case ProgressOperation::kUpdate: {
      if (handle == nullptr || *handle == nullptr) return EFI_UNSUPPORTED;
      auto* box = static_cast<MessageBox*>(*handle);
      box->percentage = percentage;
      if (text != nullptr && box->bodyStatement != nullptr) {
        ProgressText.text = StoreDialogText(ProgressText.text, text);
        *box->bodyStatement = MakeSubtitle(ProgressText.text);
      }
      MessageBoxDraw(box);
      FlushScreen();
      OwnActionSource own;
      if (own.source() != nullptr && Succeeded(ActionSourceGetAction(own.source())) && own.source()->pending.IsKey() &&
          key != nullptr) {
        *key = KeyEntryOf(own.source()->pending.key);
      }
      return EFI_SUCCESS;
    }
    case ProgressOperation::kClose: {
      if (handle == nullptr || *handle == nullptr) return EFI_UNSUPPORTED;
      Object* box = static_cast<Object*>(std::exchange(*handle, nullptr));
      DestroyObject(box);
      return EFI_SUCCESS;
    }
    default: return EFI_SUCCESS;
  }
}

Status TextInfoBox(const char16_t* title, const char16_t* text, size_t timeoutSeconds, EventHandle* event) {
  SharedActionSourceScope scope;
  TRY(scope.status());
  ActionSource* source = scope.source();
  StoreTexts(InfoBoxText, title, text);
  if (Failed(MessageBoxCreate(&InfoBox.box))) return EFI_OUT_OF_RESOURCES;
  const ControlRecord record = MakeRecord(kOwnHiiHandle, &InfoBoxText);
  if (const Status status = MessageBoxInitialize(InfoBox.box, &record); Failed(status)) {
    DestroyObject(InfoBox.box);
    return status;
  }
  MessageBoxSetType(InfoBox.box, static_cast<uint8_t>(ButtonType::kNone));
  MessageBoxDraw(InfoBox.box);

  EventHandle timeout = nullptr;
  if (timeoutSeconds > 0) {
    Result<Event> timer = Event::Create(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnInfoBoxTimeout);
    if (!timer) {
      DestroyObject(InfoBox.box);
      return timer.status();
    }
    // A timer that cannot be set leaves the box to a key.
    if (Succeeded(timer->SetTimer(TimerType::Relative, Seconds(timeoutSeconds)))) timeout = timer->Release();
  }
  if (event != nullptr) *event = timeout;
  InfoBox.running = true;
  while (InfoBox.running) {
    ActionSourceClearAction(source);
    if (Failed(ActionSourceGetAction(source))) continue;
    if (InfoBox.box != nullptr && Succeeded(MessageBoxHandleAction(InfoBox.box, source))) break;
  }
  CloseTextInfoBox(timeout);
  if (event != nullptr) *event = nullptr;
  return EFI_SUCCESS;
}

Status TextEntryBox(HiiHandle hii, StringId title, TextEntryField* fields, size_t count, TextEntryValidator validator) {
  if (fields == nullptr || count == 0) return EFI_INVALID_PARAMETER;
  if (hii == nullptr) return EFI_UNSUPPORTED;
  for (size_t index = 0; index < count; ++index) {
    if (fields[index].buffer == nullptr || fields[index].maximumLength == 0) return EFI_INVALID_PARAMETER;
  }
  Object* popupObject = nullptr;
  TRY(PopupCreate(&popupObject));
  auto* popup = static_cast<Popup*>(popupObject);
  const ApplicationTpl level;

  const uint64_t handle = reinterpret_cast<uintptr_t>(hii);
  auto* editors = static_cast<EditPopup*>(AllocZeroPool(count * sizeof(EditPopup)));
  auto* statements = static_cast<StringStatement*>(AllocZeroPool(count * sizeof(StringStatement)));
  auto* records = static_cast<ControlCallbackRecord*>(AllocZeroPool(count * sizeof(ControlCallbackRecord)));
  const SubtitleStatement titleStatement = MakeSubtitle(title);
  size_t created = 0;
  Status status =
      editors != nullptr && statements != nullptr && records != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
  String titleText;
  if (Succeeded(status)) {
    const ControlRecord record = MakeRecord(handle, &titleStatement, kStringControlType);
    PopupInitialize(popup, &record);
    popup->foreground = GetControlColor(14);
    popup->background = GetControlColor(15);
    popup->frame = 1;
    const Result<String> text = GetHiiString(hii, title);
    if (text) {
      titleText = *text;
      SetPopupTitle(popup, titleText);
    } else {
      status = EFI_UNSUPPORTED;
    }
    popup->layout = PopupLayout::kBoxedTitle;
  }
  size_t widestLabel = 0;
  size_t largestMaximum = 0;
  for (size_t index = 0; Succeeded(status) && index < count; ++index) {
    Object* editor = &editors[index];
    if (Failed(status = EditPopupCreate(&editor))) break;
    ++created;
    statements[index] = MakeStringQuestion(fields[index].label, fields[index].maximumLength);
    const ControlRecord record = MakeRecord(handle, &statements[index], kStringControlType);
    EditPopupSetText(editor, fields[index].buffer);
    EditPopupSetType(editor, fields[index].masked != 0 ? EditType::kMasked : EditType::kPlain);
    if (Failed(status = EditPopupInitialize(editor, &record))) break;
    editors[index].frame = 0;
    editors[index].layout = PopupLayout::kPlain;
    MethodsOf(editor).SetCallback(editor, 0, NoOpMethod, &records[index]);
    widestLabel = std::max(widestLabel, MeasureCells(HiiText(hii, fields[index].label)));
    largestMaximum = std::max<size_t>(largestMaximum, fields[index].maximumLength);
  }

  uint8_t result = kNoAnswer;
  if (Succeeded(status)) {
    size_t width = largestMaximum + widestLabel + kEntryWidthMargin;
    size_t offset = widestLabel + kEntryOffsetMargin;
    if (MeasureCells(titleText) > width) {
      width = MeasureCells(titleText) + kEntryTitleMargin;
      offset = widestLabel + (width - largestMaximum - widestLabel - 2) / 2;
    }
    popup->width = static_cast<uint16_t>(width);
    popup->height = static_cast<uint16_t>(count + 2);
    if (width > ScreenColumns - 2 || count + 2 > ScreenRows - 2) status = EFI_UNSUPPORTED;
    EntryBox = {fields, count, static_cast<uint16_t>(offset), records};
  }
  if (Succeeded(status)) {
    const DrawMethod draw = EditPopupClass.Draw;
    EditPopupClass.Draw = DrawEntryField;
    SetConsoleAttribute(popup->Attribute());
    const Result<uint8_t> ran = RunTextEntryBox(popup, editors, fields, count, validator);
    EditPopupClass.Draw = draw;
    if (ran) {
      result = *ran;
    } else {
      status = ran.status();
    }
  }
  if (Succeeded(status) && result == kMessageAnswerOk) {
    for (size_t index = 0; index < count; ++index) {
      CopyTerminated({fields[index].buffer, fields[index].maximumLength + 1u}, ViewOf(editors[index].text));
    }
  }
  // The first field's snapshot is the screen from before the box; the others' go unused.
  for (size_t index = created; index-- > 0;) {
    if (index > 0) FreeScreenSnapshot(editors[index].snapshot);
    EditPopupDestroy(&editors[index], false);
  }
  EntryBox = {};
  FreeAndNull(editors);
  FreeAndNull(statements);
  FreeAndNull(records);
  PopupDestroy(popup, true);
  if (Succeeded(status) && result == kMessageAnswerCancel) return EFI_ABORTED;
  return status;
}

Status TextPostMenu(HiiHandle hii, StringId title, StringId legend, PostMenuItem* items, uint16_t count,
                    uint16_t* selection) {
  if (selection == nullptr || items == nullptr || *selection >= count) return EFI_INVALID_PARAMETER;
  const ControlRecord record = MakeRecord(hii != nullptr ? reinterpret_cast<uintptr_t>(hii) : kOwnHiiHandle, nullptr);
  OwnActionSource own;
  TRY(own.status());
  ActionSource* source = own.source();

  Menu = {items, count, {}, nullptr, -1};
  uint16_t special = 0;
  const std::vector<PostMenuItem> ordered = OrderMenuItems(items, count, special);
  const ListDescriptor list{title, count, ordered.data(), legend, &record, special};
  Object* object = nullptr;
  TRY(ListBoxCreate(&object));
  auto* box = static_cast<ListBox*>(object);
  Menu.box = box;
  if (const Status status = ListBoxInitializeFromList(box, list); Failed(status)) {
    DestroyObject(object);
    return status;
  }

  // The caller's item, unless it cannot be chosen: then the first that can.
  const auto position = std::find(Menu.order.begin(), Menu.order.end(), *selection);
  size_t shown = static_cast<size_t>(position - Menu.order.begin());
  // A menu of hidden and abort items only has nothing to show.
  if (box->Shown() == 0) {
    DestroyObject(object);
    return EFI_UNSUPPORTED;
  }
  if (shown >= box->Shown() || box->items[shown].state == PostMenuItemState::kGrey) {
    const size_t asked = shown < box->Shown() ? shown : 0;
    shown = asked;
    for (size_t index = 0; index < box->Shown(); ++index) {
      if (box->items[index].state == PostMenuItemState::kOrdinary ||
          static_cast<uint8_t>(box->items[index].state) > 3) {
        shown = index;
        break;
      }
    }
  }
  box->selection = static_cast<uint16_t>(shown);
  const uint8_t colours = box->Attribute();
  box->foreground = colours & 0x0F;
  box->background = colours & 0xF0;
  box->done = 0;
  MethodsOf(box).SetCallback(box, 0, OnPostMenuItemChosen, nullptr);
  ListBoxDraw(box);
  FlushScreen();

  Status status = EFI_SUCCESS;
  const bool abortItem = HasAbortItem(box);
  while (box->done == 0) {
    ActionSourceClearAction(source);
    ListBoxDraw(box);
    FlushScreen();
    if (Failed(ActionSourceGetAction(source))) continue;
    const ActionRecord action = source->pending;
    ActionCode code = ActionCode::kNone;
    if (Succeeded(ListBoxHandleAction(box, source))) {
      if (action.IsKey()) code = MapKeyToAction(action.key);
    } else if (action.IsPointer() && GetPostStatus() == PostStatus::POST_STATUS_GRAPHICAL_SETUP) {
      const ActionCode pointed = MapPointerToAction(action.pointer);
      const bool inside = action.pointer.row + 2 >= box->row && action.pointer.row < box->row + box->height &&
                          action.pointer.column >= box->column && action.pointer.column <= box->column + box->width;
      if (!inside && (pointed == ActionCode::kEscape || pointed == ActionCode::kClick)) code = ActionCode::kEscape;
    }
    if (box->selection < Menu.order.size()) *selection = Menu.order[box->selection];
    if (action.IsKey() && MatchesAbortKey(box, action.key)) {
      status = EFI_ABORTED;
      break;
    }
    if (code == ActionCode::kEnter) {
      if (title != 0 && box->title != nullptr) SetPopupTitle(box, HiiText(box->hii, title));
      Menu.table = items;
      RefreshPostMenuItems(box);
    }
    if (code == ActionCode::kEscape && !abortItem) {
      status = EFI_ABORTED;
      break;
    }
  }
  if (Succeeded(status) && Menu.chosen >= 0) *selection = static_cast<uint16_t>(Menu.chosen);
  DestroyObject(object);
  Menu = {};
  DirtyRows.All();
  FlushScreen();
  return status;
}

}  // namespace foyer
