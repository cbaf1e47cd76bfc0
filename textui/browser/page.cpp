#include "textui/browser/page.h"

#include <cstring>

#include "engine/expressions/conditions.h"
#include "engine/forms/setup_database.h"
#include "engine/strings/strings.h"
#include "engine/values/callbacks.h"
#include "engine/values/form_updates.h"
#include "engine/values/save.h"
#include "engine/values/variable_cache.h"
#include "strings/foyer/browser.h"
#include "strings/foyer/engine.h"
#include "textui/browser/application.h"
#include "textui/browser/frame_layout.h"
#include "textui/browser/navigation.h"
#include "textui/objects/action_source.h"
#include "textui/objects/statement.h"

namespace foyer {
namespace {

constexpr StringId kEmptyString = 75;

void FocusFirstOf(Frame* area) {
  if (area == nullptr) return;
  area->firstVisible = 0;
  FrameFindVisibleControl(area, VisibleEnd::kLast);
  for (uint32_t i = 0; i < area->controlCount; ++i) {
    if (FrameSetFocus(area, i)) return;
  }
}

}  // namespace

ObjectMethods PageClass = {PageCreate, PageDestroy, PageInitialize, PageDraw, PageHandleAction, ObjectSetCallback};

Status PageCreate(Object** page) { return CreateObjectOf<Page>(page, ObjectCreate, &PageClass); }

Status PageDestroy(Object* object, bool free) {
  auto* page = static_cast<Page*>(object);
  for (uint32_t i = 0; i < page->frameCount; ++i) {
    if (page->frames[i] != nullptr) FrameDestroy(page->frames[i], true);
  }
  FreeAndNull(page->frames);
  page->frameCount = 0;
  if (free) FreePool(page);
  return EFI_SUCCESS;
}

Status PageInitialize(Object* object, const void* pageRecord) {
  auto* page = static_cast<Page*>(object);
  if (pageRecord == nullptr) return EFI_INVALID_PARAMETER;
  const auto& record = *static_cast<const PageRecord*>(pageRecord);
  std::memcpy(&page->header, &record, sizeof(PageRecord));
  page->reserved = 0;
  const FrameLayout& layout = *FrameLayoutTable;
  page->frames = static_cast<Frame**>(AllocZeroPool(sizeof(Frame*) * layout.size()));
  if (page->frames == nullptr) return EFI_OUT_OF_RESOURCES;
  page->frameCount = static_cast<uint32_t>(layout.size());
  Status status = EFI_SUCCESS;
  for (size_t i = 0; i < layout.size(); ++i) {
    Object* made = nullptr;
    if (Failed(FrameCreate(&made))) continue;
    auto* frame = static_cast<Frame*>(made);
    frame->pageNumber = record.pageNumber;
    FrameInitialize(frame, &layout[i]);
    page->frames[i] = frame;
    status = FrameBuildForPage(frame, record);
  }
  return status;
}

Frame* PageFrame(const Page* page, FrameType type) {
  for (uint32_t i = 0; i < page->frameCount; ++i) {
    if (page->frames[i] != nullptr && page->frames[i]->layout.type == type) return page->frames[i];
  }
  return nullptr;
}

void SetPageFrameText(const Page* page, FrameType type, uint64_t hiiHandle, StringId text) {
  // Only the frames of the current layout are there to take a text.
  Frame* frame = FindFrameLayout(type) != nullptr ? PageFrame(page, type) : nullptr;
  if (frame == nullptr || text == 0 || frame->controlCount == 0 || frame->textStatement == nullptr) return;
  frame->controls[0]->record.handle = hiiHandle;
  frame->textStatement[2] = static_cast<uint8_t>(text);
  frame->textStatement[3] = static_cast<uint8_t>(text >> 8);
}

bool PageHasActiveControl(const Page* page) {
  for (uint32_t i = 0; i < page->frameCount; ++i) {
    const Frame* frame = page->frames[i];
    if (frame != nullptr && frame->Current() != nullptr && frame->Current()->active != 0) return true;
  }
  return false;
}

bool CurrentPageHasActiveControl() {
  const Page* page =
      ActiveApplication != nullptr ? ApplicationPage(ActiveApplication, ActiveApplication->currentPage) : nullptr;
  return page != nullptr && PageHasActiveControl(page);
}

void PageUpdateHelp(Page* page) {
  SetPageFrameText(page, FrameType::kHelpArea, kOwnHiiHandle, kEmptyString);
  const Frame* area = PageFrame(page, FrameType::kControlArea);
  const Control* current = area != nullptr ? area->Current() : nullptr;
  if (current != nullptr && current->focus != 0 && current->record.help != 0) {
    SetPageFrameText(page, FrameType::kHelpArea, current->record.handle, current->record.help);
  }
}

void PageRecreateActiveControl(Page* page) {
  Frame* area = PageFrame(page, FrameType::kControlArea);
  Control* current = area != nullptr ? area->Current() : nullptr;
  if (current == nullptr || current->active == 0) return;
  const ControlRecord record = current->record;
  const ControlTypeEntry* entry = FindControlType(record.type);
  if (entry == nullptr) return;
  const uint32_t slot = area->current;
  Object* old = current;
  DestroyObject(old);
  area->controls[slot] = nullptr;
  Object* made = nullptr;
  if (Failed(entry->methods->Create(&made))) return;
  if (entry->hasCallback != 0) {
    entry->methods->SetCallback(made, reinterpret_cast<uint64_t>(area), entry->callback, entry->callbackRecord);
  }
  if (Failed(entry->methods->Initialize(made, &record))) {
    DestroyObject(made);
    return;
  }
  auto* control = static_cast<Control*>(made);
  control->frameKind = static_cast<FrameKind>(area->layout.type);
  entry->methods->SetPosition(control, static_cast<uint16_t>(area->layout.left + FrameIndent), area->layout.top);
  area->controls[slot] = control;
  FrameSetFocus(area, slot);
}

Status PageDraw(Object* object) {
  auto* page = static_cast<Page*>(object);
  PageUpdateHelp(page);
  const ScreenStringRecord& screen = Database().screen;
  if (page->header.reserved0 != 0) {
    SetPageFrameText(page, FrameType::kTitleLine, page->header.handle, page->header.reserved0);
  } else {
    SetPageFrameText(page, FrameType::kTitleLine, kOwnHiiHandle,
                     screen.setupTitle != 0 ? screen.setupTitle : str::kSetupTitle);
  }
  SetPageFrameText(page, FrameType::kNavigationHelp, kOwnHiiHandle, str::kNavigationKeys);
  SetPageFrameText(page, FrameType::kStatusLine, kOwnHiiHandle,
                   screen.versionLine != 0 ? screen.versionLine : str::kVersionLine);
  if (Application* application = ActiveApplication;
      application != nullptr && application->redraw != 0 && application->redrawReason != 0) {
    if (application->redrawReason == kRedrawRecreateControl) PageRecreateActiveControl(page);
    application->redrawReason = 0;
  }
  Frame* area = PageFrame(page, FrameType::kControlArea);
  // While a popup is open or an edit runs, only the control area is drawn again.
  if (area != nullptr && PageHasActiveControl(page)) return FrameDraw(area);
  const uint32_t before = area != nullptr ? area->current : kNoControl;
  for (uint32_t i = 0; i < page->frameCount; ++i) {
    Frame* frame = page->frames[i];
    if (frame == nullptr) continue;
    FrameDraw(frame);
    // The help area follows the control that ends up with the focus.
    if (frame == area && area->current != before) {
      PageUpdateHelp(page);
    }
  }
  return EFI_SUCCESS;
}

namespace {

bool IsEscape(const ActionRecord& action) {
  if (action.IsKey()) return MapKeyToAction(action.key) == ActionCode::kEscape;
  return action.IsPointer() && MapPointerToAction(action.pointer) == ActionCode::kEscape;
}

// The page Esc returns to: the one the user came from, else the page's parent.
uint32_t PageBehind(const Page* page) {
  NavigationEntry entry{};
  if (Succeeded(FindNavigationEntry(page->header.pageNumber, nullptr, &entry)) &&
      entry.previousNumber != kNoPredecessor && entry.previous != nullptr) {
    return entry.previousNumber;
  }
  return page->header.parentPage;
}

bool WarningHoldsPage(const Page* page) {
  const PageRecord* own = Forms().pages.Present() ? Forms().pages.Page(page->header.pageNumber) : nullptr;
  return own != nullptr && ShowPageWarnings(*own);
}

// Back from a page that has a parent other than itself, unless a warning holds the user there.
void StepBack(Page* page) {
  if (WarningHoldsPage(page)) return;
  FocusFirstOf(PageFrame(page, FrameType::kControlArea));
  BrowserCurrentPage = static_cast<uint16_t>(PageBehind(page));
  BrowserRedrawRequested = true;
}

Status Escape(Page* page) {
  const uint32_t self = page->header.pageNumber;
  const uint32_t parent = page->header.parentPage;
  if (parent == self) return EFI_SUCCESS;
  if (parent != kRootPage) {
    StepBack(page);
    return EFI_SUCCESS;
  }
  // A top page goes back only along the way the user came; with none, the user asks to leave.
  NavigationEntry entry{};
  if (ActiveApplication == nullptr || ApplicationPage(ActiveApplication, self) == nullptr ||
      Failed(FindNavigationEntry(self, nullptr, &entry)) || entry.previousNumber == kNoPredecessor ||
      entry.previous == nullptr) {
    return EFI_ABORTED;
  }
  BrowserCurrentPage = static_cast<uint16_t>(entry.previousNumber);
  BrowserRedrawRequested = true;
  return EFI_SUCCESS;
}

// A page just switched to hears FORM_OPEN on its interactive questions and runs its READ expressions.
void OpenSwitchedPage(uint16_t number) {
  if (!Forms().pages.Present()) return;
  const PageRecord* record = Forms().pages.Page(number);
  if (record != nullptr && record->ServesForm()) {
    const PageRecord header = *record;
    const bool wasActive = CallbackActive;
    CallbackActive = true;
    uint16_t resume = 0;
    // A driver that rebuilds its forms moves the page: it is found again by its form.
    while (record != nullptr && CallPageCallbacks(*record, EngineAction::FormOpen, resume) == EFI_NOT_READY) {
      record = FindPageByForm(reinterpret_cast<HiiHandle>(header.handle), header.formId);
    }
    CallbackActive = wasActive;
  }
  RunReadExpressionsOfPage(BrowserCurrentPage);
}

}  // namespace

Status PageHandleAction(Object* object, ActionSource* source) {
  auto* page = static_cast<Page*>(object);
  const uint32_t from = page->header.pageNumber;
  static constexpr FrameType kOrder[] = {FrameType::kControlArea,    FrameType::kTitleLine, FrameType::kHelpArea,
                                         FrameType::kNavigationHelp, FrameType::kTabLine,   FrameType::kStatusLine};
  Status status = EFI_UNSUPPORTED;
  for (const FrameType type : kOrder) {
    Frame* frame = PageFrame(page, type);
    if (frame != nullptr && FrameHandleAction(frame, source) == EFI_SUCCESS) {
      status = EFI_SUCCESS;
      break;
    }
  }
  if (Failed(status)) {
    ActionRecord& action = source->pending;
    if ((page->header.flags & page_flag::kModal) != 0) {
      if (action.IsKey()) action.kind = ActionKind::kNone;
    } else if (IsEscape(action)) {
      status = Escape(page);
    }
  }
  // Forms that drivers changed meanwhile are taken in once no popup or edit is open.
  static bool processing = false;
  if (HiiNotificationsPending() && !PageHasActiveControl(page)) {
    if (processing) {
      status = EFI_SUCCESS;
    } else {
      processing = true;
      status = ProcessHiiNotifications();
      processing = false;
    }
  }
  if (status != EFI_SUCCESS) return status;
  PushNavigationEntry(from, BrowserCurrentPage);
  if (BrowserCurrentPage != from) OpenSwitchedPage(BrowserCurrentPage);
  return status;
}

Status PageGoBack(Page* page) {
  const uint32_t self = page->header.pageNumber;
  const uint32_t parent = page->header.parentPage;
  if (parent == kRootPage) {
    if (!SettingsChangedFlag) {
      if (!ChangesSavedFlag) ResetRequiredFlag = false;
      DiscardChanges(false);
      ChangesSavedFlag = false;
      page->exitRequested = 1;
    } else {
      page->exitRequested = DiscardChangesConfirmed() ? 1 : 0;
    }
    return EFI_SUCCESS;
  }
  if (parent == self) return EFI_SUCCESS;
  StepBack(page);
  PushNavigationEntry(self, BrowserCurrentPage);
  return EFI_SUCCESS;
}

}  // namespace foyer
