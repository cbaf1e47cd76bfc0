#pragma once

// Turning node trees into widgets and keeping the widgets in step with the engine's values. Values are read from
// the engine on every refresh; an item keeps only the last value text it showed. A node's dirty level says how
// much must be done again after a change.

#include <optional>
#include <vector>

#include "guisetup/core/gui_node.h"
#include "widgets/core/bound_value.h"

namespace foyer {

class CView;

namespace gui {

// The widget classes that a node kind names.
enum WidgetTypeCode : int32_t {
  kStaticTextNode = 1001,
  kValueButtonNode = 1002,
  kSwitchNode = 1003,
  kOptionListNode = 1004,
  kImageBoxNode = 1005,
  kEditBoxNode = 1006,
  kPlainViewNode = 1007,
  kComboBoxNode = 1008,
  kScaleGaugeNode = 1009,
  kDatePickerNode = 1010,
  kTimePickerNode = 1011,
  kNumericBarNode = 1012,
  kListItemNode = 1013,
  kNoWidgetNode = 1014,
  kCalendarNode = 1015,
  kLineGraphNode = 1016,
  kImageWithTextNode = 1017,
  kSeparatorNode = 1018,
  kBusySpinnerNode = 1019,
  kImageFaderNode = 1020,
  kImageButtonNode = 1021,
  kSplitButtonNode = 1022,
  kPageNode = 2001,
  kVerticalListNode = 2002,
  kHorizontalListNode = 2003,
  kFlowNode = 2004,
  kSlideDrawerNode = 2005,
  kReorderGridNode = 2006,
  kReorderListNode = 2007,
  kTreeNode = 2008,
  kFanCurveNode = 2009,
  kPopupNode = 2010,
  kSetupPageNode = 2011,
};

// 1 while the setup may refresh its live values; an open drop-down or a page that slides in holds it at 0.
extern uint8_t GuiRefreshAllowed;

// Page kinds can be raised by GuiShowPage.
constexpr bool IsPageKind(int32_t kind) { return kind == kPageNode || kind == kPopupNode || kind == kSetupPageNode; }

// The widget for a node, made inside the parent view; null for a kind without a class here.
CControl* WidgetCreateForNode(GuiNode* node, CView* parent);
void NodeTreeCreateWidgets(GuiNode* node);
enum class ApplyMode { kBind = 1, kRefreshValue = 2 };
void NodeTreeApply(GuiNode* node, ApplyMode mode);
void NodeApplyToWidget(GuiNode* node);
void NodeRefreshValue(GuiNode* node);
void NodeRefreshText(GuiNode* node);
void NodeRefreshSelectable(GuiNode* node);
void NodeRefreshState(GuiNode* node);
void NodeTreeRefresh(GuiNode* node);
void NodeTreeDestroyWidgets(GuiNode* node);
void NodeTreeClearWidgets(GuiNode* node);

// 0 normal, 1 grey, 2 hidden.
uint8_t ItemGetConditionState(GuiItem* item);
// What the widget shows; none for an item without a value.
std::optional<BoundValue> ItemGetValueForWidget(GuiItem* item);
// A new editor record for the node's editor type; the widget takes it. Null when there is none.
EditorRecord* WidgetOptionsFromItem(GuiNode* node);

// An ordered list's stored order: its entries, first to last, as indices into the item's options, and the width of
// one stored entry. None when the question's storage or options cannot hold an order.
struct StoredEntries {
  std::vector<size_t> options;
  size_t element = 0;
};
std::optional<StoredEntries> ReadStoredEntries(const GuiItem& item);

// Raising dirty levels after values may have changed.
void NodeTreeSyncValues(GuiNode* node);
void NodeTreeMarkOneOfDirty(GuiNode* node);
void NodeTreeMarkNumericDirty(GuiNode* node);
void NodeGroupSyncState(GuiNode* group, bool reread);
void PageSyncGroups(GuiNode* page);
void RefreshCurrentPage();
// A combo box reads its option texts, and a switch its own texts, again only when it is refreshed: this has every one
// of the main pages read them in the language now in use.
void MarkLanguageTextsStale();
void GuiSyncAllPages();
void SyncMainPageTrees(GuiNode* page);
GuiNode* NodeFindActiveSubpage(GuiNode* node);

// The one way a screen is put on view: builds the page's widgets on first use, brings it to the front, refreshes
// what is dirty and focuses the item when one is given.
void GuiShowPage(GuiNode* page, GuiItem* focus = nullptr);
// The page shown last.
GuiNode* ShownPage();
// The titles from the top of the page's tab down to it, separated by "\".
String BuildPagePathText(uint16_t pageIndex);

// Forgets everything that points into the run's trees: the page shown last, the page timer.
void ResetBindingState();

}  // namespace gui
}  // namespace foyer
