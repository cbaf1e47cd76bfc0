#include "textui/browser/application.h"

#include <cstring>

#include "engine/expressions/expression.h"
#include "engine/values/save.h"
#include "engine/values/variable_cache.h"
#include "textui/objects/action_source.h"
#include "textui/objects/colors.h"
#include "textui/objects/statement.h"
#include "textui/passwords/password_control.h"
#include "textui/screen/screen.h"
#include "textui/screen/text.h"

namespace foyer {

Application* ActiveApplication = nullptr;

namespace {

constexpr char16_t kGotoArrow = u'\u25BA';
constexpr uint32_t kDiscardLine = 5;
constexpr uint32_t kEscapeLine = 8;

Status GotoCtrlDraw(Object* object) {
  auto* control = static_cast<PasswordCtrl*>(object);
  const ConditionResult shown = EvaluateControlConditions(control->record);
  if (shown != ConditionResult::Shown && shown != ConditionResult::GreyedOut) return EFI_UNSUPPORTED;
  const String prompt = RecordText(control->record, StatementPromptId(control->record));
  if (prompt.empty()) return EFI_OUT_OF_RESOURCES;
  String text = String(1, kGotoArrow) + u" " + prompt;
  if (text.size() > control->width + 2u && control->width > 5) text = text.substr(0, control->width - 2) + u"...";
  uint8_t attribute = control->focus != 0 ? static_cast<uint8_t>(control->selectedForeground | control->background)
                                          : control->Attribute();
  if (shown == ConditionResult::GreyedOut && control->focus == 0) attribute = (attribute & 0xF0) | 0x08;
  WriteStringAt(control->column >= 2 ? control->column - 2 : 0, control->row, text, attribute);
  DirtyRows.Widen(control->row, control->row);
  return shown == ConditionResult::GreyedOut ? static_cast<Status>(3) : EFI_SUCCESS;
}

Status GotoCtrlInitialize(Object* object, const void* record) {
  auto* control = static_cast<PasswordCtrl*>(object);
  TRY(ControlInitialize(object, record));
  control->foreground = 0x01;
  control->background = GetControlColor(7);
  control->selectedForeground = GetControlColor(10);
  control->record.help = StatementHelpId(control->record);
  return EFI_SUCCESS;
}

Status GotoCtrlHandleAction(Object* object, ActionSource* source) {
  auto* control = static_cast<Control*>(object);
  const ActionRecord& action = source->pending;
  if (!action.IsKey() || control->focus == 0 || MapKeyToAction(action.key) != ActionCode::kEnter) {
    return EFI_UNSUPPORTED;
  }
  if (control->callback != nullptr && control->callbackRecord != nullptr) {
    auto* record = static_cast<uint8_t*>(control->callbackRecord);
    const uint16_t destination = control->record.destinationPage;
    std::memcpy(record + 8, &destination, sizeof(destination));
    control->callback(control->userData, control, record);
  }
  return EFI_SUCCESS;
}

}  // namespace

ControlMethods GotoCtrlClass = {
    {GotoCtrlCreate, PasswordCtrlDestroy, GotoCtrlInitialize, GotoCtrlDraw, GotoCtrlHandleAction, ObjectSetCallback},
    PasswordCtrlSetFocus,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    PasswordCtrlGetControlHeight,
};

Status GotoCtrlCreate(Object** control) { return CreateObjectOf<PasswordCtrl>(control, ControlCreate, &GotoCtrlClass); }

Status FrameGotoCallback(uint64_t, Object*, void* record) {
  if (record == nullptr) return EFI_SUCCESS;
  const auto* bytes = static_cast<const uint8_t*>(record);
  uint32_t kind = 0;
  uint16_t destination = 0;
  std::memcpy(&kind, bytes, sizeof(kind));
  std::memcpy(&destination, bytes + 8, sizeof(destination));
  if (kind != static_cast<uint32_t>(CallbackKind::kPage)) return EFI_SUCCESS;
  Application* application = ActiveApplication;
  if (application == nullptr || ApplicationPage(application, destination) == nullptr) return EFI_SUCCESS;
  const bool changed = application->currentPage != destination;
  application->currentPage = destination;
  BrowserCurrentPage = destination;
  if (changed) {
    if (Frame* area = PageFrame(ApplicationPage(application, destination), FrameType::kControlArea)) {
      area->firstVisible = 0;
      FrameFindVisibleControl(area, VisibleEnd::kLast);
      for (uint32_t i = 0; i < area->controlCount; ++i) {
        if (FrameSetFocus(area, i)) break;
      }
    }
  }
  application->redraw = 1;
  application->redrawReason = 2;
  return EFI_SUCCESS;
}

ObjectMethods ApplicationClass = {ApplicationCreate,       ApplicationDestroy,
                                  ApplicationInitialize,   [](Object*) { return EFI_SUCCESS; },
                                  ApplicationHandleAction, ObjectSetCallback};

Status ApplicationCreate(Object** object) {
  TRY(CreateObjectOf<Application>(object, ObjectCreate, &ApplicationClass));
  static_cast<Application*>(*object)->redraw = 1;
  return EFI_SUCCESS;
}

Status ApplicationDestroy(Object* object, bool free) {
  auto* application = static_cast<Application*>(object);
  if (application->source != nullptr) ActionSourceDestroy(application->source, true);
  application->source = nullptr;
  for (uint32_t i = 0; i < application->pageCount; ++i) {
    if (application->pages[i] != nullptr) PageDestroy(application->pages[i], true);
  }
  FreeAndNull(application->pages);
  application->pageCount = 0;
  if (ActiveApplication == application) ActiveApplication = nullptr;
  if (free) FreePool(application);
  return EFI_SUCCESS;
}

Status ApplicationInitialize(Object* object, const void*) {
  auto* application = static_cast<Application*>(object);
  TRY(ActionSourceCreate(&application->source));
  const PageList& list = Forms().pages;
  const uint32_t count = list.Present() ? list.Count() : 0;
  if (count == 0) return EFI_OUT_OF_RESOURCES;
  application->pages = static_cast<Page**>(AllocZeroPool(sizeof(Page*) * count));
  if (application->pages == nullptr) return EFI_OUT_OF_RESOURCES;
  for (uint32_t i = 0; i < count; ++i) {
    const PageRecord* record = list.Page(static_cast<uint16_t>(i));
    ++application->pageCount;
    if (record == nullptr || record->handle == kEmptyPageHandle) continue;
    Object* made = nullptr;
    if (Failed(PageCreate(&made))) continue;
    BrowserCurrentPage = static_cast<uint16_t>(i);
    if (Failed(PageInitialize(made, record))) {
      PageDestroy(made, true);
      continue;
    }
    application->pages[i] = static_cast<Page*>(made);
  }
  BrowserCurrentPage = static_cast<uint16_t>(application->currentPage);
  return EFI_SUCCESS;
}

Page* ApplicationPage(const Application* application, uint32_t number) {
  return number < application->pageCount ? application->pages[number] : nullptr;
}

Status ApplicationHandleAction(Object* object, ActionSource* source) {
  auto* application = static_cast<Application*>(object);
  Page* page = ApplicationPage(application, application->currentPage);
  if (page == nullptr) return EFI_UNSUPPORTED;
  BrowserCurrentPage = static_cast<uint16_t>(application->currentPage);
  const Status status = PageHandleAction(page, source);
  if (BrowserCurrentPage != application->currentPage) {
    application->currentPage = BrowserCurrentPage;
    application->redraw = 1;
    application->redrawReason = 2;
  }
  if (page->exitRequested != 0) {
    page->exitRequested = 0;
    application->exitRequested = 1;
  }
  const ActionRecord& action = source->pending;
  if (Failed(status) && action.IsKey() && action.key.scanCode == 0 && action.key.character == 0) return EFI_SUCCESS;
  return status;
}

Status NavigationHelpClick(Application* application, uint32_t line) {
  if (line == kDiscardLine) {
    if (application->currentPage == 0) return EFI_SUCCESS;
    // The flag goes only once the changes were really discarded.
    if (Succeeded(DiscardChanges(true))) SettingsChangedFlag = false;
    return EFI_SUCCESS;
  }
  if (line == kEscapeLine) {
    ActionSource source{};
    source.pending.kind = ActionKind::kKey;
    source.pending.key.scanCode = 0x17;
    return ApplicationHandleAction(application, &source);
  }
  return EFI_SUCCESS;
}

}  // namespace foyer
