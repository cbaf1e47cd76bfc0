// The form pages: each built from its form's questions when first opened, kept for the run, pointed at the new
// records when the engine rebuilds its lists, retired when its questions are gone, and shown one at a time.

#include <algorithm>

#include "engine/forms/ifr_walk.h"
#include "engine/values/callbacks.h"
#include "engine/values/form_updates.h"
#include "guisetup/core/entry.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/core/mapping.h"
#include "guisetup/screens/advanced_internal.h"
#include "guisetup/screens/favorites.h"
#include "guisetup/screens/screen_kit.h"
#include "guisetup/screens/search.h"
#include "platform/services/status_code.h"
#include "widgets/controls/value_button.h"
#include "widgets/core/application.h"

namespace foyer::gui {

using namespace advanced;

namespace {

// The questions of a page that become its rows, in order.
std::vector<RowSource> RowSourcesOf(const PageRecord& record) {
  std::vector<RowSource> sources;
  for (uint32_t i = 0; i < record.controlCount; ++i) {
    const ControlRecord* control = Forms().controls.At(record.ControlOffset(i));
    if (control == nullptr) continue;
    const ControlType type = control->Type();
    if (type == ControlType::Locked || type == ControlType::InconsistentCheck || type == ControlType::NoSubmitCheck ||
        type == ControlType::Rule) {
      continue;
    }
    if (IsControlPermanentlyHidden(*control)) continue;
    sources.push_back({control, control->questionId, static_cast<uint8_t>(type)});
  }
  return sources;
}

// How many hidden form pages keep their pixels.
constexpr size_t kPagesKeptDrawn = 2;

void KeepPixelsOf(GuiNode* page) {
  std::erase(recentPages, page);
  recentPages.insert(recentPages.begin(), page);
  if (CView* view = page->View()) view->SetKeepPixelsWhileHidden(true);
  if (recentPages.size() <= kPagesKeptDrawn) return;
  GuiNode* oldest = recentPages.back();
  recentPages.pop_back();
  if (CView* view = oldest->View()) {
    view->SetKeepPixelsWhileHidden(false);
    if (!view->GetVisible()) view->ReleaseSurfaces();
  }
}

// The back row names the page, no question: while it has the focus the help line is empty, as on a page just opened.
int64_t ShowPagePathHelp(GuiItem*, const void*) {
  ShowHelpOf(nullptr);
  return 0;
}

GuiNode* BuildFormPage(uint16_t number) {
  GuiRun& run = CurrentRun();
  const PageRecord* record = FindPageByIndex(number);
  if (record == nullptr || !record->ServesForm() || run.advancedPage == nullptr) return nullptr;
  if (record->formId == kRootFormId && FindPageByFormId(kRootFormId) == record) {
    mainPage = number;
    return nullptr;
  }
  GuiNode* area = NodeFindByObjectId(run.advancedPage, object::kFormArea);
  if (area == nullptr) return nullptr;
  auto item = NewCustomItem(item_kind::kTabPage);
  item->pageIndex = number;
  item->formId = record->formId;
  item->Payload().page = record;
  GuiNode* page = Child(area, kPageNode, object::kFormPage, std::move(item));
  auto listItem = NewCustomItem(item_kind::kSubPage);
  listItem->pageIndex = number;
  listItem->formId = record->formId;
  GuiNode* rows = Child(page, kVerticalListNode, object::kRowList, std::move(listItem));
  if (record->parentPage != mainPage && record->parentPage != 0) {
    GuiNode* back = Child(rows, kFlowNode, object::kBackRow, NewQuestionItem(item_kind::kRowGroup, nullptr));
    back->item->rowHandler = &ShowPagePathHelp;
    back->hasCallback = true;
    auto payload = std::make_unique<GuiItemPayload>();
    payload->page = record;
    payload->pageNumber = number;
    payload->formId = record->formId;
    payload->parentPage = record->parentPage;
    payload->handlers[kOnActivate] = &OnBackButton;
    GuiNode* button =
        Child(back, kValueButtonNode, object::kBackButton, NewCustomItem(item_kind::kPagePath, std::move(payload)));
    button->valueType = kValueText;
    button->hasCallback = true;
  }
  std::vector<RowSource> sources = RowSourcesOf(*record);
  // A heading over lists that have no entries here heads nothing, and goes: the last heading built, and whether a
  // list was expanded under it. The rows that mark where a list's entries go are never shown.
  GuiNode* heading = nullptr;
  bool listUnderHeading = false;
  const auto headsNothing = [](const GuiNode* node) {
    for (const GuiNode* row = node->nextSibling; row != nullptr; row = row->nextSibling) {
      if (!HasItem(*row) || row->item->conditionState != kStateHidden) return false;
    }
    return true;
  };
  const auto dropEmptyHeading = [&] {
    if (heading != nullptr && listUnderHeading && headsNothing(heading)) {
      NodeRemoveChild(rows, heading);
      FreeNodeTree(heading);
    }
    heading = nullptr;
    listUnderHeading = false;
  };
  for (const RowSource& source : sources) {
    const ControlRecord& control = *source.control;
    const SpecialControlRecord* special = nullptr;
    if (IsDynamicQuestion(control, &special)) {
      GuiNode* none = nullptr;
      ExpandDynamicQuestion(rows, none, control, *special, true);
      listUnderHeading = true;
      continue;
    }
    const bool subtitle = OpOf(OpcodeOf(control)) == IfrOp::Subtitle;
    if (subtitle) dropEmptyHeading();
    GuiNode* row = BuildQuestionRow(rows, control);
    if (subtitle) heading = row;
  }
  dropEmptyHeading();
  // The favourites form lists the questions of the shortlist.
  if (record->formId == kShortlistFormId && FindPageByFormId(kShortlistFormId) == record) BuildFavoriteItemRows(rows);
  ApplyPropertyTable(page, kFormTable);
  formPages.add(number, page, std::move(sources));
  return page;
}

// The page's rows, and everything that names its page number, move to the number the rebuild gave it.
void RenumberFormPage(GuiNode* page, const PageRecord& record) {
  ForEachNode(page, [&](GuiNode* each) {
    if (!HasItem(*each)) return;
    GuiItem& item = *each->item;
    if (item.kind == item_kind::kTabPage || item.kind == item_kind::kSubPage) item.pageIndex = record.pageNumber;
    if (item.payload != nullptr && (item.kind == item_kind::kTabPage || item.kind == item_kind::kPagePath)) {
      item.payload->page = &record;
      item.payload->pageNumber = record.pageNumber;
      item.payload->parentPage = record.parentPage;
    }
  });
}

// Points the page's rows at the records of the new lists, in order. False when the questions differ.
bool RebindFormPage(GuiNode* page, const std::vector<RowSource>& before, const PageRecord& record) {
  const std::vector<RowSource> after = RowSourcesOf(record);
  if (after != before) return false;
  ForEachNode(page, [&](GuiNode* each) {
    if (!HasItem(*each) || each->item->source != kSourceQuestion || each->item->copy != nullptr) return;
    for (size_t i = 0; i < before.size(); ++i) {
      if (each->item->control == before[i].control) {
        each->item->control = after[i].control;
        break;
      }
    }
  });
  RenumberFormPage(page, record);
  return true;
}

// No row of the page may reach a record that is gone, until the page itself goes.
void RetireFormPage(GuiNode* page) {
  ForEachNode(page, [](GuiNode* each) {
    if (HasItem(*each) && each->item->source == kSourceQuestion && each->item->copy == nullptr)
      each->item->control = nullptr;
  });
  if (CView* view = page->View()) view->SetVisible(false);
  ForgetSearchReturnPage(page);
  retiredPages.push_back(page);
}

uint16_t Moved(uint16_t number) {
  const uint16_t moved = PageNumberAfterRebuild(number);
  return moved != kNoPage && FindPageByIndex(moved) != nullptr ? moved : kNoPage;
}

}  // namespace

void RebindFormPages() {
  GuiRun& run = CurrentRun();
  FormPages kept;
  for (size_t i = 0; i < formPages.pages.size(); ++i) {
    const auto [number, page] = formPages.pages[i];
    const uint16_t moved = Moved(number);
    const PageRecord* record = moved != kNoPage ? FindPageByIndex(moved) : nullptr;
    // The favourites form's rows are questions of other forms: it is built again from the list.
    const bool favorites = record != nullptr && record->formId == kShortlistFormId;
    if (record != nullptr && !favorites && RebindFormPage(page, formPages.sources[i], *record)) {
      kept.add(moved, page, RowSourcesOf(*record));
      continue;
    }
    RetireFormPage(page);
    if (page == run.currentFormPage) {
      // Built again by the next pass; when the form is gone, its parent.
      const bool known = HasItem(*page) && page->item->payload != nullptr;
      pageToReopen = moved != kNoPage ? moved : Moved(known ? page->item->payload->parentPage : kNoPage);
      run.currentFormPage = nullptr;
      run.currentItem = nullptr;
    }
    if (page == run.previousFormPage) run.previousFormPage = nullptr;
  }
  formPages = std::move(kept);
  GuiNode* bar = NodeFindByObjectId(run.advancedPage, object::kTabBar);
  for (GuiNode* tab = bar != nullptr ? bar->firstChild : nullptr; tab != nullptr; tab = tab->nextSibling) {
    if (!HasItem(*tab) || tab->item->payload == nullptr) continue;
    GuiItemPayload& payload = *tab->item->payload;
    payload.pageNumber = Moved(payload.pageNumber);
    const uint16_t remembered = Moved(static_cast<uint16_t>(payload.number));
    payload.number = remembered != kNoPage ? remembered : payload.pageNumber;
  }
  for (FormHistoryEntry& entry : history) entry.page = Moved(entry.page);
  std::erase_if(history, [](const FormHistoryEntry& entry) { return entry.page == kNoPage; });
  if (const uint16_t moved = Moved(run.currentFormPageNumber); moved != kNoPage) run.currentFormPageNumber = moved;
  if (const uint16_t moved = Moved(mainPage); moved != kNoPage) mainPage = moved;
  ForgetTreeMapQuestions();
  RebindSearchResults();
}

bool HasRetiredFormPages() { return !retiredPages.empty() || pageToReopen != kNoPage; }

void ReopenFormPageLater(uint16_t pageNumber) { pageToReopen = pageNumber; }

void DestroyRetiredFormPages() {
  GuiRun& run = CurrentRun();
  for (GuiNode* page : std::exchange(retiredPages, {})) {
    if (run.rememberedItem != nullptr && NodeFindByItem(run.rememberedItem, page) != nullptr)
      run.rememberedItem = nullptr;
    std::erase(recentPages, page);
    DestroyNode(page);
  }
  uint16_t reopen = std::exchange(pageToReopen, kNoPage);
  if (reopen == kNoPage && run.currentFormPage == nullptr) {
    // The form shown and its parent are gone: the first tab.
    GuiNode* bar = NodeFindByObjectId(run.advancedPage, object::kTabBar);
    if (bar != nullptr && bar->firstChild != nullptr && HasItem(*bar->firstChild) && bar->firstChild->item->payload)
      reopen = bar->firstChild->item->payload->pageNumber;
  }
  if (reopen != kNoPage) OpenFormByIndex(reopen);
}

void BuildFormItems(uint16_t first, uint16_t last) {
  for (uint16_t number = first; number < last; ++number) {
    if (formPages.contains(number)) continue;
    BuildFormPage(number);
  }
}

GuiNode* FindFormPageNode(uint16_t pageNumber) {
  const auto it = formPages.find(pageNumber);
  if (it == formPages.end()) return nullptr;
  const PageRecord* record = FindPageByIndex(pageNumber);
  if (record == nullptr || record->handle == kRemovedPageHandle) return nullptr;
  return it->second;
}

GuiNode* FindFormPageNodeByFormId(uint16_t formId) {
  if (const PageRecord* record = FindPageByFormId(formId)) return FindFormPageNode(record->pageNumber);
  for (const auto& [number, node] : formPages) {
    if (HasItem(*node) && node->item->formId == formId) return node;
  }
  return nullptr;
}

void HideAllFormPages() {
  for (const auto& [number, node] : formPages) {
    if (CView* view = node->View()) view->SetVisible(false);
  }
}

CView* FindRememberedFocusControl(GuiNode* formPage) {  // see ShowRowHelp for the keys
  if (formPage == nullptr || !HasItem(*formPage)) return nullptr;
  const auto keys = formPage->item->rememberedKeys;
  const uint64_t formSetIndex = keys[1] & ((uint64_t{1} << kRememberedCopyShift) - 1);
  uint64_t skip = keys[1] >> kRememberedCopyShift;
  GuiNode* rows = NodeFindActiveSubpage(formPage);
  CView* found = nullptr;
  ForEachNode(rows, [&](GuiNode* each) {
    if (found != nullptr || !HasItem(*each) || each->item->kind != item_kind::kRowGroup) return;
    const ControlRecord* control = each->item->control;
    if (control == nullptr || control->sequence != keys[0] || control->formSetIndex != formSetIndex) return;
    if (skip > 0) {
      --skip;
      return;
    }
    for (GuiNode* child = each->firstChild; child != nullptr && found == nullptr; child = child->nextSibling) {
      if (child->View() != nullptr && child->View()->GetFocusable()) found = child->View();
    }
  });
  return found;
}

namespace {

// Scrolls the list of rows so that the view's top comes to the screen line, as far as the list reaches.
void ScrollRowsTo(GuiNode* rows, CView* view, int32_t screenY) {
  CView* items = rows != nullptr && rows->widget != nullptr ? rows->widget->GetContainerView() : nullptr;
  CView* viewport = items != nullptr ? items->GetParent() : nullptr;
  if (viewport == nullptr || !items->IsAncestorOf(view)) return;
  const int32_t lowest = std::min(0, viewport->GetHeight() - items->GetHeight());
  items->SetY(std::clamp(items->GetY() + screenY - view->ScreenY(), lowest, 0));
}

// The first control of the form page that takes the keys now.
CView* FirstFocusableRow(GuiNode* page) {
  CView* focus = nullptr;
  ForEachNode(page, [&focus](GuiNode* each) {
    if (focus == nullptr && each->View() != nullptr && each->View()->GetFocusable() && each->widget != nullptr &&
        each->widget->GetState() == kStateNormal) {
      focus = each->View();
    }
  });
  return focus;
}

}  // namespace

CView* OpenFormByIndex(uint16_t pageNumber) {
  GuiRun& run = CurrentRun();
  StopPageSlide();
  GuiNode* page = FindFormPageNode(pageNumber);
  if (page == nullptr) {
    BuildFormItems(pageNumber, pageNumber + 1);
    page = FindFormPageNode(pageNumber);
  }
  if (page == nullptr || run.advancedPage == nullptr) return nullptr;
  if (favoritesMode && pageNumber != run.currentFormPageNumber) {
    if (favoritesStep == FavoritesStep::kForward) ++favoritesDepth;
    if (favoritesStep == FavoritesStep::kBack && favoritesDepth > 0) --favoritesDepth;
  }
  favoritesStep = FavoritesStep::kForward;
  // The page shown, opened again: its rows may be built anew, and the focused row stays where the user saw it,
  // whatever rows above it came or went.
  const CView* pinned = page == run.currentFormPage ? FindRememberedFocusControl(page) : nullptr;
  const int32_t pinnedY = pinned != nullptr ? pinned->ScreenY() : 0;
  HideAllFormPages();
  RememberTabPage(pageNumber);
  run.currentItem = page->item;
  run.currentFormPageNumber = pageNumber;
  CurrentFormPage = pageNumber;  // the form that a driver's form-level requests act on
  const PageRecord* record = FindPageByIndex(pageNumber);
  // Taken before the page is read: its read-outs are read while their tab is the current one.
  if (record != nullptr) run.currentTopFormId = GetTopLevelFormId(pageNumber);
  NodeTreeSyncValues(page);
  if (record != nullptr) FillFormPage(page, *record);
  const bool fresh = page->View() == nullptr;
  if (fresh) {
    NodeTreeCreateWidgets(page);
    NodeTreeApply(page, ApplyMode::kBind);
    NodeTreeApply(page, ApplyMode::kRefreshValue);
  }
  run.previousFormPage = run.currentFormPage;
  run.currentFormPage = page;
  if (run.basePage != run.advancedPage) run.basePage = run.advancedPage;
  if (ShownPage() != run.advancedPage) GuiShowPage(run.advancedPage);
  CApplication::Instance().ClearFocusChain();
  NodeTreeRefresh(run.advancedPage);
  ForEachNode(run.advancedPage, [](GuiNode* each) {
    if (each->widget != nullptr && each->View() != nullptr && each->View()->GetVisible()) each->widget->RegisterFocus();
  });
  KeepPixelsOf(page);
  if (CView* view = page->View()) {
    view->SetVisible(true);
    view->BringToFront();
  }
  SelectTabByFormId(favoritesMode ? kShortlistFormId : run.currentTopFormId);
  if (record != nullptr) DebugPrint(u"setup form %d of %d", record->formId, run.currentTopFormId);
  // Focus the first row that takes it.
  CView* focus = FindRememberedFocusControl(page);
  if (focus != nullptr && pinned != nullptr) ScrollRowsTo(NodeFindActiveSubpage(page), focus, pinnedY);
  if (focus == nullptr) focus = FirstFocusableRow(page);
  if (focus != nullptr) CApplication::Instance().SetFocusView(focus);
  return focus;
}

CView* RowToFocusAgain(GuiNode* page) {
  const GuiRun& run = CurrentRun();
  // The advanced page's item is the form page, which takes no keys itself: they go to its row.
  if (page == nullptr || page != run.advancedPage || run.currentFormPage == nullptr) return nullptr;
  CView* row = FindRememberedFocusControl(run.currentFormPage);
  return row != nullptr ? row : FirstFocusableRow(run.currentFormPage);
}

void ShowPageAgain(GuiNode* page, GuiItem* focus) {
  GuiShowPage(page, focus);
  if (CView* row = RowToFocusAgain(page)) CApplication::Instance().SetFocusView(row);
}

void ApplyFormRowProperties(GuiNode* rows) { ApplyPropertyTable(rows, kFormTable); }

}  // namespace foyer::gui
