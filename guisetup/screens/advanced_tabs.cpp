// The bar of menu tabs over the form pages: one tab per top-level form, the tab of the form shown marked, and each
// tab remembering the form last opened under it.

#include <algorithm>

#include "engine/values/form_browser.h"
#include "guisetup/core/entry.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/screens/advanced_internal.h"
#include "guisetup/screens/favorites.h"
#include "guisetup/screens/screen_kit.h"
#include "guisetup/upcalls.h"
#include "widgets/controls/value_button.h"
#include "widgets/core/application.h"
#include "widgets/core/ui_scale.h"

namespace foyer::gui {

using namespace advanced;

namespace {

bool ShownBySendForm(const PageRecord& page) {
  const auto& shown = ShownHandleList();
  return std::find(shown.begin(), shown.end(), reinterpret_cast<HiiHandle>(page.handle)) != shown.end();
}

}  // namespace

namespace advanced {

void BuildMenuTabs(GuiNode* page) {
  GuiNode* bar = NodeFindByObjectId(page, object::kTabBar);
  if (bar == nullptr) return;
  const GuiRun& run = CurrentRun();
  const PageList& pages = Forms().pages;
  const auto addTab = [bar](const PageRecord& record, ItemHandler handler) {
    auto payload = std::make_unique<GuiItemPayload>();
    payload->formId = record.formId;
    payload->pageNumber = record.pageNumber;
    payload->parentPage = record.parentPage;
    payload->number = record.pageNumber;
    payload->handlers[kOnActivate] = handler;
    if (const FormSetGuidEntry* entry = Forms().formSets.Entry(record.formSetIndex)) payload->formSet = entry->guid;
    GuiNode* tab =
        Child(bar, kValueButtonNode, object::kMenuTab, NewCustomItem(item_kind::kMenuTab, std::move(payload)));
    tab->valueType = kValueText;
    tab->elementId = kTabElement;
    tab->hasCallback = true;
  };
  mainPage = 0;
  for (uint32_t number = 0; number < pages.Count(); ++number) {
    const PageRecord* record = pages.Page(static_cast<uint16_t>(number));
    if (record == nullptr || record->handle == kEmptyPageHandle) continue;
    if (record->formId == kRootFormId && FindPageByFormId(kRootFormId) == record) {
      mainPage = record->pageNumber;
      continue;
    }
    if (record->parentPage != 0 && record->parentPage != mainPage) continue;
    if ((record->flags & page_flag::kTopLevel) != 0 && !run.sendForm) continue;
    if (run.sendForm && !ShownBySendForm(*record)) continue;
    const bool favorites = record->formId == kShortlistFormId && FindPageByFormId(kShortlistFormId) == record;
    addTab(*record, favorites ? &OnShortlistTab : &OnMenuTabSelected);
  }
  ApplyPropertyTable(bar, kTabTable);
}

void ShowHelpOf(const ControlRecord* control);

}  // namespace advanced

void RememberTabPage(uint16_t pageNumber) {
  GuiNode* bar = NodeFindByObjectId(CurrentRun().advancedPage, object::kTabBar);
  if (favoritesMode) {
    // Every form opened from the favourites form belongs to its tab.
    for (GuiNode* tab = bar != nullptr ? bar->firstChild : nullptr; tab != nullptr; tab = tab->nextSibling) {
      if (HasItem(*tab) && tab->item->Payload().formId == kShortlistFormId) tab->item->Payload().number = pageNumber;
    }
    return;
  }
  uint16_t top = pageNumber;
  for (int guard = 0; guard < 64; ++guard) {
    const PageRecord* record = FindPageByIndex(top);
    if (record == nullptr || record->parentPage == mainPage || record->parentPage == 0) break;
    top = record->parentPage;
  }
  const PageRecord* record = FindPageByIndex(top);
  if (record == nullptr || bar == nullptr) return;
  for (GuiNode* tab = bar->firstChild; tab != nullptr; tab = tab->nextSibling) {
    if (HasItem(*tab) && tab->item->Payload().pageNumber == top) tab->item->Payload().number = pageNumber;
  }
}

void SelectTabByFormId(uint16_t formId) {
  GuiNode* bar = NodeFindByObjectId(CurrentRun().advancedPage, object::kTabBar);
  if (bar == nullptr) return;
  // A tab is as wide as its title needs, in whatever language. Where the titles of a language need more than the
  // bar, the tabs first give up their least width, then share the room about their titles, down to a little; past
  // that the bar scrolls.
  int32_t titles = 0, count = 0;
  for (GuiNode* tab = bar->firstChild; tab != nullptr; tab = tab->nextSibling) {
    if (!HasItem(*tab) || tab->widget == nullptr) continue;
    titles += static_cast<int32_t>(static_cast<CValueButton*>(tab->widget)->Label()->MeasureWidth());
    ++count;
  }
  const int32_t barWidth = bar->View() != nullptr ? bar->View()->GetWidth() : 0;
  int32_t least = static_cast<int32_t>(static_cast<float>(kTabWidth) * UiScaleX), padding = kTabPadding;
  const auto total = [&] {
    int32_t sum = 0;
    for (GuiNode* tab = bar->firstChild; tab != nullptr; tab = tab->nextSibling) {
      if (!HasItem(*tab) || tab->widget == nullptr) continue;
      sum += std::max(least,
                      static_cast<int32_t>(static_cast<CValueButton*>(tab->widget)->Label()->MeasureWidth()) + padding);
    }
    return sum;
  };
  if (count > 0 && barWidth > 0 && total() > barWidth) {
    least = 0;
    if (titles + count * padding > barWidth) padding = std::max(kTabLeastPadding, (barWidth - titles) / count);
  }
  for (GuiNode* tab = bar->firstChild; tab != nullptr; tab = tab->nextSibling) {
    if (!HasItem(*tab) || tab->widget == nullptr) continue;
    auto* button = static_cast<CValueButton*>(tab->widget);
    const auto needed = static_cast<int32_t>(button->Label()->MeasureWidth()) + padding;
    const int32_t width = std::max(least, needed);
    if (button->GetView()->GetWidth() != width) {
      button->textAreaWidth = width;
      button->GetView()->SetWidth(width);
    }
    const bool chosen = tab->item->Payload().formId == formId;
    tab->widget->focusedMark = chosen;
    tab->widget->UpdateStateColors();
    if (!chosen) continue;
    lastTab = tab->item;
    // Left and Right step along the bar from the tab shown, wherever on the page the focus is.
    if (bar->widget != nullptr) bar->widget->GetView()->SetFocusLink(tab->widget->GetView());
  }
}

bool FocusLastActivatedTab() {
  if (lastTab == nullptr) return false;
  GuiNode* tab = NodeFindByItem(lastTab, CurrentRun().advancedPage);
  if (tab == nullptr || tab->View() == nullptr) return false;
  return CApplication::Instance().SetFocusView(tab->View());
}

namespace {

// Opens the page that a tab recorded, sliding it in when the tab group changes and the owner asked for slides.
void SelectTab(GuiItem* item) {
  GuiRun& run = CurrentRun();
  const uint16_t before = run.currentTopFormId;
  HideAllFormPages();
  StopPageSlide();
  OpenFormByIndex(static_cast<uint16_t>(item->payload->number));
  const bool slides = &ReadSetupToggle != nullptr && ReadSetupToggle();
  if (before != run.currentTopFormId && slides) StartPageSlide();
  lastTab = item;
}

}  // namespace

int64_t OnMenuTabSelected(GuiItem* item, const void*) {
  if (item == nullptr || item->payload == nullptr) return 0;
  favoritesMode = false;
  SelectTab(item);
  return 0;
}

void EnterFavoritesForm(GuiItem* tab, bool changed) {
  favoritesMode = true;
  favoritesStep = FavoritesStep::kEnter;
  if (changed) favoritesDepth = 0;
  if (tab != nullptr && tab->payload != nullptr) {
    // A changed form starts again at its own rows.
    if (changed) tab->payload->number = tab->payload->pageNumber;
    SelectTab(tab);
    return;
  }
  if (GuiNode* formPage = FindFormPageNodeByFormId(kShortlistFormId); formPage != nullptr && HasItem(*formPage)) {
    OpenFormByIndex(formPage->item->pageIndex);
  }
}

}  // namespace foyer::gui
