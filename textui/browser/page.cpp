#include "textui/browser/page.h"

#include <cstring>

#include "engine/expressions/conditions.h"
#include "engine/forms/setup_database.h"
#include "engine/strings/strings.h"
#include "strings/foyer/browser.h"
#include "strings/foyer/engine.h"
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
  Frame* frame = PageFrame(page, type);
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

void PageUpdateHelp(Page* page) {
  SetPageFrameText(page, FrameType::kHelpArea, kOwnHiiHandle, kEmptyString);
  const Frame* area = PageFrame(page, FrameType::kControlArea);
  const Control* current = area != nullptr ? area->Current() : nullptr;
  if (current != nullptr && current->focus != 0 && current->record.help != 0) {
    SetPageFrameText(page, FrameType::kHelpArea, current->record.handle, current->record.help);
  }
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

Status PageHandleAction(Object* object, ActionSource* source) {
  auto* page = static_cast<Page*>(object);
  static constexpr FrameType kOrder[] = {FrameType::kControlArea,    FrameType::kTitleLine, FrameType::kHelpArea,
                                         FrameType::kNavigationHelp, FrameType::kTabLine,   FrameType::kStatusLine};
  for (const FrameType type : kOrder) {
    Frame* frame = PageFrame(page, type);
    if (frame != nullptr && FrameHandleAction(frame, source) == EFI_SUCCESS) return EFI_SUCCESS;
  }
  ActionRecord& action = source->pending;
  if ((page->header.flags & page_flag::kModal) != 0) {
    if (action.IsKey()) action.kind = ActionKind::kNone;
    return EFI_UNSUPPORTED;
  }
  if (!action.IsKey() || MapKeyToAction(action.key) != ActionCode::kEscape) return EFI_UNSUPPORTED;
  return PageGoBack(page);
}

Status PageGoBack(Page* page) {
  if (page->header.parentPage == page->header.pageNumber) return EFI_SUCCESS;
  if (page->header.pageNumber != kRootPage) {
    const PageRecord* own = Forms().pages.Present() ? Forms().pages.Page(page->header.pageNumber) : nullptr;
    if (own != nullptr && ShowPageWarnings(*own)) return EFI_SUCCESS;
    FocusFirstOf(PageFrame(page, FrameType::kControlArea));
    BrowserCurrentPage = page->header.parentPage;
    BrowserRedrawRequested = true;
    return EFI_SUCCESS;
  }
  page->exitRequested = 1;
  return EFI_ABORTED;
}

}  // namespace foyer
