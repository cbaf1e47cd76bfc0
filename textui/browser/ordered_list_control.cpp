#include "textui/browser/ordered_list_control.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/expressions/conditions.h"
#include "engine/forms/questions.h"
#include "engine/strings/text_width.h"
#include "engine/values/callbacks.h"
#include "engine/values/control_values.h"
#include "engine/values/variable_cache.h"
#include "textui/browser/application.h"
#include "textui/browser/frame_layout.h"
#include "textui/dialogs/list_box.h"
#include "textui/objects/action_source.h"
#include "textui/objects/colors.h"
#include "textui/objects/statement.h"
#include "textui/passwords/password_control.h"
#include "textui/screen/screen.h"
#include "textui/screen/text.h"

namespace foyer {
namespace {

constexpr uint8_t kGreyForeground = 0x08;
constexpr size_t kListWidening = 5;
constexpr uint16_t kOrderEntryWidth = 2;

OrderedListCtrl* AsOrderedList(Object* object) { return static_cast<OrderedListCtrl*>(object); }

size_t ContainerCount(const Control& control) {
  return FieldOf<uint8_t>(OpcodeOf(control.record), offsetof(IfrOrderedListOp, maxContainers));
}

size_t ValueSize(const Control& control) {
  const auto type = GetOptionValueType(control.record);
  return type ? std::clamp<size_t>(type->width, 1, sizeof(uint64_t)) : 1;
}

bool IsBootOrLegacyOrder(uint32_t variable) {
  return variable == kBootOrderVariable || variable == kLegacyDevOrderVariable;
}

Status OrderedListListCallback(uint64_t userData, Object*, void* record) {
  auto* control = reinterpret_cast<OrderedListCtrl*>(userData);
  control->listDone = 1;
  if (record != nullptr) control->selected = *static_cast<uint16_t*>(record);
  return EFI_SUCCESS;
}

std::vector<ListItem> ItemsInOrder(const OrderedListCtrl* control) {
  std::vector<ListItem> items(control->optionCount);
  for (uint16_t i = 0; i < control->optionCount; ++i) items[i].text = control->options[i].text;
  return items;
}

Status LoadListItems(OrderedListCtrl* control) {
  const std::vector<ListItem> items = ItemsInOrder(control);
  ControlRecord record = control->record;
  record.handle = control->optionHandle;
  ListDescriptor list;
  list.title = control->promptId;
  list.count = control->optionCount;
  list.items = items.data();
  list.record = &record;
  TRY(ListBoxInitializeFromList(control->listBox, list));
  size_t widest = 0;
  for (uint16_t i = 0; i < control->optionCount; ++i)
    widest = std::max(widest, MeasureCells(PopupSelCtrlOptionText(control, i)));
  const size_t limit = ScreenColumns > kListWidening ? ScreenColumns - kListWidening : ScreenColumns;
  control->listBox->width = static_cast<uint16_t>(std::min(widest + kListWidening, limit));
  control->listBox->selection = control->selected < control->optionCount ? control->selected : 0;
  return EFI_SUCCESS;
}

void CloseList(OrderedListCtrl* control) {
  PopupSelCtrlCloseList(control);
  control->dragging = 0;
}

Status OpenList(OrderedListCtrl* control) {
  if (control->optionCount == 0) return EFI_SUCCESS;
  Object* made = nullptr;
  if (Failed(ListBoxCreate(&made))) return EFI_SUCCESS;
  control->listBox = static_cast<ListBox*>(made);
  control->active = 1;
  if (Failed(LoadListItems(control))) {
    CloseList(control);
    return EFI_SUCCESS;
  }
  if (control->selected >= control->optionCount) control->selected = 0;
  ObjectSetCallback(made, reinterpret_cast<uint64_t>(control), OrderedListListCallback, nullptr);
  ListBoxDraw(made);
  return EFI_SUCCESS;
}

bool InRectangle(const Control& control, const PointerRecord& at) {
  return at.column >= control.column && at.column < control.column + control.width && at.row >= control.row &&
         at.row < control.row + std::max<uint16_t>(control.height, 1);
}

// Over the open list: its rows, one more above and below, within its columns.
bool OverList(const ListBox& box, const PointerRecord& at) {
  return at.column >= box.column && at.column < box.column + box.width && at.row + 1 >= box.row &&
         at.row <= box.row + box.height;
}

}  // namespace

ControlMethods OrderedListCtrlClass = {
    {OrderedListCtrlCreate, OrderedListCtrlDestroy, OrderedListCtrlInitialize, OrderedListCtrlDraw,
     OrderedListCtrlHandleAction, InheritSetCallback<PopupSelCtrlClass>},
    PasswordCtrlSetFocus,
    InheritSetPosition<PopupSelCtrlClass>,
    InheritSetDimensions<PopupSelCtrlClass>,
    InheritSetAttributes<PopupSelCtrlClass>,
    OrderedListCtrlGetControlHeight,
};

Status OrderedListCtrlCreate(Object** control) {
  return CreateObjectOf<OrderedListCtrl>(control, ControlCreate, &OrderedListCtrlClass);
}

Status OrderedListCtrlDestroy(Object* object, bool free) {
  OrderedListCtrl* control = AsOrderedList(object);
  CloseList(control);
  FreeAndNull(control->committedOrder);
  FreeAndNull(control->options);
  return ControlDestroy(object, free);
}

Status OrderedListCtrlInitialize(Object* object, const void* record) {
  TRY(PopupSelCtrlInitialize(object, record));
  OrderedListCtrl* control = AsOrderedList(object);
  control->record.help = StatementHelpId(control->record);
  return EFI_SUCCESS;
}

void OrderedListCtrlSortByValue(OrderedListCtrl* control) {
  const size_t size = ValueSize(*control);
  const size_t containers = ContainerCount(*control);
  if (containers == 0 || control->optionCount < 2) return;
  std::vector<uint8_t> stored(containers * size);
  if (Failed(GetVariableValue(control->record.variable, GetQuestionStorageOffset(control->record),
                              static_cast<uint16_t>(stored.size()), stored.data()))) {
    return;
  }
  const size_t positions = std::min<size_t>(control->optionCount - 1u, containers);
  for (size_t i = 0; i < positions; ++i) {
    uint64_t wanted = 0;
    std::memcpy(&wanted, stored.data() + i * size, size);
    for (size_t j = i; j < control->optionCount; ++j) {
      uint64_t value = control->options[j].value;
      if (size < sizeof(value)) value &= (uint64_t{1} << (8 * size)) - 1;
      if (value == wanted) {
        std::swap(control->options[i], control->options[j]);
        break;
      }
    }
  }
}

Status OrderedListCtrlDraw(Object* object) {
  OrderedListCtrl* control = AsOrderedList(object);
  if (control->listBox != nullptr) return ListBoxDraw(control->listBox), EFI_SUCCESS;
  const ConditionResult shown = EvaluateControlConditions(control->record);
  if (shown != ConditionResult::Shown && shown != ConditionResult::GreyedOut) return EFI_UNSUPPORTED;
  const Status built = PopupSelCtrlRebuildOptions(control);
  if (Failed(built)) return built;
  OrderedListCtrlSortByValue(control);
  const bool grey = shown == ConditionResult::GreyedOut;
  const bool focused = control->focus != 0 && !grey;
  const uint8_t promptForeground = grey      ? kGreyForeground
                                   : focused ? control->promptFocusedForeground
                                             : control->promptForeground;
  WriteControlPrompt(*control, control->promptId, control->valueColumn,
                     ControlAttribute(promptForeground, control->background));
  const size_t room = control->width > control->valueColumn + 2u ? control->width - control->valueColumn - 2u : 0;
  const uint8_t entry = grey      ? ControlAttribute(kGreyForeground, control->valueBackground)
                        : focused ? ControlAttribute(control->selectedForeground, control->selectedBackground)
                                  : ControlAttribute(control->valueForeground, control->valueBackground);
  for (uint16_t i = 0; i < control->optionCount; ++i) {
    String text = PopupSelCtrlOptionText(control, i);
    if (MeasureCells(text) > room && room > 3) text = text.substr(0, CharsFittingWidth(text, room - 3)) + u"...";
    WriteStringAt(control->column + control->valueColumn, control->row + i, u"[" + text + u"]", entry);
  }
  DirtyRows.Widen(control->row, control->row + control->optionCount);
  return grey ? static_cast<Status>(3) : built;
}

Status OrderedListCtrlMoveItem(OrderedListCtrl* control, bool up) {
  const uint16_t at = control->selected;
  if (up ? at == 0 : at + 1u >= control->optionCount) return EFI_NOT_FOUND;
  const uint16_t other = up ? at - 1 : at + 1;
  std::swap(control->options[at], control->options[other]);
  control->selected = other;
  if (control->listBox != nullptr) {
    LoadListItems(control);
    OrderedListCtrlDraw(control);
  }
  return EFI_SUCCESS;
}

Status OrderedListCtrlCommit(OrderedListCtrl* control) {
  if (control->callbackRecord == nullptr || control->callback == nullptr) return EFI_SUCCESS;
  const size_t containers = ContainerCount(*control);
  const size_t entries = std::min<size_t>(control->optionCount, containers);
  const bool order = IsBootOrLegacyOrder(control->record.variable);
  const size_t size = order ? kOrderEntryWidth : ValueSize(*control);
  const size_t width = order ? entries * size : containers * size;
  auto* buffer = static_cast<uint8_t*>(AllocZeroPool(std::max<size_t>(width, 1)));
  if (buffer == nullptr) return EFI_OUT_OF_RESOURCES;
  for (size_t i = 0; i < entries; ++i) std::memcpy(buffer + i * size, &control->options[i].value, size);
  FreePool(control->committedOrder);
  control->committedOrder = buffer;
  auto* record = static_cast<ControlCallbackRecord*>(control->callbackRecord);
  record->variable = control->record.variable;
  record->offset = GetQuestionStorageOffset(control->record);
  record->width = static_cast<uint32_t>(width);
  record->value = control->committedOrder;
  CapturePendingValue(&control->record);
  control->callback(control->userData, control, record);
  if ((control->record.flags & control_flag::kCallback) != 0) {
    // The driver may rebuild the page: the order handed over goes with the control that held it, if it went.
    const ControlRecord before = control->record;
    control->committedOrder = nullptr;
    InvokeQuestionCallback(before, before.questionId, EngineAction::Changed);
    FreePool(buffer);
    FindControlAfterCallback(before, control);
    return EFI_SUCCESS;
  }
  FreeAndNull(control->committedOrder);
  return EFI_SUCCESS;
}

Status OrderedListCtrlHandleAction(Object* object, ActionSource* source) {
  OrderedListCtrl* control = AsOrderedList(object);
  const ActionRecord& action = source->pending;
  if (action.IsTick()) {
    if (control->listBox != nullptr || !RefreshCountdownExpired(control->countdown, control->record)) {
      return EFI_UNSUPPORTED;
    }
    return RefreshControlValue(control->record);
  }
  if (control->focus == 0 || (control->record.flags & control_flag::kReadOnly) != 0 ||
      EvaluateControlConditions(control->record) != ConditionResult::Shown) {
    return EFI_UNSUPPORTED;
  }
  ActionCode code = ActionCode::kNone;
  if (action.IsKey()) {
    code = MapKeyToAction(action.key);
  } else if (action.IsPointer()) {
    code = MapPointerToAction(action.pointer);
    if (control->listBox == nullptr && !InRectangle(*control, action.pointer)) code = ActionCode::kNone;
  }

  if (control->listBox != nullptr) {
    if (action.IsPointer() && OverList(*control->listBox, action.pointer) && code != ActionCode::kEnter) {
      // A press on the selected row starts a drag; then moving above or below it moves the entry.
      const uint32_t selectedRow = control->listBox->row + 1u + control->listBox->selection - control->listBox->first;
      if (code == ActionCode::kPointerPick) {
        if (control->dragging == 0 && action.pointer.row == selectedRow) control->dragging = 1;
        if (control->dragging != 0 && action.pointer.row != selectedRow) {
          code = action.pointer.row < selectedRow ? ActionCode::kPlus : ActionCode::kMinus;
        }
      } else {
        control->dragging = 0;
      }
    }
    if (code == ActionCode::kPlus || code == ActionCode::kMinus) {
      OrderedListCtrlMoveItem(control, code == ActionCode::kPlus);
      return EFI_SUCCESS;
    }
    const Status status = ListBoxHandleAction(control->listBox, source);
    if (control->listBox != nullptr) control->selected = control->listBox->selection;
    if (control->listDone == 0) {
      if (control->listBox != nullptr) ListBoxDraw(control->listBox);
      return status;
    }
    // Enter and Esc alike end the list, and the order shown is the one kept.
    CloseList(control);
    OrderedListCtrlCommit(control);
    return status;
  }
  if (code != ActionCode::kEnter) return EFI_UNSUPPORTED;
  return OpenList(control);
}

Status OrderedListCtrlGetControlHeight(Object* object, Object* frame, uint16_t* height) {
  OrderedListCtrl* control = AsOrderedList(object);
  TRY(PopupSelCtrlRebuildOptions(control));
  const uint16_t frameColumn = frame != nullptr ? static_cast<Control*>(frame)->column : 0;
  const int width = static_cast<int>(control->valueColumn) - frameColumn - FrameIndent;
  const String prompt = RecordText(control->record, control->promptId);
  const size_t lines = WrapText(prompt, static_cast<size_t>(std::max(width, 1))).lineCount;
  *height = static_cast<uint16_t>(std::max<size_t>({lines, control->optionCount, 1}));
  return EFI_SUCCESS;
}

}  // namespace foyer
