#pragma once

// What the files of the advanced page share: the ids of its frame, its style tables, the state of one run, and the
// few helpers that more than one of them builds with.

#include <algorithm>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/forms/records.h"
#include "guisetup/core/gui_node.h"
#include "guisetup/screens/advanced_page.h"

namespace foyer::gui::advanced {

// Elements of the frame.
enum Element : uint32_t {
  kRootElement = 28672,
  kHeaderElement = 28673,
  kLogoElement = 28676,
  kVersionElement = 28678,
  kTitleElement = 28679,
  kClockElement = 28681,
  kHotKeysElement = 28685,
  kShortlistElement = 28687,
  kSearchElement = 28686,
  kLanguageElement = 28690,
  kAiroElement = 28691,
  kResizeBarElement = 28696,
  kContainerElement = 28697,
  kTabBarElement = 28698,
  kTabElement = 28699,
  kFormAreaElement = 28700,
  kRowListElement = 28702,
  kHelpPanelElement = 28703,
  kHelpLineElement = 28705,
  kMonitorElement = 28706,
  kMonitorContentElement = 28707,
  kMonitorTitleRowElement = 28708,
  kMonitorTitleElement = 28710,
  kLegendElement = 28714,
  kLastModifiedElement = 28717,
  kQikModeElement = 28719,
};

// Objects of the frame beyond those that advanced_page.h names.
enum Object : uint32_t {
  kHeaderObject = 30721,
  kLogoObject = 30724,
  kVersionObject = 30726,
  kTitleObject = 30727,
  kClockObject = 30729,
  kHotKeysObject = 30733,
  kSearchObject = 30734,
  kShortlistObject = 30735,
  kLanguageObject = 30738,
  kAiroObject = 30739,
  kResizeBarObject = 30744,
  kHelpPanelObject = 30753,
  kMonitorContentObject = 30757,
  kMonitorTitleRowObject = 30758,
  kMonitorTitleObject = 30760,
  kMonitorSectionObject = 30761,
  kMonitorCellObject = 30762,
  kMonitorWideCellObject = 30763,
  kMonitorLabelObject = 30764,
  kMonitorWideLabelObject = 30765,
  kMonitorValueObject = 30766,
  kMonitorWideValueObject = 30767,
  kMonitorRuleObject = 30768,
  kLegendObject = 30769,
  kLastModifiedObject = 30772,
  kQikModeObject = 30774,
};

// A menu tab is at least this wide, and its title leaves this much room about it; tabs that share a narrow bar
// leave no less than the least room.
inline constexpr int32_t kTabWidth = 88, kTabPadding = 24, kTabLeastPadding = 12;

// The looks of the frame, of the menu tabs and of the rows of a form page.
extern const std::span<const GuiPropertyRecord> kFrameTable, kTabTable, kFormTable;

// The second remembered key holds the question's form-set index, and above this bit which of its rows it was.
inline constexpr unsigned kRememberedCopyShift = 32;

// State of the page for one run.
struct FormHistoryEntry {
  uint16_t page;
  uint16_t group;
};
extern std::vector<FormHistoryEntry> history;  // most recent first
// A question of the engine's lists that rows of a form page point at, and what it was.
struct RowSource {
  const ControlRecord* control;  // compared only: after a rebuild it is gone
  uint16_t questionId;
  uint8_t type;
  bool operator==(const RowSource& other) const { return questionId == other.questionId && type == other.type; }
};
// The form pages built, by page number, with the questions their rows were built from.
struct FormPages {
  std::vector<std::pair<uint16_t, GuiNode*>> pages;
  std::vector<std::vector<RowSource>> sources;  // beside `pages`
  auto find(uint16_t number) {
    return std::find_if(pages.begin(), pages.end(), [number](const auto& entry) { return entry.first == number; });
  }
  auto end() { return pages.end(); }
  auto begin() { return pages.begin(); }
  bool contains(uint16_t number) { return find(number) != end(); }
  void clear() {
    pages.clear();
    sources.clear();
  }
  void add(uint16_t number, GuiNode* node, std::vector<RowSource> rows) {
    pages.emplace_back(number, node);
    sources.push_back(std::move(rows));
  }
};
extern FormPages formPages;

// Form pages whose questions a rebuild took away: hidden at once, destroyed by the next pass of the loop.
extern std::vector<GuiNode*> retiredPages;
extern uint16_t pageToReopen;
extern uint16_t mainPage;
extern GuiItem* lastTab;

// The favourites form's own navigation: how many forms deep the user went from it by its gotos, and what the next
// opening of a form is (a step forward, a step back, or the favourites form itself opened by its tab).
enum class FavoritesStep : uint8_t { kForward, kBack, kEnter };
extern bool favoritesMode;
extern uint32_t favoritesDepth;
extern FavoritesStep favoritesStep;
// The form pages shown last, most recent first. Hidden, they keep their pixels, so that going back to one composes it
// without painting every row again; the pages before them give theirs back.
extern std::vector<GuiNode*> recentPages;

// A new node at the end of the parent's children, of a widget class, with its object's properties to come.
GuiNode* Child(GuiNode* parent, int32_t kind, uint32_t object, std::unique_ptr<GuiItem> item = nullptr);
// A static text child that shows one of our strings.
GuiNode* TextChild(GuiNode* parent, uint32_t object, StringId text);

// The bar of menu tabs: one per top-level form.
void BuildMenuTabs(GuiNode* page);
// The monitor panel's sections and cells; StopMonitorPanel ends its readings.
void BuildMonitorPanel(GuiNode* page);
void StopMonitorPanel();
// The help line shows the question's help, or nothing for null.
void ShowHelpOf(const ControlRecord* control);

}  // namespace foyer::gui::advanced
