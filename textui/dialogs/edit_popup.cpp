#include "textui/dialogs/edit_popup.h"

#include <algorithm>

#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "engine/strings/text_width.h"
#include "textui/objects/action_source.h"
#include "textui/objects/colors.h"
#include "textui/objects/statement.h"

namespace foyer {
namespace {

constexpr size_t kScreenMargin = 10;
constexpr size_t kWrapMargin = 12;
constexpr size_t kBodyMargin = 6;
constexpr size_t kTitleMargin = 4;
constexpr char16_t kMaskCharacter = u'*';
constexpr char16_t kFirstPrintable = 0x20;
constexpr char16_t kLastPrintable = 0x7E;

size_t TextLength(const char16_t* text) { return text != nullptr ? std::char_traits<char16_t>::length(text) : 0; }

char16_t* AllocText(size_t characters) {
  return static_cast<char16_t*>(AllocZeroPool((characters + 1) * sizeof(char16_t)));
}

void WipeText(char16_t*& text, size_t characters) {
  if (text != nullptr) Wipe(MutableBytesAt(text, (characters + 1) * sizeof(char16_t)));
  FreeAndNull(text);
}

// The first change keeps the text as it was, for Esc.
void NoteFirstChange(EditPopup* popup) {
  if (popup->active != 0) return;
  std::copy_n(popup->text, popup->maximumLength + 1, popup->backup);
  popup->active = 1;
}

void FillCallbackRecord(EditPopup* popup) {
  auto* record = static_cast<ControlCallbackRecord*>(popup->callbackRecord);
  if (popup->callback == nullptr || record == nullptr) return;
  record->kind = CallbackKind::kValue;
  record->size = sizeof(ControlCallbackRecord);
  record->variable = popup->record.variable;
  record->offset = StatementStorageOffset(popup->record);
  record->width = StatementStorageWidth(popup->record);
  record->value = popup->text;
}

bool IsLockKey(const KeyRecord& key) {
  return key.rawKeyCode == kRawKeyCapsLock || key.rawKeyCode == kRawKeyNumLock || key.rawKeyCode == kRawKeyScrollLock;
}

// A key's character for the text; false when the key was refused.
bool TakeCharacter(EditPopup* popup, const KeyRecord& key) {
  const char16_t c = key.character;
  if (c == 0 || c == CHAR_BACKSPACE || c == CHAR_TAB || c == CHAR_CARRIAGE_RETURN) {
    return IsLockKey(key) || (key.scanCode == SCAN_NULL && c == 0);
  }
  const bool printable = c >= kFirstPrintable && c <= kLastPrintable;
  if (!printable && popup->type == EditType::kMasked) return false;
  const size_t length = TextLength(popup->text);
  if (length >= popup->maximumLength) return false;
  NoteFirstChange(popup);
  popup->text[length] = c;
  popup->text[length + 1] = 0;
  MethodsOf(popup).Draw(popup);
  return true;
}

uint8_t EditPopupResult = kNoAnswer;
ControlCallbackRecord EditPopupRecord;

Status EditPopupDoneCallback(uint64_t, Object*, void* record) {
  EditPopupResult = record != nullptr ? 0 : 1;
  return EFI_SUCCESS;
}

}  // namespace

EditPopupMethods EditPopupClass = {
    {
        {EditPopupCreate, EditPopupDestroy, EditPopupInitialize, EditPopupDraw, EditPopupHandleAction,
         InheritSetCallback<PopupClass>},
        SetFocusFlag,
        InheritSetPosition<PopupClass>,
        EditPopupSetDimensions,
        InheritSetAttributes<PopupClass>,
        UnsupportedMethod,
    },
    EditPopupSetType,
    EditPopupSetText,
};

Status EditPopupCreate(Object** popup) { return CreateObjectOf<EditPopup>(popup, PopupCreate, &EditPopupClass); }

Status EditPopupDestroy(Object* object, bool free) {
  if (object == nullptr) return EFI_SUCCESS;
  auto* popup = static_cast<EditPopup*>(object);
  PopupDestroy(object, false);
  RestoreScreenSnapshot(std::exchange(popup->snapshot, nullptr));
  // What was typed may be a secret, whichever way it is shown.
  WipeText(popup->text, std::max<size_t>(popup->maximumLength, TextLength(popup->text)));
  WipeText(popup->backup, popup->maximumLength);
  FreeText(popup->blankLine);
  if (free) FreePool(object);
  return EFI_SUCCESS;
}

Status EditPopupSetText(Object* object, const char16_t* text) {
  auto* popup = static_cast<EditPopup*>(object);
  const size_t length = TextLength(text);
  if (popup->backup == nullptr) {
    // Before initialisation: kept as given, and sized by Initialize.
    WipeText(popup->text, TextLength(popup->text));
    popup->text = AllocText(length);
    if (popup->text == nullptr) return EFI_OUT_OF_RESOURCES;
    std::copy_n(text != nullptr ? text : u"", length, popup->text);
    return EFI_SUCCESS;
  }
  if (popup->text == nullptr) return EFI_NOT_FOUND;
  if (length > popup->maximumLength) return EFI_INVALID_PARAMETER;
  std::fill_n(popup->text, popup->maximumLength + 1, 0);
  std::copy_n(text != nullptr ? text : u"", length, popup->text);
  return EFI_SUCCESS;
}

Status EditPopupSetType(Object* object, EditType type) {
  auto* popup = static_cast<EditPopup*>(object);
  popup->type = type;
  if (type == EditType::kMasked) popup->mask = kMaskCharacter;
  return EFI_SUCCESS;
}

Status EditPopupInitialize(Object* object, const void* record) {
  auto* popup = static_cast<EditPopup*>(object);
  TRY(PopupInitialize(object, record));
  popup->foreground = GetControlColor(14);
  popup->background = GetControlColor(15);
  popup->userData = 0;
  popup->frame = 1;
  const StringId prompt = StatementPromptId(popup->record);
  if (prompt != kInvalidStringId) SetPopupTitle(popup, RecordText(popup->record, prompt));

  const size_t maximum = StatementMaximum(popup->record);
  size_t width = std::max(popup->title != nullptr ? MeasureCells(popup->title) : 0, maximum) + kBodyMargin;
  size_t height = popup->height;
  if (width > ScreenColumns - kScreenMargin) {
    if (maximum >= ScreenColumns - kWrapMargin) {
      height += width / (ScreenColumns - kWrapMargin) - 1;
      if (width % (ScreenColumns - kScreenMargin) != 0) ++height;
    }
    width = ScreenColumns - kScreenMargin;
  }

  char16_t* earlier = popup->text;
  popup->maximumLength = static_cast<uint16_t>(maximum);
  popup->text = AllocText(maximum);
  if (popup->text != nullptr && TextLength(earlier) <= maximum) std::copy_n(earlier, TextLength(earlier), popup->text);
  WipeText(earlier, TextLength(earlier));
  FreeScreenSnapshot(popup->snapshot);
  popup->snapshot = SaveScreenSnapshot();
  WipeText(popup->backup, maximum);
  popup->backup = AllocText(maximum);

  if (popup->title != nullptr) height += WrapText(popup->title, width - kTitleMargin).lineCount;
  return EditPopupSetDimensions(object, static_cast<uint16_t>(width), static_cast<uint16_t>(height + 2));
}

Status EditPopupSetDimensions(Object* object, uint16_t width, uint16_t height) {
  auto* popup = static_cast<EditPopup*>(object);
  PopupClass.SetDimensions(object, width, height);
  FreeText(popup->blankLine);
  popup->blankLine = DuplicateText(String(width > 2 ? width - 2 : 0, u' '));
  return popup->blankLine != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

Status EditPopupDraw(Object* object) {
  auto* popup = static_cast<EditPopup*>(object);
  if (popup->text == nullptr) return EFI_NOT_FOUND;
  String shown(popup->text);
  TRY(PopupDraw(object));
  const size_t width = popup->width;
  const size_t height = popup->height;
  const size_t maximum = popup->maximumLength;
  const size_t inner = width > 2 ? width - 2 : 1;
  const size_t cleared = height >= maximum / std::max<size_t>(width, 1) + 2 ? height - maximum / width - 2 : 0;
  for (size_t row = cleared; row + 3 <= height; ++row) {
    WriteStringAt(popup->column + 1, popup->row + row, popup->blankLine, popup->Attribute());
  }
  if (popup->type == EditType::kMasked) std::fill(shown.begin(), shown.end(), popup->mask);
  const size_t first = height >= maximum / inner + 2 ? height - maximum / inner - 2 : 0;
  for (size_t row = first, at = 0; row < height && at < shown.size(); ++row, at += inner) {
    WriteStringAt(popup->column + 1, popup->row + row, StringView(shown).substr(at, inner), popup->Attribute());
  }
  ZeroAndFreeString(shown);
  if (height > 0) DirtyRows.Widen(popup->row, popup->row + height - 1);
  return EFI_SUCCESS;
}

Status EditPopupHandleAction(Object* object, ActionSource* source) {
  auto* popup = static_cast<EditPopup*>(object);
  const ActionRecord& action = source->pending;
  ActionCode code = ActionCode::kNone;
  if (action.IsPointer()) {
    code = MapPointerToAction(action.pointer);
    const bool inside = action.pointer.column >= popup->column &&
                        action.pointer.column <= popup->column + popup->width && action.pointer.row >= popup->row &&
                        action.pointer.row <= popup->row + popup->height;
    if ((code == ActionCode::kClick || code == ActionCode::kEnter) && !inside) code = ActionCode::kEscape;
  } else if (action.IsKey()) {
    code = MapKeyToAction(action.key);
  } else {
    return EFI_UNSUPPORTED;
  }
  switch (code) {
    case ActionCode::kLeft:
    case ActionCode::kRight:
    case ActionCode::kUp:
    case ActionCode::kDown:
    case ActionCode::kTab: MethodsOf(object).Draw(object); return EFI_SUCCESS;
    case ActionCode::kEnter:
      FillCallbackRecord(popup);
      if (popup->callback != nullptr && popup->callbackRecord != nullptr) {
        popup->callback(popup->userData, popup, popup->callbackRecord);
      }
      popup->active = 0;
      MethodsOf(object).Draw(object);
      return EFI_SUCCESS;
    case ActionCode::kEscape:
      if (popup->active != 0 && popup->backup != nullptr && popup->text != nullptr) {
        std::copy_n(popup->backup, popup->maximumLength + 1, popup->text);
      }
      FillCallbackRecord(popup);
      if (popup->callback != nullptr) popup->callback(popup->userData, popup, nullptr);
      popup->active = 0;
      MethodsOf(object).Draw(object);
      return EFI_SUCCESS;
    case ActionCode::kBackspace: {
      const size_t length = TextLength(popup->text);
      if (length == 0) return EFI_SUCCESS;
      NoteFirstChange(popup);
      popup->text[length - 1] = 0;
      MethodsOf(object).Draw(object);
      return EFI_SUCCESS;
    }
    default: break;
  }
  if (action.IsPointer() || popup->text == nullptr || popup->backup == nullptr) return EFI_SUCCESS;
  if (!TakeCharacter(popup, action.key)) RunHook(HOOK_INPUT_REJECTED);
  return EFI_SUCCESS;
}

uint8_t RunEditPopupModal(EditPopup* popup) {
  SharedActionSourceScope scope;
  ActionSource* source = scope.source();
  if (source == nullptr) return 1;
  EditPopupResult = kNoAnswer;
  void* record = popup->callbackRecord != nullptr ? popup->callbackRecord : &EditPopupRecord;
  MethodsOf(popup).SetCallback(popup, 0, EditPopupDoneCallback, record);
  MethodsOf(popup).SetDimensions(popup, popup->width, popup->height);
  while (EditPopupResult == kNoAnswer) {
    ActionSourceClearAction(source);
    MethodsOf(popup).Draw(popup);
    FlushScreen();
    if (Failed(ActionSourceGetAction(source))) continue;
    MethodsOf(popup).HandleAction(popup, source);
  }
  return EditPopupResult;
}

}  // namespace foyer
