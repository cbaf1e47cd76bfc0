#include "guisetup/core/item_events.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

#include "engine/expressions/conditions.h"
#include "engine/forms/questions.h"
#include "engine/values/callbacks.h"
#include "engine/values/config_routing.h"
#include "engine/values/control_values.h"
#include "engine/values/save.h"
#include "engine/values/variable_cache.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/entry.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/core/mapping.h"
#include "guisetup/popups/boot_menu.h"
#include "guisetup/popups/date_time_popup.h"
#include "guisetup/popups/password_popup.h"
#include "guisetup/screens/advanced_page.h"
#include "guisetup/screens/confirm_dialog.h"
#include "guisetup/screens/easy_page.h"
#include "guisetup/screens/front_panel.h"
#include "guisetup/screens/hot_keys.h"
#include "guisetup/screens/item_actions.h"
#include "platform/services/system.h"
#include "postboot/boot/boot_options.h"
#include "postboot/boot/delete_option.h"
#include "widgets/controls/date_picker.h"
#include "widgets/core/application.h"
#include "widgets/core/compositor.h"
#include "widgets/core/view.h"

namespace foyer::gui {
namespace {

bool Interactive(const ControlRecord& control) { return (control.flags & control_flag::kCallback) != 0; }

// Drivers draw their own error popups on the text console, over the page, while their callback runs. When the
// console moved meanwhile, its cursor is hidden again and the whole page is put back over what the driver drew.
class ConsoleDrawingWatch {
 public:
  ConsoleDrawingWatch() : before_(State()) {}
  ~ConsoleDrawingWatch() {
    const auto after = State();
    if (!after || after == before_) return;
    SimpleTextOutputProtocol* console = System().conOut;
    console->EnableCursor(console, false);
    if (CView* root = CCompositor::Instance().RootView()) CCompositor::Instance().InvalidateView(root);
  }
  ConsoleDrawingWatch(const ConsoleDrawingWatch&) = delete;
  ConsoleDrawingWatch& operator=(const ConsoleDrawingWatch&) = delete;

 private:
  using ConsoleState = std::array<int32_t, 4>;
  static std::optional<ConsoleState> State() {
    const SimpleTextOutputProtocol* console = System().conOut;
    if (console == nullptr || console->mode == nullptr) return std::nullopt;
    const SimpleTextOutputMode& mode = *console->mode;
    return ConsoleState{mode.attribute, mode.cursorColumn, mode.cursorRow, mode.cursorVisible ? 1 : 0};
  }
  std::optional<ConsoleState> before_;
};

Status CallDriverFor(const ControlRecord& control, EngineAction action) {
  const ConsoleDrawingWatch watch;
  return InvokeQuestionCallback(control, control.questionId, action);
}

Status CallDriver(const ControlRecord& control) {
  return Interactive(control) ? CallDriverFor(control, EngineAction::Changed) : EFI_SUCCESS;
}

GuiNode* RowOf(GuiItem* item) {
  GuiRun& run = CurrentRun();
  GuiNode* node = NodeFindByItem(item, run.currentFormPage);
  while (node != nullptr && !(HasItem(*node) && node->item->kind == item_kind::kRowGroup)) node = node->parent;
  return node;
}

void AfterWrite(GuiItem* item, bool failed) {
  GuiRun& run = CurrentRun();
  if (failed) {
    if (GuiNode* row = RowOf(item)) row->dirty = std::max<uint8_t>(row->dirty, kDirtyText);
  }
  if (run.languageChanged) {
    GuiSyncAllPages();
    run.languageChanged = false;
    NodeTreeRefresh(run.basePage);
    SelectTabByFormId(run.currentTopFormId);
    ShowRowHelp(item, nullptr);  // the help of the row that changed the language, in the new one
    // Every text of the page changed: the next pass shows it again whole, on the row that changed it.
    if (run.basePage == run.advancedPage) {
      run.advancedRefreshRequest = true;
      run.advancedRefreshFocus = item;
    }
    return;
  }
  NodeTreeSyncValues(run.currentFormPage);
  NodeTreeRefresh(run.currentFormPage);
}

// A stored change of a question that asks for it: a reset on leaving setup, or its driver reconnected after the save.
void NoteChange(uint32_t flags, uint64_t handle) {
  if ((flags & control_flag::kResetRequired) != 0) ResetRequiredFlag = true;
  if ((flags & control_flag::kReconnectRequired) != 0) {
    std::vector<HiiHandle>& listed = ReconnectHandleList();
    const auto driver = reinterpret_cast<HiiHandle>(handle);
    if (std::find(listed.begin(), listed.end(), driver) == listed.end()) listed.push_back(driver);
  }
}

bool IsDeleteList(uint32_t variable) { return variable == kDeleteBootVariable || variable == kDeleteDriverVariable; }

// The option leaves setup's lists and orders at once and NVRAM at the save. The row goes back to deleting nothing,
// and the page is built again, since its rows came from the lists.
void DeleteChosenOption(uint32_t variable, uint16_t number, uint32_t offset, uint16_t width) {
  const BootOptionList& list = variable == kDeleteBootVariable ? BootOptions : DriverOptions;
  const size_t before = list.Count();
  // The status only tells whether the message could be shown; the lists tell whether the option went.
  if (variable == kDeleteBootVariable) {
    DeleteBootOption(number);
  } else {
    DeleteDriverOption(number);
  }
  const uint64_t none = 0;
  SetVariableValueNoHook(variable, offset, width, &none);
  if (list.Count() != before) ValueChangedFlag = UnsavedValuesFlag = true;
  GuiOpenFormPageByNumber(CurrentRun().currentFormPageNumber);
}

// A page is named by its form across a rebuild of the engine's lists, which may number the pages anew.
struct FormKey {
  HiiHandle handle = nullptr;
  uint16_t formId = 0;
};

FormKey FormOfPage(uint16_t pageNumber) {
  const PageRecord* page = FindPageByIndex(pageNumber);
  if (page == nullptr) return {};
  return {reinterpret_cast<HiiHandle>(page->handle), page->formId};
}

uint16_t PageOfForm(const FormKey& key) {
  const PageRecord* page = key.handle != nullptr ? FindPageByForm(key.handle, key.formId) : nullptr;
  return page != nullptr ? static_cast<uint16_t>(page->pageNumber) : kNoPage;
}

void OpenGotoDestination(uint16_t from, uint16_t to) {
  if (from != kNoPage && to != from) PushFormHistory(from, to);
  OpenFormByIndex(to);
}

void WriteQuestion(GuiItem* item, const void* value) {
  const ControlRecord& control = *item->control;
  // The driver may rebuild its forms in its callback, and the record with them: what is needed after it is kept.
  const uint32_t flags = control.flags;
  const uint64_t handle = control.handle;
  const uint16_t width = GetControlStorageWidth(control);
  const uint32_t offset = GetQuestionStorageOffset(control);
  Status status = EFI_SUCCESS;
  bool callbackFailed = false;
  switch (control.Type()) {
    case ControlType::Submenu: {
      const bool handled = GuiItemAction(control, item);
      if (control.destinationPage == kNoPage) return;
      CapturePendingValue(nullptr);
      if (!Interactive(control)) {
        if (handled) return;
        OpenGotoDestination(control.page, control.destinationPage);
        return;
      }
      // The driver fills the form it leads to in this callback, and may rebuild its forms, and the pages, with it:
      // both pages are found again by their forms afterwards.
      const FormKey from = FormOfPage(control.page), to = FormOfPage(control.destinationPage);
      const Status called = CallDriverFor(control, EngineAction::Changed);
      const uint16_t fromPage = PageOfForm(from), toPage = PageOfForm(to);
      if (Failed(called) && called != EFI_UNSUPPORTED) {
        if (fromPage != kNoPage) OpenFormByIndex(fromPage);
        return;
      }
      if (toPage != kNoPage) OpenGotoDestination(fromPage, toPage);
      return;
    }
    case ControlType::OneOf: {
      if (value == nullptr || item->options == nullptr) return;
      uint16_t index = 0;
      std::memcpy(&index, value, sizeof(index));
      if (index >= item->options->options.size()) return;
      uint64_t chosen = item->options->options[index].value;
      CapturePendingValue(&control);
      status = SetVariableValue(control.variable, offset, width, &chosen);
      if (control.variable == kLanguageVariable) CurrentRun().languageChanged = true;
      if (IsDeleteList(control.variable)) {
        if (index != 0) DeleteChosenOption(control.variable, static_cast<uint16_t>(chosen), offset, width);
        return;
      }
      CallDriver(control);
      break;
    }
    case ControlType::OrderedList: {
      // The box reports the entries as it was given them, by their positions, in their new order.
      const std::optional<StoredEntries> order = value != nullptr ? ReadStoredEntries(*item) : std::nullopt;
      if (!order || order->options.empty()) return;
      const size_t count = order->options.size();
      std::vector<uint16_t> positions(count);
      std::memcpy(positions.data(), value, count * sizeof(uint16_t));
      std::vector<bool> seen(count, false);
      for (const uint16_t position : positions) {
        if (position >= count || seen[position]) return;
        seen[position] = true;
      }
      std::vector<uint8_t> bytes(width, 0);
      for (size_t i = 0; i < count && (i + 1) * order->element <= bytes.size(); ++i) {
        const uint64_t entry = item->options->options[order->options[positions[i]]].value;
        std::memcpy(bytes.data() + i * order->element, &entry, order->element);
      }
      CapturePendingValue(&control);
      status = SetVariableValue(control.variable, offset, width, bytes.data());
      if (Succeeded(status) && Failed(CallDriver(control))) callbackFailed = true;
      break;
    }
    case ControlType::Checkbox: {
      if (value == nullptr) return;
      uint8_t on = *static_cast<const uint8_t*>(value) != 0 ? 1 : 0;
      CapturePendingValue(&control);
      status = SetVariableValue(control.variable, offset, width, &on);
      // A driver that refused the change gets its row read again, which shows what the driver holds.
      if (Failed(CallDriver(control))) callbackFailed = true;
      break;
    }
    case ControlType::Numeric:
    case ControlType::String: {
      if (value == nullptr) return;
      std::vector<uint8_t> bytes(width);
      if (control.Is(ControlType::String)) {
        const auto* text = static_cast<const char16_t*>(value);
        const size_t length = std::char_traits<char16_t>::length(text);
        std::memcpy(bytes.data(), text, std::min<size_t>(length * sizeof(char16_t), width));
      } else {
        std::memcpy(bytes.data(), value, std::min<size_t>(width, sizeof(uint64_t)));
      }
      CapturePendingValue(&control);
      status = SetVariableValue(control.variable, offset, width, bytes.data());
      if (Succeeded(status) && Interactive(control)) {
        // A driver that refuses leaves the value in the cache; its row reads it again, as does a row whose driver
        // may have changed it.
        const Status called = CallDriverFor(control, EngineAction::Changed);
        if (GuiNode* row = RowOf(item)) NodeTreeMarkNumericDirty(row);
        if (Failed(called)) {
          AfterWrite(item, true);
          return;
        }
      } else if (GuiNode* row = RowOf(item)) {
        NodeTreeMarkNumericDirty(row);
      }
      CurrentRun().writeInProgress = true;
      break;
    }
    case ControlType::Action: {
      // The question's configuration goes to its driver first; the driver's callback then hears of the press.
      const bool interactive = Interactive(control);
      const uint16_t questionId = control.questionId;
      const ControlRecord question = control;  // the routing may make the driver rebuild its forms
      const ConsoleDrawingWatch watch;
      ApplyRefConfigString(question);
      if (interactive) {
        CapturePendingValue(nullptr);
        InvokeQuestionCallback(question, questionId, EngineAction::Changed);
      }
      return;
    }
    case ControlType::Password: {
      // The control may go with its page while the popup runs: the popup works on a copy.
      const ControlRecord question = control;
      RunPasswordPopup(question);
      // The page's rows read their values again: the row says at once whether a password is now set.
      RefreshCurrentPage();
      return;
    }
    case ControlType::Date:
    case ControlType::Time: {
      if (value == nullptr) {
        // The rows take no focus; the header's clock opens the popup that sets the clock.
        RefreshCurrentPage();
        return;
      }
      // The picker hands the whole time record; only the question's fields are taken, where it stores them.
      Time time{};
      std::memcpy(&time, value, sizeof(time));
      CapturePendingValue(&control);
      status = WriteDateTimeValue(control, time);
      if (Succeeded(status) && IsClockStored(control) && Failed(CallDriver(control))) callbackFailed = true;
      break;
    }
    default: return;
  }
  if (Succeeded(status)) NoteChange(flags, handle);
  AfterWrite(item, Failed(status) || callbackFailed);
  CurrentRun().writeInProgress = false;
}

// The handler of the slot that the kind uses, or the first that the screen gave where that slot is empty.
ItemHandler HandlerOf(const GuiItem& item, HandlerSlot slot) {
  const auto& handlers = item.payload->handlers;
  if (handlers[slot] != nullptr) return handlers[slot];
  for (const ItemHandler handler : {handlers[kOnValue], handlers[kOnActivate], handlers[kOnEntry]}) {
    if (handler != nullptr) return handler;
  }
  return nullptr;
}

// Which handler event 9 runs on a custom item of a kind, and whether the value goes with it. Kinds that are not
// listed, and have no step of their own below, run the value handler with the value.
struct Activation {
  uint32_t first, last;  // a range of kinds
  HandlerSlot slot;
  bool withValue;
};
constexpr Activation kActivations[] = {
    {item_kind::kBootPriorityRow, item_kind::kBootPriorityRow, kOnActivate, false},
    {item_kind::kActionRow, item_kind::kMenuTab, kOnActivate, false},
    {item_kind::kFirstActionRow, item_kind::kLastActionRow, kOnActivate, false},
    {item_kind::kActivatable, item_kind::kActivatable, kOnActivate, false},
    {item_kind::kPagePath, item_kind::kPagePath, kOnActivate, false},
    {item_kind::kPlainText, item_kind::kPlainText, kOnActivate, false},
    {item_kind::kFanCurve, item_kind::kFanCurve, kOnActivate, false},
    {item_kind::kSelectionList, item_kind::kSelectionList, kOnEntry, true},
    {item_kind::kEditBoxList, item_kind::kEditBoxPart, kOnEntry, true},
    {item_kind::kQuestionEntry, item_kind::kQuestionEntry, kOnEntry, true},
    {item_kind::kSelectionEditText, item_kind::kSelectionEditText, kOnActivate, true},
    {item_kind::kFanRow, item_kind::kHeaderButton, kOnActivate, true},
    {item_kind::kSearchQuery, item_kind::kSearchQuery, kOnActivate, true},
};

const Activation* ActivationOf(uint32_t kind) {
  for (const Activation& activation : kActivations) {
    if (kind >= activation.first && kind <= activation.last) return &activation;
  }
  return nullptr;
}

// The first octet of an IP address, a gateway or a DNS server stays within the unicast classes.
bool IsUnicastFirstOctet(uint32_t kind) {
  return kind == item_kind::kIpAddressOctets || kind == item_kind::kGatewayOctets ||
         kind == item_kind::kDnsServerOctets;
}

// Event 9 on a custom item: which handler runs, and what the kind does with the value before it.
int64_t RunCustom(GuiItem* item, const void* value) {
  if (item->payload == nullptr) return 0;
  GuiItemPayload& payload = *item->payload;
  const uint32_t kind = item->kind;
  const auto call = [&](HandlerSlot slot, const void* argument) -> int64_t {
    const ItemHandler handler = HandlerOf(*item, slot);
    return handler != nullptr ? handler(item, argument) : 0;
  };
  if (const Activation* activation = ActivationOf(kind)) {
    return call(activation->slot, activation->withValue ? value : nullptr);
  }
  if (kind >= item_kind::kFirstDateTimeField && kind <= item_kind::kLastDateTimeField) {
    // A field of a date and time: the value, brought within what a clock holds, goes into the shared record.
    if (value != nullptr && payload.record != nullptr) {
      uint16_t typed = 0;
      std::memcpy(&typed, value, sizeof(typed));
      SetDateTimeField(*static_cast<Time*>(payload.record),
                       static_cast<DateTimeField>(kind - item_kind::kFirstDateTimeField), typed);
    }
    return call(kOnActivate, nullptr);
  }
  if (kind >= item_kind::kFirstAddressOctet && kind <= item_kind::kLastAddressOctet) {
    constexpr uint32_t kFirstOctetMost = 223, kOctetMost = 255;
    const bool first = IsUnicastFirstOctet(kind);
    uint16_t typed = 0;
    if (value != nullptr) std::memcpy(&typed, value, sizeof(typed));
    payload.number = std::min<uint32_t>(typed, first ? kFirstOctetMost : kOctetMost);
    return 0;
  }
  if (kind == item_kind::kBootNowEntry) {
    BootNowFromSetup(static_cast<uint16_t>(payload.number));
    return call(kOnValue, nullptr);
  }
  // The front panel's order, the boot-order list, the easy page's settings and the rest: the screen's own handler
  // takes the value.
  return call(kOnValue, value);
}

ItemHandler HandlerOf(const GuiItem* item, HandlerSlot slot) {
  return item != nullptr && item->payload != nullptr ? item->payload->handlers[slot] : nullptr;
}

void Back(GuiItem* item) {
  GuiRun& run = CurrentRun();
  if (GuiNode* shown = run.shownPage;
      shown != nullptr && HasItem(*shown) && shown->item->kind == item_kind::kBbsMenuRoot) {
    ConfirmBbsMenuExit();
    return;
  }
  if (GuiNode* shown = run.shownPage;
      shown != nullptr && HasItem(*shown) && shown->item->kind == item_kind::kBootOrderRoot) {
    OnBootOrderPanelExit(shown->item, nullptr);
    return;
  }
  if (GuiNode* shown = run.shownPage;
      shown != nullptr && HasItem(*shown) && shown->item->kind == item_kind::kEscapeRoot) {
    if (const ItemHandler close = HandlerOf(shown->item, kOnPageEvent)) close(shown->item, nullptr);
    return;
  }
  (void)item;
  if (run.currentFormPage == nullptr || !HasItem(*run.currentFormPage)) return;
  const uint16_t page = run.currentFormPage->item->pageIndex;
  const PageRecord* record = FindPageByIndex(page);
  if (record == nullptr) return;
  constexpr uint16_t kFirstSubPage = 2;
  if (record->parentPage >= kFirstSubPage) {
    OpenFormBack(page, record->parentPage);
  } else {
    RunConfirmDialog(ConfirmDialogType::kExit);  // Back on a tab asks to leave setup
  }
}

// A click on a question's text in its row moves on to the next control after it, as Tab would.
void FocusNextField(GuiItem* item) {
  GuiRun& run = CurrentRun();
  GuiNode* node = NodeFindByItem(item, run.shownPage);
  if (node == nullptr || node->View() == nullptr || node->parent == nullptr || !HasItem(*node->parent) ||
      node->parent->item->kind != item_kind::kRowGroup) {
    return;
  }
  const CView* page = run.shownPage->View();
  for (CView* view = node->View(); view != nullptr && view != page; view = view->GetParent()) {
    if (CView* next = view->NextFocusable(view->GetNext())) {
      CApplication::Instance().SetFocusView(next);
      return;
    }
  }
}

// A container offers a key that none of its controls used to its own owner and then to each container above it,
// with a byte that says whether the key was taken. A key that acted is marked taken, so that it acts once: a popup
// it opened and the user closed is not opened again by the next container up.
void TookKey(const GuiItem* item, const void* value) {
  if (value == nullptr || (item != nullptr && item->IsQuestion() && item->control->Is(ControlType::Password))) return;
  *static_cast<uint8_t*>(const_cast<void*>(value)) = 1;
}

// The page shown, when it is a board tool's page whose root takes the keys that its widgets left.
bool RunToolPageKey() {
  GuiNode* page = CurrentRun().shownPage;
  if (page == nullptr || !HasItem(*page) || page->item->payload == nullptr) return false;
  if (page->item->kind != item_kind::kSecureEraseRoot && page->item->kind != item_kind::kProfileRoot) return false;
  const ItemHandler handler = page->item->payload->handlers[kOnPageEvent];
  const KeyRecord key = CApplication::Instance().LastKey();
  return handler != nullptr && handler(page->item, &key) != 0;
}

int64_t Activate(GuiItem* item, const void* value) {
  if (item == nullptr) return 0;
  if (item->IsQuestion()) {
    WriteQuestion(item, value);
    return 0;
  }
  return RunCustom(item, value);
}

int64_t Cancel(GuiItem* item, const void* value) {
  if (!RunToolPageKey()) Back(item);
  TookKey(item, value);
  return 0;
}

// A key that the widgets left: Esc goes back and Enter activates the item, as their own events do; Left and Right
// go nowhere; the rest are the board tool's page's or hot keys.
int64_t TakeOfferedKey(GuiItem* item, ActionCode key, const void* value) {
  switch (key) {
    case ActionCode::kLeft:
    case ActionCode::kRight: return 0;
    case ActionCode::kEscape: return Cancel(item, value);
    case ActionCode::kEnter: return Activate(item, value);
    default:
      if (RunToolPageKey() || RunHotkeyHandler(CApplication::Instance().LastKey())) TookKey(item, value);
      return 0;
  }
}

}  // namespace

bool GuiItemAction(const ControlRecord& control, GuiItem* item) {
  if (item != nullptr && item->copy != nullptr && item->copy->rowKind != 0) {
    RunNamedRowAction(item->copy->rowKind, item->copy->rowEntry, item->copy->Control());
    return false;
  }
  return RunSpecialGoto(control);
}

int64_t GuiOnItemEvent(void* bound, const ControlEvent& event, const void* value) {
  GuiItem* item = bound != nullptr && bound != kNoBoundItem ? static_cast<GuiItem*>(bound) : nullptr;
  switch (event.code) {
    case kEventFocusGained:
    case kEventFocusLost:
      if (item != nullptr && item->kind == item_kind::kFanRow) {
        if (const ItemHandler handler = HandlerOf(item, kOnActivate)) handler(item, value);
      }
      return 0;
    case kEventPointerEntered:
    case kEventPointerLeft:
      // A header button that shows a hint hears the pointer come and go.
      if (item != nullptr && item->kind == item_kind::kHeaderButton) return RunCustom(item, value);
      if (item != nullptr && item->kind == item_kind::kEasySwitch)
        OnEasySwitchPointer(event.code == kEventPointerEntered);
      return 0;
    case kEventPartChanged: return 0;
    case kEventNextField:
      if (item != nullptr && item->IsQuestion()) FocusNextField(item);
      return 0;
    case kEventGroupFocus:
      if (item != nullptr && item->rowHandler != nullptr) item->rowHandler(item, value);
      return 0;
    case kEventFocusMoved:
      if (value != nullptr && value != kNoBoundItem)
        CurrentRun().currentItem = static_cast<GuiItem*>(const_cast<void*>(value));
      return 0;
    case kEventTick: {
      // A date or time editor stops the refreshes while it is open, so that a refresh does not undo the edit.
      if (value != nullptr) {
        uint32_t editor = 0;
        std::memcpy(&editor, value, sizeof(editor));
        if (editor == kEditorOpened) CurrentRun().tickEnabled = false;
        if (editor == kEditorClosed) CurrentRun().tickEnabled = true;
      }
      if (item == nullptr) return 0;
      if (item->kind == item_kind::kMonitorPanel) return TickMonitorPanel(item, value);
      if (item->kind == item_kind::kTickingItem) {
        return item->payload != nullptr && item->payload->handlers[kOnTick] != nullptr
                   ? item->payload->handlers[kOnTick](item, value)
                   : 0;
      }
      if (item->kind == item_kind::kEscapeRoot) {
        if (const ItemHandler tick = HandlerOf(item, kOnPageTick)) tick(item, value);
        return 0;
      }
      GuiRun& run = CurrentRun();
      if (value != nullptr || !run.tickEnabled || run.currentFormPage == nullptr) return 0;
      bool changed = false;
      TickItemRefreshTimers(run.currentFormPage, changed);
      if (changed) NodeTreeRefresh(run.currentFormPage);
      return 0;
    }
    case kEventActivated: return Activate(item, value);
    case kEventCancelled: return Cancel(item, value);
    case kEventKeyOffered: return TakeOfferedKey(item, event.OfferedKey(), value);
    default: return 0;
  }
}

}  // namespace foyer::gui
