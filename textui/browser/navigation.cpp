#include "textui/browser/navigation.h"

#include <vector>

#include "engine/forms/setup_database.h"
#include "textui/browser/application.h"

namespace foyer {
namespace {

constexpr size_t kGrowth = 20;

std::vector<NavigationEntry>& History() {
  static std::vector<NavigationEntry> history;
  return history;
}

Page* PageObject(uint32_t number) {
  return ActiveApplication != nullptr && number != kNoPredecessor ? ApplicationPage(ActiveApplication, number)
                                                                  : nullptr;
}

}  // namespace

Status FindNavigationEntry(uint32_t pageNumber, Page** page, NavigationEntry* entry) {
  for (const NavigationEntry& step : History()) {
    if (step.pageNumber != pageNumber) continue;
    if (page != nullptr) *page = step.page;
    if (entry != nullptr) *entry = step;
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

Status PushNavigationEntry(uint32_t from, uint32_t to) {
  std::vector<NavigationEntry>& history = History();
  const auto cutAfter = [&history](uint32_t number) {
    for (size_t i = 0; i < history.size(); ++i) {
      if (history[i].pageNumber == number) {
        history.resize(i + 1);
        return true;
      }
    }
    return false;
  };
  // Back to a page of the way: what lay beyond it is left.
  if (cutAfter(to)) return EFI_SUCCESS;
  if (history.size() == history.capacity()) {
    history.reserve(history.empty() ? (Forms().pages.Present() ? Forms().pages.Count() : 0) + kGrowth
                                    : history.capacity() + kGrowth);
  }
  // The page a way begins on has nowhere to go back to.
  if (history.empty()) history.push_back({PageObject(from), from, nullptr, kNoPredecessor});
  if (to == from) return EFI_SUCCESS;
  cutAfter(from);
  history.push_back({PageObject(to), to, PageObject(from), from});
  return EFI_SUCCESS;
}

void ClearNavigationHistory() { History().clear(); }

}  // namespace foyer
