#include "textui/browser/tab_bar.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/expressions/conditions.h"
#include "engine/forms/setup_database.h"
#include "engine/strings/strings.h"
#include "engine/strings/text_width.h"
#include "textui/browser/application.h"
#include "textui/browser/navigation.h"
#include "textui/browser/question_controls.h"
#include "textui/objects/action_source.h"
#include "textui/objects/colors.h"
#include "textui/objects/statement.h"
#include "textui/screen/screen.h"
#include "textui/screen/text.h"

namespace foyer {
namespace {

constexpr char16_t kMoreLeft = u'\u25C4', kMoreRight = u'\u25BA';
constexpr uint8_t kGreyForeground = 0x08;

bool IsTopPage(const PageRecord& page) {
  return page.ServesForm() && page.handle != 0 && page.parentPage == 0 && (page.flags & page_flag::kTopLevel) == 0;
}

String TabTitle(const Tab& tab) { return HiiText(reinterpret_cast<HiiHandle>(tab.handle), tab.title); }

size_t TabCells(const Tab& tab, size_t room) { return std::min(room, MeasureCells(TabTitle(tab)) + 2); }

// The first and last tab of the group that holds the selected one.
void FindShownGroup(TabBarCtrl* bar) {
  const size_t room = bar->usableWidth > 2 ? bar->usableWidth - 2u : 1;
  uint32_t first = 0;
  size_t used = 0;
  for (uint32_t i = 0; i < bar->tabCount; ++i) {
    const size_t cells = TabCells(bar->tabs[i], room);
    if (used + cells > room && i > first) {
      if (bar->selected < i) {
        bar->firstShown = first;
        bar->lastShown = i - 1;
        return;
      }
      first = i;
      used = 0;
    }
    used += cells;
  }
  bar->firstShown = first;
  bar->lastShown = bar->tabCount == 0 ? 0 : bar->tabCount - 1;
}

Status TabBarCtrlSelect(TabBarCtrl* bar, uint32_t index) {
  bar->selected = index;
  if (bar->callback != nullptr && bar->callbackRecord != nullptr) {
    const uint16_t page = bar->tabs[index].page;
    WriteAt(MutableByteSpan(static_cast<uint8_t*>(bar->callbackRecord), sizeof(ControlCallbackRecord)),
            kCallbackPageField, page);
    bar->callback(bar->userData, bar, bar->callbackRecord);
  }
  return EFI_SUCCESS;
}

}  // namespace

TabBarCtrlMethods TabBarCtrlClass = {
    {{TabBarCtrlCreate, TabBarCtrlDestroy, TabBarCtrlInitialize, TabBarCtrlDraw, TabBarCtrlHandleAction,
      ObjectSetCallback},
     [](Object* object, uint8_t focus) {
       static_cast<Control*>(object)->focus = focus;
       return EFI_SUCCESS;
     },
     ControlSetPosition,
     TabBarCtrlSetDimensions,
     ControlSetAttributes,
     UnsupportedMethod},
    TabBarCtrlSetTabWidth,
};

Status TabBarCtrlCreate(Object** control) {
  return CreateObjectOf<TabBarCtrl>(control, ControlCreate, &TabBarCtrlClass);
}

Status TabBarCtrlDestroy(Object* object, bool free) {
  auto* bar = static_cast<TabBarCtrl*>(object);
  FreeAndNull(bar->tabs);
  bar->tabCount = 0;
  return ControlDestroy(object, free);
}

Status TabBarCtrlInitialize(Object* object, const void* record) {
  if (record == nullptr) return EFI_UNSUPPORTED;
  auto* bar = static_cast<TabBarCtrl*>(object);
  TRY(ControlInitialize(object, record));
  const PageList& pages = Forms().pages;
  const uint32_t count = pages.Present() ? pages.Count() : 0;
  FreeAndNull(bar->tabs);
  bar->tabCount = 0;
  bar->tabs = static_cast<Tab*>(AllocZeroPool(sizeof(Tab) * std::max<uint32_t>(count, 1)));
  if (bar->tabs == nullptr) return EFI_OUT_OF_RESOURCES;
  // The page shown, or the top page above it.
  uint16_t own = bar->record.page;
  bar->subPage = 0;
  for (uint32_t guard = 0; guard < count; ++guard) {
    const PageRecord* page = pages.Page(own);
    if (page == nullptr || page->parentPage == 0 || page->parentPage == own) break;
    own = page->parentPage;
    bar->subPage = 1;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const PageRecord* page = pages.Page(static_cast<uint16_t>(i));
    if (page == nullptr || !IsTopPage(*page)) continue;
    if (page->pageNumber == own) bar->selected = bar->tabCount;
    bar->tabs[bar->tabCount++] = {page->handle, page->pageNumber, page->title};
  }
  bar->record.help = StatementHelpId(bar->record);
  bar->focus = 0;
  bar->foreground = GetControlColor(14);
  bar->background = GetControlColor(15);
  bar->selectedAttribute = ControlAttribute(GetControlColor(4), GetControlColor(3));
  return EFI_SUCCESS;
}

Status TabBarCtrlDraw(Object* object) {
  auto* bar = static_cast<TabBarCtrl*>(object);
  const uint8_t normal = bar->Attribute();
  const uint8_t selected = bar->selectedAttribute;
  WriteStringAt(bar->column, bar->row, String(bar->usableWidth, u' '), normal);
  const ConditionResult shown = EvaluateControlConditions(bar->record);
  if (shown != ConditionResult::Shown && shown != ConditionResult::GreyedOut) return EFI_UNSUPPORTED;
  if (bar->tabCount == 0) return EFI_SUCCESS;
  FindShownGroup(bar);
  if (bar->firstShown > 0 && bar->subPage == 0)
    WriteStringAt(bar->column, bar->row, String(1, kMoreLeft) + u" ", normal);
  const size_t end = bar->column + (bar->usableWidth > 2 ? bar->usableWidth - 2u : 0);
  size_t at = bar->column + 1u;
  for (uint32_t i = bar->firstShown; i <= bar->lastShown && at < end; ++i) {
    const bool isSelected = i == bar->selected;
    if (bar->subPage != 0 && !isSelected) continue;
    String title = TabTitle(bar->tabs[i]);
    String text = u" " + title + u" ";
    const size_t cells = MeasureCells(text);
    bool last = false;
    if (at + cells > end) {
      const size_t room = end - at;
      text = room > 3 ? text.substr(0, CharsFittingWidth(text, room - 3)) + u"..." : String();
      last = true;
    }
    uint8_t attribute = isSelected ? selected : normal;
    if (shown == ConditionResult::GreyedOut) attribute = static_cast<uint8_t>((attribute & 0xF0) | kGreyForeground);
    WriteStringAt(at, bar->row, text, attribute);
    at += cells;
    if (last) break;
  }
  if (bar->lastShown + 1 < bar->tabCount && bar->subPage == 0 && ScreenColumns > 0) {
    WriteStringAt(ScreenColumns - 1u, bar->row, String(1, kMoreRight), normal);
  }
  DirtyRows.Widen(bar->row, bar->row);
  return shown == ConditionResult::GreyedOut ? static_cast<Status>(3) : EFI_SUCCESS;
}

Status TabBarCtrlHandleAction(Object* object, ActionSource* source) {
  auto* bar = static_cast<TabBarCtrl*>(object);
  const ActionRecord& action = source->pending;
  if (!action.IsKey() || bar->tabCount == 0) return EFI_UNSUPPORTED;
  const PageRecord* page = Forms().pages.Page(bar->record.page);
  if (page != nullptr && (page->flags & page_flag::kModal) != 0) return EFI_UNSUPPORTED;
  const ActionCode code = MapKeyToAction(action.key);
  if (code != ActionCode::kLeft && code != ActionCode::kRight) return EFI_UNSUPPORTED;
  // Below the top page the bar shows the way back, not the other tabs.
  if (bar->subPage != 0) return EFI_SUCCESS;
  const uint32_t count = bar->tabCount;
  return TabBarCtrlSelect(
      bar, code == ActionCode::kLeft ? (bar->selected + count - 1) % count : (bar->selected + 1) % count);
}

Status TabBarCtrlSetDimensions(Object* object, uint16_t width, uint16_t height) {
  auto* bar = static_cast<TabBarCtrl*>(object);
  const auto usable = static_cast<uint16_t>(width > 2 ? width - 2 : 0);
  bar->usableWidth = usable;
  return ControlSetDimensions(object, usable, height);
}

Status TabBarCtrlSetTabWidth(Object* object, uint16_t width) {
  static_cast<TabBarCtrl*>(object)->usableWidth = static_cast<uint16_t>(width > 2 ? width - 2 : 0);
  return EFI_SUCCESS;
}

Status FrameTabCallback(uint64_t, Object*, void* record) {
  if (record == nullptr) return EFI_SUCCESS;
  const ByteSpan bytes(static_cast<const uint8_t*>(record), sizeof(ControlCallbackRecord));
  const auto kind = ReadAt<CallbackKind>(bytes, offsetof(ControlCallbackRecord, kind)).ValueOr(CallbackKind{});
  const uint16_t page = ReadAt<uint16_t>(bytes, kCallbackPageField).ValueOr(0);
  if (kind != CallbackKind::kTab) return EFI_SUCCESS;
  BrowserCurrentPage = page;
  if (Application* application = ActiveApplication) {
    application->currentPage = page;
    application->redraw = 1;
    application->redrawReason = kRedrawTabSwitch;
  }
  // A tab starts a new way through the pages, at its own page.
  ClearNavigationHistory();
  PushNavigationEntry(page, page);
  return EFI_SUCCESS;
}

}  // namespace foyer
