// Where back goes from a form page: the history of the forms opened within each tab, and the slide that brings a
// page in.

#include "guisetup/core/entry.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/screens/advanced_internal.h"
#include "widgets/containers/page_container.h"

namespace foyer::gui {

using namespace advanced;

void PushFormHistory(uint16_t left, uint16_t destination) {
  const FormHistoryEntry entry{left, GetTopLevelFormId(destination)};
  for (size_t i = 0; i < history.size(); ++i) {
    if (history[i].page != left && history[i].page != destination) continue;
    const bool wasLeft = history[i].page == left;
    history.erase(history.begin(), history.begin() + static_cast<ptrdiff_t>(i) + (wasLeft ? 0 : 1));
    return;
  }
  history.insert(history.begin(), entry);
}

uint16_t PopFormHistory(uint16_t page) {
  const uint16_t group = GetTopLevelFormId(page);
  for (size_t i = 0; i < history.size();) {
    if (history[i].group != group) {
      ++i;
      continue;
    }
    const FormHistoryEntry entry = history[i];
    history.erase(history.begin() + static_cast<ptrdiff_t>(i));
    if (entry.page != page && FindPageByIndex(entry.page) != nullptr) return entry.page;
  }
  return 0;
}

uint16_t GetTopLevelFormId(uint16_t page) {
  const PageRecord* record = FindPageByIndex(page);
  constexpr uint16_t kFirstSubPage = 2;
  for (int guard = 0; record != nullptr && guard < 64; ++guard) {
    const PageRecord* parent = FindPageByIndex(record->parentPage);
    if (parent == nullptr || parent->formId == 0 || record->parentPage < kFirstSubPage) break;
    record = parent;
  }
  return record != nullptr ? record->formId : 0;
}

void StartPageSlide() {
  GuiRun& run = CurrentRun();
  StopPageSlide();
  if (run.currentFormPage != nullptr && run.currentFormPage->widget != nullptr) {
    static_cast<CPageContainer*>(run.currentFormPage->widget)->StartSlide();
  }
}

void StopPageSlide() {
  GuiRun& run = CurrentRun();
  for (GuiNode* page : {run.previousFormPage, run.currentFormPage}) {
    if (page == nullptr || page->widget == nullptr) continue;
    auto* container = static_cast<CPageContainer*>(page->widget);
    if (container->IsSliding()) {
      // A slide that is stopped still finishes: the page comes to rest where it belongs.
      container->SlideAnimation().Stop();
      container->SlideAnimation().OnFinished();
    }
  }
}

void OpenFormBack(uint16_t page, uint16_t parent) {
  favoritesStep = FavoritesStep::kBack;
  // One goto away from the favourites form, back returns to it rather than to the form the question lives in.
  if (favoritesMode && favoritesDepth == 1) {
    if (GuiNode* formPage = FindFormPageNodeByFormId(kShortlistFormId); formPage != nullptr && HasItem(*formPage)) {
      OpenFormByIndex(formPage->item->pageIndex);
      return;
    }
  }
  const uint16_t back = PopFormHistory(page);
  OpenFormByIndex(back != 0 ? back : parent);
}

int64_t OnBackButton(GuiItem* item, const void*) {
  if (item == nullptr || item->payload == nullptr) return 0;
  OpenFormBack(item->payload->pageNumber, item->payload->parentPage);
  return 0;
}

}  // namespace foyer::gui
