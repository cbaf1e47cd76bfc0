#include "guisetup/screens/header_popups.h"

#include <algorithm>
#include <optional>

#include "engine/strings/strings.h"
#include "engine/values/variable_cache.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/popups/popup_host.h"
#include "guisetup/popups/selection_list.h"
#include "guisetup/screens/advanced_page.h"
#include "guisetup/screens/change_log.h"
#include "guisetup/screens/system_summary.h"
#include "platform/services/status_code.h"
#include "platform/services/variable.h"
#include "strings/foyer.h"
#include "strings/foyer/easy.h"

namespace foyer::gui {
namespace {

constexpr size_t kResizeBarByte = 1916, kResizeBarPartnerByte = 1960, kSaResizeBarByte = 252;

// Both stores, or none when either is missing or does not reach its byte.
std::optional<std::pair<CachedStore, CachedStore>> ResizeBarStores() {
  const CachedStore setup = FindStore(kSetupStore);
  const CachedStore sa = FindStore(kSaSetupStore);
  if (!setup.Holds(kResizeBarByte) || !setup.Holds(kResizeBarPartnerByte) || !sa.Holds(kSaResizeBarByte)) {
    return std::nullopt;
  }
  return std::pair{setup, sa};
}

// The page is shown again with every value read anew; on the advanced page the user is back on the tab last chosen.
void BackToPage() {
  GuiRun& run = CurrentRun();
  GuiSyncAllPages();
  if (run.basePage != nullptr) {
    NodeTreeSyncValues(run.basePage);
    NodeTreeRefresh(run.basePage);
    GuiShowPage(run.basePage, run.currentItem);
    if (run.basePage == run.advancedPage) FocusLastActivatedTab();
  }
}

}  // namespace

std::optional<bool> ResizeBarOn() {
  const auto stores = ResizeBarStores();
  if (!stores) return std::nullopt;
  return stores->first.Byte(kResizeBarByte) != 0;
}

bool SetResizeBar(bool on) {
  const auto stores = ResizeBarStores();
  if (!stores) return false;
  const auto& [setup, sa] = *stores;
  setup.Set(kResizeBarByte, on ? 1 : 0);
  if (on) {
    setup.Set(kResizeBarPartnerByte, 0);
    sa.Set(kSaResizeBarByte, 1);
  }
  return true;
}

namespace {

// "OFF" and "ON" while the stores hold the switch; no rows otherwise.
std::vector<String> BuildResizeBarPopup(bool present) {
  if (!present) return {};
  return {OwnText(str::kResizeBarOff), OwnText(str::kResizeBarOn)};
}

void OnResizeBarListEvent(size_t chosen) { SetResizeBar(chosen == 1); }

// Every language by its own name; `selected` is the one in use.
std::vector<String> BuildLanguagePopup(size_t& selected) {
  std::vector<String> rows;
  selected = 0;
  for (size_t i = 0; i < LanguageList.size(); ++i) {
    rows.push_back(LanguageList[i].displayName);
  }
  // The first record of the language in use, when the list names it more than once.
  for (size_t i = 0; i < LanguageList.size(); ++i) {
    if (LanguageList[i].code == CachedPlatformLang()) {
      selected = i;
      break;
    }
  }
  return rows;
}

void OnLanguageListEvent(size_t chosen) {
  if (chosen >= LanguageList.size()) return;
  const auto index = static_cast<uint16_t>(chosen);
  // The engine turns the position into the language's code and stores "PlatformLang" at once.
  SetVariableValue(kLanguageVariable, 0, sizeof(index), &index);
  SetVariableValueNoHook(kLanguageVariable, 0, sizeof(index), &index);
  if (CachedPlatformLang() != LanguageList[chosen].code) SetCachedPlatformLang(LanguageList[chosen].code);
  DebugPrint(u"setup language %a", LanguageList[chosen].code.c_str());
  // Every one of the main pages takes the new language now, not at the next change.
  MarkLanguageTextsStale();
}

}  // namespace

void OpenResizeBarPopup(const CView* button) {
  const std::optional<bool> on = ResizeBarOn();
  const auto chosen = RunSelectionPopup(OwnText(str::kEasyResizeBar), OwnText(str::kHeaderPopupLegend),
                                        BuildResizeBarPopup(on.has_value()), on.value_or(false) ? 1 : 0, button);
  if (chosen && on) OnResizeBarListEvent(*chosen);
  BackToPage();
}

void OpenLanguagePopup(const CView* button) {
  size_t selected = 0;
  std::vector<String> rows = BuildLanguagePopup(selected);
  const auto chosen = RunSelectionPopup(OwnText(str::kLanguageTitle), OwnText(str::kHeaderPopupLegend), std::move(rows),
                                        selected, button);
  if (chosen) OnLanguageListEvent(*chosen);
  BackToPage();
  // The page's texts are those of the new language only now.
  if (chosen) RetitleAdvancedPage();
}

std::vector<String> ProvideLastModifiedRows() {
  std::vector<String> lines;
  if (auto log = ReadVariableAlloc(kBiosEventLogVariable); log && !log->empty()) {
    String line;
    for (size_t at = 0; at + 1 < log->size(); at += sizeof(char16_t)) {
      const auto c = static_cast<char16_t>((*log)[at] | (*log)[at + 1] << 8);
      if (c != 0) {
        line.push_back(c);
        continue;
      }
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) lines.push_back(std::move(line));
  }
  if (lines.empty()) lines.push_back(OwnText(str::kNoChangesMade));
  return lines;
}

void OnLastModifiedButton() {
  RunSelectionPopup(OwnText(str::kLastModifiedTitle), OwnText(str::kLastModifiedHelp), ProvideLastModifiedRows());
  BackToPage();
}

}  // namespace foyer::gui
