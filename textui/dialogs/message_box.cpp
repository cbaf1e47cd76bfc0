#include "textui/dialogs/message_box.h"

#include <algorithm>

#include "engine/entry/post_status.h"
#include "engine/strings/strings.h"
#include "engine/strings/text_width.h"
#include "strings/foyer/textconsole.h"
#include "textui/objects/action_source.h"
#include "textui/screen/graphics.h"

namespace foyer {
namespace {

constexpr size_t kMinimumWidth = 16;
constexpr size_t kMaximumWidth = 45;
constexpr size_t kTextMargin = 4;
constexpr size_t kFooterMargin = 8;
constexpr size_t kBodyExtraRows = 4;
constexpr size_t kButtonRows = 2;
constexpr size_t kLabelCells = 10;
constexpr size_t kEllipsisRoom = 5;
constexpr uint8_t kSelectedAttribute = 0x0F;
constexpr uint8_t kBarForeground = 0x03;
constexpr uint64_t kFullPercentage = 100;
constexpr char16_t kBar = u'\u2588';
constexpr char16_t kSeparatorLeft = u'\u251C';
constexpr char16_t kSeparatorRight = u'\u2524';
constexpr char16_t kHorizontal = u'\u2500';

// The label cut to ten cells; gives its width.
size_t CutButtonLabel(String& label) {
  if (MeasureCells(label) > kLabelCells) label.resize(CharsFittingWidth(label, kLabelCells));
  return MeasureCells(label);
}

void CutToCells(String& label, size_t cells) {
  if (MeasureCells(label) > cells) label.resize(CharsFittingWidth(label, cells));
}

// The cells that the row of buttons takes: each label, cut as it is drawn, with a cell either side in its share.
size_t ButtonRowCells(const MessageBox& box) {
  const auto room = [](StringId id) {
    String label = ConsoleOwnText(id);
    return CutButtonLabel(label) + 2;
  };
  switch (LowNibble(box.buttonType)) {
    case ButtonType::kNone:
    case ButtonType::kProgress: return 0;
    case ButtonType::kOkCancel: return 2 * std::max(room(str::kOk), room(str::kCancel));
    case ButtonType::kYesNo: return 2 * std::max(room(str::kYes), room(str::kNo));
    case ButtonType::kCustom:
    case ButtonType::kCustomNoEscape: {
      size_t widest = 0;
      for (size_t index = 0; box.customButtons != nullptr && index < box.customCount; ++index) {
        const StringId id = box.customButtons[index];
        const Result<String> text = GetHiiString(EngineHiiHandle, id);
        if (id == kInvalidStringId || !text) break;
        widest = std::max(widest, MeasureCells(InConsoleFont(EngineHiiHandle, id, *text)) + 2);
      }
      return widest * box.customCount;
    }
    default: return room(str::kOk);
  }
}

void DrawLabel(MessageBox* box, size_t column, size_t row, const String& label, bool selected) {
  WriteStringAt(column, row, label, selected ? kSelectedAttribute : box->Attribute());
}

void DrawMessageBoxButtons(MessageBox* box) {
  const ButtonType type = LowNibble(box->buttonType);
  if (type == ButtonType::kNone || box->height < 3) return;
  const size_t c = box->column;
  const size_t r = box->row;
  const size_t width = box->width;
  const size_t height = box->height;
  const size_t half = width / 2;
  WriteStringAt(c, r + height - 3, kSeparatorLeft + String(width - 2, kHorizontal) + kSeparatorRight, 0);
  const size_t row = r + height - 2;
  switch (type) {
    case ButtonType::kOkCancel:
    case ButtonType::kYesNo: {
      const bool yesNo = type == ButtonType::kYesNo;
      String labels[2] = {ConsoleOwnText(yesNo ? str::kYes : str::kOk),
                          ConsoleOwnText(yesNo ? str::kNo : str::kCancel)};
      for (size_t index = 0; index < 2; ++index) {
        size_t cells = CutButtonLabel(labels[index]);
        if (half > 2 && cells > half - 2) {
          CutToCells(labels[index], half - 2);
          cells = MeasureCells(labels[index]);
        }
        const size_t start = c + index * half + (half > cells ? (half - cells) / 2 : 0);
        DrawLabel(box, start, row, labels[index], box->selection == index);
      }
      break;
    }
    case ButtonType::kCustom:
    case ButtonType::kCustomNoEscape: {
      // No buttons at all draw no labels.
      if (box->customCount == 0 || box->customButtons == nullptr) break;
      const size_t slot = width / box->customCount;
      for (size_t index = 0; index < box->customCount; ++index) {
        const StringId id = box->customButtons[index];
        const Result<String> text = GetHiiString(EngineHiiHandle, id);
        if (id == kInvalidStringId || !text) break;
        String label = InConsoleFont(EngineHiiHandle, id, *text);
        CutToCells(label, slot > 2 ? slot - 2 : 0);
        const size_t cells = MeasureCells(label);
        DrawLabel(box, c + index * slot + (slot > cells ? (slot - cells) / 2 : 0), row, label, box->selection == index);
      }
      break;
    }
    case ButtonType::kProgress: {
      const uint64_t percentage = std::min(box->percentage, kFullPercentage);
      String digits;
      for (uint64_t value = percentage; digits.empty() || value != 0; value /= 10) {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
      }
      digits += u'%';
      WriteStringAt(c + half - digits.size() / 2, r + height - 3, digits, box->Attribute());
      // From column c + 1 up to column c + W - 2 at most.
      const size_t cells = std::min<size_t>(percentage / 2, width > 2 ? width - 2 : 0);
      WriteStringAt(c + 1, row, String(cells, kBar), (box->background & 0xF0) | kBarForeground);
      if (box->footer != nullptr) {
        const size_t length = std::char_traits<char16_t>::length(box->footer);
        WriteStringAt(c + half - std::min(half, length / 2), r + height - 1, box->footer, box->Attribute());
      }
      break;
    }
    default: {
      String label = ConsoleOwnText(str::kOk);
      const size_t cells = CutButtonLabel(label);
      DrawLabel(box, c + (width > cells ? (width - cells) / 2 : 0), row, label, true);
      break;
    }
  }
  DirtyRows.Widen(r + height - 3, r + height);
}

AnswerRecord MessageBoxAnswerRecord;
uint8_t MessageBoxAnswer = kNoAnswer;

Status OnMessageBoxAnswer(uint64_t, Object*, void* record) {
  const auto* answer = static_cast<const AnswerRecord*>(record);
  if (answer != nullptr && answer->kind == CallbackKind::kAnswer) MessageBoxAnswer = answer->answer;
  return EFI_SUCCESS;
}

void Answer(MessageBox* box) {
  auto* record = static_cast<AnswerRecord*>(box->callbackRecord);
  if (box->callback == nullptr || record == nullptr) return;
  record->answer = box->selection;
  box->callback(box->userData, box, record);
}

}  // namespace

MessageBoxMethods MessageBoxClass = {
    {
        {MessageBoxCreate, MessageBoxDestroy, MessageBoxInitialize, MessageBoxDraw, MessageBoxHandleAction,
         InheritSetCallback<PopupClass>},
        SetFocusFlag,
        InheritSetPosition<PopupClass>,
        InheritSetDimensions<PopupClass>,
        InheritSetAttributes<PopupClass>,
        UnsupportedMethod,
    },
    MessageBoxSetType,
};

uint8_t MessageClassAttribute(uint32_t messageClass) {
  switch (messageClass) {
    case 1: return 0x71;
    case 3: return 0x2F;
    case 4:
    case 5: return 0x4F;
    case 6:
    case 7: return 0x7F;
    default: return 0x1F;
  }
}

Status MessageBoxCreate(Object** object) {
  TRY(CreateObjectOf<MessageBox>(object, PopupCreate, &MessageBoxClass));
  auto* box = static_cast<MessageBox*>(*object);
  Object* body = nullptr;
  if (const Status status = MemoCreate(&body); Failed(status)) {
    FreeAndNull(*object);
    return status;
  }
  box->body = static_cast<Memo*>(body);
  return EFI_SUCCESS;
}

Status MessageBoxInitialize(Object* object, const void* record) {
  auto* box = static_cast<MessageBox*>(object);
  if (GetPostStatus() == PostStatus::POST_STATUS_SETUP) SelectTextMode();
  TRY(PopupInitialize(object, record));
  const auto* descriptor = reinterpret_cast<const MessageDescriptor*>(box->record.opcode);
  const uint8_t attribute = MessageClassAttribute(box->messageClass);
  box->foreground = attribute & 0x0F;
  box->background = attribute & 0xF0;
  box->userData = 0;
  box->frame = 1;
  if (descriptor->title != 0) {
    const Result<String> title = GetHiiString(RecordHiiHandle(box->record), descriptor->title);
    SetPopupTitle(box, title ? *title : String(u" "));
  }

  const HiiHandle strings =
      ResolveHiiHandle(reinterpret_cast<HiiHandle>(static_cast<uintptr_t>(descriptor->hiiHandle)));
  size_t width =
      std::max(MeasureStringToken(strings, descriptor->text), box->title != nullptr ? MeasureCells(box->title) : 0) +
      kTextMargin;
  if (LowNibble(box->buttonType) == ButtonType::kNone && box->footer != nullptr) {
    // Only a footer wider than the box widens it.
    const size_t footer = MeasureCells(box->footer);
    if (footer > width) width = footer + kFooterMargin;
  }
  width = std::clamp(width, kMinimumWidth, kMaximumWidth);
  box->width = static_cast<uint16_t>(width);

  const PostStatus status = GetPostStatus();
  FreeScreenSnapshot(box->snapshot);
  if (status == PostStatus::POST_STATUS_TEXT || status == PostStatus::POST_STATUS_LOGO) SaveGraphicsScreen();
  if (status == PostStatus::POST_STATUS_BOOTING) {
    ClearGraphicsScreen();
    ClearTextScreen(kDefaultTextAttribute);
  } else {
    box->snapshot = SaveScreenSnapshot();
  }

  FreeAndNull(box->bodyStatement);
  box->bodyStatement = static_cast<SubtitleStatement*>(AllocPool(sizeof(SubtitleStatement)));
  if (box->bodyStatement == nullptr) return EFI_OUT_OF_RESOURCES;
  *box->bodyStatement = MakeSubtitle(descriptor->text);
  const ControlRecord bodyRecord = MakeRecord(descriptor->hiiHandle, box->bodyStatement);
  Memo* body = box->body;
  MemoInitialize(body, &bodyRecord);
  body->width = static_cast<uint16_t>(width - 2);
  uint16_t lines = 0;
  MemoGetControlHeight(body, nullptr, &lines);
  box->height = static_cast<uint16_t>(lines + kBodyExtraRows);
  ControlSetAttributes(body, box->foreground, box->background);
  MemoSetDimensions(body, static_cast<uint16_t>(width - 2), static_cast<uint16_t>(box->height - 3));
  MemoSetAlignment(body, Alignment::kCentre);
  body->frameKind = FrameKind::kMessageBody;
  return EFI_SUCCESS;
}

Status MessageBoxSetType(Object* object, uint8_t buttonType) {
  auto* box = static_cast<MessageBox*>(object);
  box->buttonType = buttonType;
  // A box narrower than its buttons would cut their labels: it widens, and its text wraps again to the new width.
  if (const size_t needed = std::min(ButtonRowCells(*box), kMaximumWidth);
      needed > box->width && box->body != nullptr) {
    box->width = static_cast<uint16_t>(needed);
    Memo* body = box->body;
    body->width = static_cast<uint16_t>(needed - 2);
    uint16_t lines = 0;
    MemoGetControlHeight(body, nullptr, &lines);
    box->height = static_cast<uint16_t>(lines + kBodyExtraRows);
    MemoSetDimensions(body, static_cast<uint16_t>(needed - 2), static_cast<uint16_t>(box->height - 3));
  }
  if (LowNibble(buttonType) != ButtonType::kNone) box->height = static_cast<uint16_t>(box->height + kButtonRows);
  return EFI_SUCCESS;
}

Status MessageBoxDraw(Object* object) {
  auto* box = static_cast<MessageBox*>(object);
  TRY(PopupDraw(object));
  DrawMessageBoxButtons(box);
  Memo* body = box->body;
  ControlSetPosition(body, static_cast<uint16_t>(box->column + 1), static_cast<uint16_t>(box->row + 2));
  const uint8_t alignment = box->buttonType >> 4;
  MemoSetAlignment(body, alignment <= 2 ? static_cast<Alignment>(alignment) : Alignment::kCentre);
  MemoDraw(body);
  if (LowNibble(box->buttonType) == ButtonType::kNone && box->footer != nullptr) {
    String footer(box->footer);
    if (MeasureCells(footer) > static_cast<size_t>(box->width - 2)) {
      footer.resize(CharsFittingWidth(footer, box->width > kEllipsisRoom ? box->width - kEllipsisRoom : 0));
      footer += u"...";
    }
    WriteStringAligned(0, ScreenColumns, box->row + box->height - 1, Alignment::kCentre, u" " + footer + u" ", 0);
  }
  if (box->height > 0) DirtyRows.Widen(box->row, box->row + box->height - 1);
  FlushScreen();
  return EFI_SUCCESS;
}

Status MessageBoxHandleAction(Object* object, ActionSource* source) {
  auto* box = static_cast<MessageBox*>(object);
  if (!source->pending.IsKey()) return EFI_UNSUPPORTED;
  const ButtonType type = LowNibble(box->buttonType);
  switch (MapKeyToAction(source->pending.key)) {
    case ActionCode::kLeft:
    case ActionCode::kRight: {
      const bool right = MapKeyToAction(source->pending.key) == ActionCode::kRight;
      if (IsCustom(box->buttonType)) {
        const uint8_t last = box->customCount > 0 ? static_cast<uint8_t>(box->customCount - 1) : 0;
        box->selection = right ? std::min<uint8_t>(box->selection + 1, last)
                               : static_cast<uint8_t>(box->selection > 0 ? box->selection - 1 : 0);
      } else if (type != ButtonType::kOk) {
        box->selection = right ? 1 : 0;
      }
      MessageBoxDraw(object);
      return EFI_SUCCESS;
    }
    case ActionCode::kEnter:
      if (box->buttonType != 0) Answer(box);
      return EFI_SUCCESS;
    case ActionCode::kEscape:
      if (box->buttonType == static_cast<uint8_t>(ButtonType::kCustomNoEscape)) return EFI_SUCCESS;
      box->selection = 1;
      Answer(box);
      ActionSourceClearAction(source);
      return EFI_SUCCESS;
    default: return EFI_SUCCESS;
  }
}

Status MessageBoxDestroy(Object* object, bool free) {
  if (object == nullptr) return EFI_SUCCESS;
  auto* box = static_cast<MessageBox*>(object);
  PopupDestroy(object, false);
  FreeAndNull(box->bodyStatement);
  Object* body = std::exchange(box->body, nullptr);
  DestroyObject(body);
  switch (const PostStatus status = GetPostStatus(); status) {
    case PostStatus::POST_STATUS_BOOTING: ClearTextScreen(kDefaultTextAttribute); break;
    case PostStatus::POST_STATUS_HANDSHAKE:
    case PostStatus::POST_STATUS_GRAPHICAL_SETUP: RestoreScreenSnapshot(std::exchange(box->snapshot, nullptr)); break;
    default:
      // The console already shows the restored picture, or soon will; the shadow must not think the box is there.
      CopySnapshotToActive(box->snapshot);
      if (ShadowScreen != nullptr) {
        for (size_t row = box->row; row < std::min<size_t>(box->row + box->height + 1, ScreenRows); ++row) {
          std::fill_n(&ShadowScreen->attributes[CellAt(0, row)], ScreenColumns, 0);
          std::fill_n(&ShadowScreen->characters[CellAt(0, row)], ScreenColumns, 0);
        }
      }
      if (status == PostStatus::POST_STATUS_TEXT || status == PostStatus::POST_STATUS_LOGO) RestoreGraphicsScreen();
      break;
  }
  FreeScreenSnapshot(box->snapshot);
  FreeText(box->footer);
  FreeAndNull(box->customButtons);
  if (free) FreePool(object);
  return EFI_SUCCESS;
}

uint8_t RunMessageBox(MessageBox* box) {
  ActionSource* source = SharedActionSource;
  if (source == nullptr) return kNoAnswer;
  MessageBoxAnswer = kNoAnswer;
  MethodsOf(box).SetCallback(box, 0, OnMessageBoxAnswer, &MessageBoxAnswerRecord);
  while (MessageBoxAnswer == kNoAnswer) {
    if (source->pending.kind != ActionKind::kNone) ActionSourceClearAction(source);
    MethodsOf(box).Draw(box);
    if (Failed(ActionSourceGetAction(source))) continue;
    MethodsOf(box).HandleAction(box, source);
    FlushScreen();
  }
  return MessageBoxAnswer;
}

uint8_t ShowMessageBoxWait(const MessageDescriptor& descriptor, uint8_t buttonType) {
  SharedActionSourceScope scope;
  if (Failed(scope.status())) return kNoAnswer;
  Object* box = nullptr;
  if (Failed(MessageBoxCreate(&box))) return kNoAnswer;
  const ControlRecord record = MakeRecord(kOwnHiiHandle, &descriptor);
  uint8_t answer = kNoAnswer;
  if (Succeeded(MethodsOf(box).Initialize(box, &record))) {
    MethodsOf<MessageBoxMethods>(box).SetType(box, buttonType);
    answer = RunMessageBox(static_cast<MessageBox*>(box));
  }
  DestroyObject(box);
  return answer;
}

}  // namespace foyer
