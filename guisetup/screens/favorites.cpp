#include "guisetup/screens/favorites.h"

#include <algorithm>
#include <cstring>

#include "engine/expressions/expression.h"
#include "engine/strings/strings.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/entry.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/core/mapping.h"
#include "guisetup/popups/popup_host.h"
#include "guisetup/screens/advanced_page.h"
#include "guisetup/screens/change_log.h"
#include "guisetup/screens/hot_keys.h"
#include "guisetup/screens/screen_kit.h"
#include "platform/graphics/theme.h"
#include "platform/protocols/setup_favorites.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "strings/foyer.h"
#include "strings/foyer/easy.h"
#include "widgets/containers/tree_node_container.h"
#include "widgets/containers/vertical_list_container.h"
#include "widgets/controls/toolkit_pictures.h"
#include "widgets/core/application.h"
#include "widgets/core/view.h"

namespace foyer::gui {
namespace {

using namespace theme;
using namespace style;

constexpr uint32_t kHelpAction = 3;  // on a tree node: show the question's help; on a row: go to the question

enum Object : uint32_t {
  kRootObject = 38912,
  kBarObject = 38913,
  kTitleObject = 38916,
  kHeadingObject = 38917,
  kTabListObject = 38919,
  kTabObject = 38920,
  kSectionAreaObject = 38921,
  kSectionObject = 38922,
  kFavoriteListObject = 38924,
  kFavoriteRowObject = 38925,
  kPageUpObject = 38928,
  kPageDownObject = 38929,
  kExpandObject = 38930,
  kHelpObject = 38938,
  kRecoverObject = 38939,
  kDeleteAllObject = 38940,
  kExitObject = 38941,
  kGotoNodeObject = 38942,
  kLeafNodeObject = 38943,
};

constexpr uint32_t kTop = 80, kListTop = 124;
constexpr uint32_t kTabsX = 16, kTabsWidth = 123, kTabHeight = 36;
constexpr uint32_t kSectionX = 151, kSectionWidth = 400, kSectionHeight = 516;
constexpr uint32_t kRightX = 575, kRightWidth = 433, kFavoritesHeight = 353;
constexpr uint32_t kButtonsY = kListTop + kFavoritesHeight + 12;

#define TREE_NODE(object, collapsible)                                                                              \
  Prop(object, kPropWidth, kSectionWidth - 24), Prop(object, kPropAutoHeight, 1),                                   \
      Prop(object, kPropTextSize, kSubheading), Prop(object, kPropCollapsible, collapsible),                        \
      Prop(object, kPropRowGap, 2), Prop(object, kPropCollapsedIcon, pictures::kTreeCollapsed),                     \
      Prop(object, kPropExpandedIcon, pictures::kTreeExpanded), Prop(object, kPropHoverIcon, pictures::kTreeHover), \
      Prop(object, kPropHotHoverIcon, pictures::kTreeHoverHot), Prop(object, kPropFill, 0),                         \
      Prop(object, kPropBorder, 0), EndOf(object)

// clang-format off
constexpr GuiPropertyRecord kTable[] = {
    Prop(kRootObject, kPropX, 0), Prop(kRootObject, kPropY, 0), Prop(kRootObject, kPropWidth, 1024), Prop(kRootObject, kPropHeight, 768),
    Prop(kRootObject, kPropBackColor, kGround), Prop(kRootObject, kPropRefreshPeriod, 2), Prop(kRootObject, kPropFill, 0),
    Prop(kRootObject, kPropBorder, 0), EndOf(kRootObject),
    Prop(kBarObject, kPropX, 0), Prop(kBarObject, kPropY, 0), Prop(kBarObject, kPropWidth, 1024), Prop(kBarObject, kPropHeight, 64),
    Prop(kBarObject, kPropBackColor, kPanel), Prop(kBarObject, kPropFill, 0), Prop(kBarObject, kPropBorder, 0), EndOf(kBarObject),
    Prop(kTitleObject, kPropX, 24), Prop(kTitleObject, kPropY, 14), Prop(kTitleObject, kPropWidth, 520), Prop(kTitleObject, kPropHeight, 36),
    Prop(kTitleObject, kPropTextColor, kAccent), Prop(kTitleObject, kPropTextSize, kTitle), Prop(kTitleObject, kPropVerticalAlign, kCentre),
    Prop(kTitleObject, kPropFill, 0), Prop(kTitleObject, kPropBorder, 0), EndOf(kTitleObject),
    Prop(kHeadingObject, kPropX, kRightX), Prop(kHeadingObject, kPropY, kTop), Prop(kHeadingObject, kPropWidth, kRightWidth),
    Prop(kHeadingObject, kPropHeight, 36), Prop(kHeadingObject, kPropTextColor, kText), Prop(kHeadingObject, kPropTextSize, kHeading),
    Prop(kHeadingObject, kPropVerticalAlign, kCentre), Prop(kHeadingObject, kPropFill, 0), Prop(kHeadingObject, kPropBorder, 0),
    EndOf(kHeadingObject),
    Prop(kTabListObject, kPropX, kTabsX), Prop(kTabListObject, kPropY, kTop), Prop(kTabListObject, kPropWidth, kTabsWidth),
    Prop(kTabListObject, kPropHeight, 560), Prop(kTabListObject, kPropRowGap, 4), Prop(kTabListObject, kPropFill, 0),
    Prop(kTabListObject, kPropBorder, 0), EndOf(kTabListObject),
    Prop(kTabObject, kPropWidth, kTabsWidth), Prop(kTabObject, kPropHeight, kTabHeight), Prop(kTabObject, kPropTextColor, kMutedText),
    Prop(kTabObject, kPropTextSize, kBody), Prop(kTabObject, kPropVerticalAlign, kCentre), Prop(kTabObject, kPropTextX, 12),
    Prop(kTabObject, kPropFocusedTextColor, kAccent), Prop(kTabObject, kPropHoveredTextColor, kText),
    Prop(kTabObject, kPropHoveredFocusedTextColor, kAccent), Prop(kTabObject, kPropBackColor, kPanel),
    Prop(kTabObject, kPropFocusedBackColor, kFocusFill), Prop(kTabObject, kPropHoveredBackColor, kHover),
    Prop(kTabObject, kPropHoveredFocusedBackColor, kFocusFill), Prop(kTabObject, kPropFill, 0), Prop(kTabObject, kPropBorder, 0),
    EndOf(kTabObject),
    SCREEN_BUTTON(kPageUpObject, kSectionX, kTop, 96),
    SCREEN_BUTTON(kPageDownObject, kSectionX + 104, kTop, 96),
    SCREEN_BUTTON(kExpandObject, kSectionX + 208, kTop, 192),
    Prop(kSectionAreaObject, kPropX, kSectionX), Prop(kSectionAreaObject, kPropY, kListTop),
    Prop(kSectionAreaObject, kPropWidth, kSectionWidth), Prop(kSectionAreaObject, kPropHeight, kSectionHeight),
    Prop(kSectionAreaObject, kPropBackColor, kPanel), Prop(kSectionAreaObject, kPropFill, 0), Prop(kSectionAreaObject, kPropBorder, 0),
    EndOf(kSectionAreaObject),
    Prop(kSectionObject, kPropX, 8), Prop(kSectionObject, kPropY, 8), Prop(kSectionObject, kPropWidth, kSectionWidth - 16),
    Prop(kSectionObject, kPropHeight, kSectionHeight - 16), Prop(kSectionObject, kPropRowGap, 2), Prop(kSectionObject, kPropFill, 0),
    Prop(kSectionObject, kPropBorder, 0), EndOf(kSectionObject),
    TREE_NODE(kGotoNodeObject, 1),
    TREE_NODE(kLeafNodeObject, 0),
    Prop(kFavoriteListObject, kPropX, kRightX), Prop(kFavoriteListObject, kPropY, kListTop),
    Prop(kFavoriteListObject, kPropWidth, kRightWidth), Prop(kFavoriteListObject, kPropHeight, kFavoritesHeight),
    Prop(kFavoriteListObject, kPropRowGap, 2), Prop(kFavoriteListObject, kPropBackColor, kPanel),
    Prop(kFavoriteListObject, kPropFill, 0), Prop(kFavoriteListObject, kPropBorder, 0), EndOf(kFavoriteListObject),
    Prop(kFavoriteRowObject, kPropWidth, kRightWidth), Prop(kFavoriteRowObject, kPropHeight, 32),
    Prop(kFavoriteRowObject, kPropTextColor, kText), Prop(kFavoriteRowObject, kPropTextSize, kSubheading),
    Prop(kFavoriteRowObject, kPropVerticalAlign, kCentre), Prop(kFavoriteRowObject, kPropTextX, 12),
    Prop(kFavoriteRowObject, kPropFocusedTextColor, kAccent), Prop(kFavoriteRowObject, kPropHoveredTextColor, kText),
    Prop(kFavoriteRowObject, kPropHoveredFocusedTextColor, kAccent), Prop(kFavoriteRowObject, kPropBackColor, kPanel),
    Prop(kFavoriteRowObject, kPropFocusedBackColor, kFocusFill), Prop(kFavoriteRowObject, kPropHoveredBackColor, kHover),
    Prop(kFavoriteRowObject, kPropHoveredFocusedBackColor, kFocusFill), Prop(kFavoriteRowObject, kPropArrowIcon, pictures::kSplitArrow),
    Prop(kFavoriteRowObject, kPropHotArrowIcon, pictures::kSplitArrowHot), Prop(kFavoriteRowObject, kPropFill, 0),
    Prop(kFavoriteRowObject, kPropBorder, 0), EndOf(kFavoriteRowObject),
    SCREEN_BUTTON(kRecoverObject, kRightX, kButtonsY, 180),
    SCREEN_BUTTON(kDeleteAllObject, kRightX + 188, kButtonsY, 140),
    Prop(kHelpObject, kPropX, kRightX), Prop(kHelpObject, kPropY, kButtonsY + 52), Prop(kHelpObject, kPropWidth, kRightWidth),
    Prop(kHelpObject, kPropHeight, 120), Prop(kHelpObject, kPropTextColor, kMutedText), Prop(kHelpObject, kPropTextSize, kBody),
    Prop(kHelpObject, kPropFill, 0), Prop(kHelpObject, kPropBorder, 0), EndOf(kHelpObject),
    SCREEN_BUTTON(kExitObject, 1024 - 16 - 140, 768 - 16 - 36, 140),
    kEndOfTable,
};
// clang-format on
#undef TREE_NODE

// The list, kept for the driver's life.
struct FavoriteList {
  std::vector<FavoriteRecord> records;
  size_t capacity = 0;
  bool loaded = false;
  // The first search for defaults of the driver's life looked for a stored list; defaults are wanted only without.
  bool decided = false;
  bool defaultsWanted = false;
} list;

// Set by every change of the list and by the page build; cleared when the favourites form is built again.
bool FavoritesChanged = true;

struct Section {
  uint16_t formId;
  GuiNode* node;
};

struct TreeMapState {
  GuiNode* page = nullptr;
  GuiNode* tabs = nullptr;
  GuiNode* sectionArea = nullptr;
  GuiNode* favorites = nullptr;
  GuiNode* help = nullptr;
  GuiNode* expand = nullptr;
  std::vector<Section> sections;
  uint16_t mainPage = 0;
  bool showsExpandAll = true;  // what the toggle offers
  String helpText;
  const GuiItem* helpOf = nullptr;
  // Where the user was, given back on leaving.
  GuiNode* basePage = nullptr;
  GuiItem* item = nullptr;
} state;

bool IsMainFormSet(const PageRecord& page) {
  const FormSetGuidEntry* entry = Forms().formSets.Entry(page.formSetIndex);
  return entry == nullptr || entry->guid == kSetupFormSetGuid;
}

// A tab and a section of the page: a form right below the main form, not kept to itself.
bool ListedOnTreeMap(const PageRecord& page) {
  if (!page.ServesForm() || !IsMainFormSet(page) || page.formId == kShortlistFormId) return false;
  if (page.parentPage != 0 && page.parentPage != state.mainPage) return false;
  return (page.flags & page_flag::kTopLevel) == 0;
}

const ControlRecord* ControlAt(const PageRecord& page, uint32_t index) {
  return Forms().controls.At(page.ControlOffset(index));
}

String PromptOf(const ControlRecord& control) {
  return StripColorCodes(HiiText(reinterpret_cast<HiiHandle>(control.handle), control.prompt));
}

const ControlRecord* ControlOf(const GuiItem* item) {
  if (item == nullptr || item->payload == nullptr || item->kind != item_kind::kQuestionEntry) return nullptr;
  return static_cast<const ControlRecord*>(item->payload->record);
}

std::optional<BoundValue> EntryText(GuiItem& item) {
  const ControlRecord* control = ControlOf(&item);
  if (control == nullptr) return std::nullopt;
  return BoundText(PromptOf(*control));
}

std::optional<BoundValue> HelpText(GuiItem&) { return BoundText(state.helpText); }

std::optional<BoundValue> ExpandText(GuiItem&) {
  return BoundText(OwnText(state.showsExpandAll ? str::kFavoritesExpandAll : str::kFavoritesCollapseAll));
}

uint32_t ActionOf(const void* value) {
  uint32_t action = 0;
  if (value != nullptr) std::memcpy(&action, value, sizeof(action));
  return action;
}

std::optional<std::vector<FavoriteRecord>> ReadStoredList() {
  auto stored = ReadVariableAlloc(kShortlistVariable);
  // A list whose size is no whole number of records is damaged, and counts as none.
  if (!stored || stored->size() % sizeof(FavoriteRecord) != 0) return std::nullopt;
  std::vector<FavoriteRecord> records(stored->size() / sizeof(FavoriteRecord));
  if (!records.empty()) std::memcpy(records.data(), stored->data(), stored->size());
  return records;
}

void WriteDeleteAllFlag(uint8_t value) { (void)WriteVariableAs(kCheckFavDelAllVariable, kPersistentBoot, value); }

GuiNode* AddQuestionEntry(GuiNode* parent, int32_t kind, uint32_t object, const ControlRecord& control,
                          const PageRecord& page, ItemHandler handler) {
  GuiNode* node = AddCustomNode(parent, kind, object, item_kind::kQuestionEntry);
  GuiItemPayload& payload = node->item->Payload();
  payload.record = const_cast<ControlRecord*>(&control);
  payload.page = &page;
  payload.pageNumber = page.pageNumber;
  payload.formId = page.formId;
  payload.handlers[kOnEntry] = handler;
  payload.valueOf = &EntryText;
  node->valueType = kValueText;
  node->hasCallback = true;
  return node;
}

// Builds widgets for nodes added to a tree that already has them.
void ShowNewNodes(GuiNode* parent, GuiNode* first) {
  if (parent == nullptr || parent->widget == nullptr) return;
  for (GuiNode* node = first; node != nullptr; node = node->nextSibling) {
    NodeTreeCreateWidgets(node);
    NodeTreeApply(node, ApplyMode::kBind);
    NodeTreeApply(node, ApplyMode::kRefreshValue);
  }
  NodeApplyToWidget(parent);
}

void ClearChildren(GuiNode* parent) {
  if (parent == nullptr) return;
  for (GuiNode* child = parent->firstChild; child != nullptr; child = child->nextSibling) NodeTreeDestroyWidgets(child);
  while (parent->firstChild != nullptr) DestroyNode(parent->firstChild);
}

int64_t OnTreeMapItemEvent(GuiItem* item, const void* value);
int64_t OnFavoriteRowEvent(GuiItem* item, const void* value);

bool OnPath(const std::vector<uint16_t>& path, uint16_t page) {
  return std::find(path.begin(), path.end(), page) != path.end();
}

// The questions of a page under a tree node or a section; a goto holds those of the page it leads to. A page already
// on the path is not entered again, so forms that lead to each other end.
void AddPageItemsToTreeMap(GuiNode* parent, const PageRecord& page, std::vector<uint16_t>& path) {
  if (OnPath(path, page.pageNumber)) return;
  path.push_back(page.pageNumber);
  for (uint32_t i = 0; i < page.controlCount; ++i) {
    const ControlRecord* control = ControlAt(page, i);
    if (control == nullptr || IsCheckControl(control->Type()) || IsDynamicQuestion(*control)) continue;
    SawTrueConstant = false;
    if (EvaluateControlConditions(*control) == ConditionResult::Suppressed && SawTrueConstant) continue;
    const ControlType type = control->Type();
    if (type == ControlType::Locked || type == ControlType::Label || type == ControlType::Text ||
        type == ControlType::Subtitle || type == ControlType::Rule || control->prompt == 0) {
      continue;
    }
    const bool isGoto = type == ControlType::Submenu;
    GuiNode* node = AddQuestionEntry(parent, kTreeNode, isGoto ? kGotoNodeObject : kLeafNodeObject, *control, page,
                                     &OnTreeMapItemEvent);
    if (!isGoto || control->destinationPage == kNoPage || control->destinationPage == page.pageNumber) continue;
    const PageRecord* destination = FindPageByIndex(control->destinationPage);
    if (destination == nullptr || !destination->ServesForm() || destination->formId == 0 ||
        destination->formId == kRootFormId || destination->controlCount == 0 || OnPath(path, destination->pageNumber)) {
      continue;
    }
    node->item->Payload().number = 1;  // expandable
    AddPageItemsToTreeMap(node, *destination, path);
  }
  path.pop_back();
}

GuiNode* FindTreeMapRowByFormId(uint16_t formId) {
  for (const Section& section : state.sections) {
    if (section.formId == formId) return section.node;
  }
  return nullptr;
}

// Sections for the pages first to last - 1 that the page lists and that have none yet.
void AddFormItemsToTreeMap(uint16_t first, uint16_t last) {
  if (state.sectionArea == nullptr) return;
  for (uint32_t number = first; number < last; ++number) {
    const PageRecord* page = FindPageByIndex(static_cast<uint16_t>(number));
    if (page == nullptr) continue;
    if (page->formId == kRootFormId && IsMainFormSet(*page)) {
      state.mainPage = page->pageNumber;
      continue;
    }
    if (!ListedOnTreeMap(*page) || FindTreeMapRowByFormId(page->formId) != nullptr) continue;
    GuiNode* section = AddCustomNode(state.sectionArea, kVerticalListNode, kSectionObject, item_kind::kSubPage);
    section->item->pageIndex = page->pageNumber;
    section->item->formId = page->formId;
    std::vector<uint16_t> path;
    AddPageItemsToTreeMap(section, *page, path);
    state.sections.push_back({page->formId, section});
  }
}

void AddFavoriteRow(const ControlRecord& control, const PageRecord& page) {
  AddQuestionEntry(state.favorites, kSplitButtonNode, kFavoriteRowObject, control, page, &OnFavoriteRowEvent);
}

void BuildTreeMapFavoriteRows() {
  if (state.favorites == nullptr) return;
  for (const FavoriteRecord& record : list.records) {
    const PageRecord* page = nullptr;
    const ControlRecord* control = FindFavoriteControl(record, &page);
    if (control != nullptr && page != nullptr) AddFavoriteRow(*control, *page);
  }
  ApplyPropertyTable(state.favorites, kTable);
}

void RebuildTreeMapFavoriteRows() {
  if (state.favorites == nullptr) return;
  ClearChildren(state.favorites);
  BuildTreeMapFavoriteRows();
  ShowNewNodes(state.favorites, state.favorites->firstChild);
}

void HideAllTreeMapRows() {
  for (const Section& section : state.sections) {
    if (CView* view = section.node->View()) view->SetVisible(false);
  }
}

GuiNode* FindFirstVisibleTreeMapRow() {
  for (const Section& section : state.sections) {
    if (CView* view = section.node->View(); view != nullptr && view->GetVisible()) return section.node;
  }
  return nullptr;
}

void FocusFirstIn(GuiNode* node) {
  CView* focus = nullptr;
  ForEachNode(node, [&](GuiNode* each) {
    if (focus == nullptr && each != node && each->View() != nullptr && each->View()->GetVisible() &&
        each->View()->GetFocusable()) {
      focus = each->View();
    }
  });
  if (focus != nullptr) CApplication::Instance().SetFocusView(focus);
}

void ShowHelp(StringView text) {
  state.helpText = String(text);
  if (state.help != nullptr) {
    state.help->dirty = kDirtyValue;
    NodeRefreshValue(state.help);
  }
}

void ShowHelpOf(const GuiItem* item) {
  state.helpOf = item;
  const ControlRecord* control = ControlOf(item);
  if (control == nullptr || control->help == 0 || control->help == kInvalidStringId) {
    ShowHelp(OwnText(str::kFavoritesHelp));
    return;
  }
  ShowHelp(StripColorCodes(HiiText(reinterpret_cast<HiiHandle>(control->handle), control->help)));
}

bool IsTreeNodeItem(const GuiItem* item) {
  return item != nullptr && item->kind == item_kind::kQuestionEntry && item->payload != nullptr &&
         item->payload->handlers[kOnEntry] == &OnTreeMapItemEvent;
}

// The help follows the focused tree node.
int64_t OnTreeMapTick(GuiItem*, const void*) {
  if (!FavoritesPageShown()) return 0;
  const GuiItem* focused = nullptr;
  ForEachNode(FindFirstVisibleTreeMapRow(), [&](GuiNode* node) {
    if (focused == nullptr && node->kind == kTreeNode && node->widget != nullptr && node->widget->focused)
      focused = node->item;
  });
  if (focused != nullptr && focused != state.helpOf && IsTreeNodeItem(focused)) ShowHelpOf(focused);
  return 0;
}

int64_t OnTreeMapExit(GuiItem*, const void*) {
  LeaveFavoritesPage();
  return 0;
}

// Esc on the page leaves it as "Exit" does.
int64_t OnTreeMapPageEvent(GuiItem* item, const void* value) { return OnTreeMapExit(item, value); }

int64_t OnTreeMapTabSelected(GuiItem* item, const void*) {
  if (item != nullptr && item->payload != nullptr) OpenFavoritesPage(item->payload->formId);
  return 0;
}

int64_t OnTreeMapItemEvent(GuiItem* item, const void* value) {
  if (ActionOf(value) == kHelpAction) {
    ShowHelpOf(item);
    return 0;
  }
  AddFavoriteEntry(item);
  return 0;
}

// Goes to the question on the advanced page: its tab, its form, its row.
void JumpToFavorite(const GuiItem* item) {
  const ControlRecord* control = ControlOf(item);
  if (control == nullptr) return;
  const uint16_t pageNumber = item->payload->pageNumber;
  GuiRun& run = CurrentRun();
  if (run.advancedPage == nullptr || FindPageByIndex(pageNumber) == nullptr) return;
  GuiNode* formPage = FindFormPageNode(pageNumber);
  if (formPage == nullptr) {
    BuildFormItems(pageNumber, pageNumber + 1);
    formPage = FindFormPageNode(pageNumber);
  }
  if (formPage == nullptr || !HasItem(*formPage)) return;
  // The form focuses the row of the question it remembers.
  formPage->item->rememberedKeys = {control->sequence, control->formSetIndex};
  run.basePage = run.advancedPage;
  GuiShowPage(run.advancedPage, nullptr);
  OpenFormByIndex(pageNumber);
  DebugPrint(u"setup favourite jump %d", item->payload->formId);
}

void RemoveFavoriteRow(GuiNode* row) {
  GuiNode* next = row->nextSibling != nullptr ? row->nextSibling : row->previousSibling;
  NodeTreeDestroyWidgets(row);
  DestroyNode(row);
  if (state.favorites != nullptr && state.favorites->widget != nullptr) {
    NodeApplyToWidget(state.favorites);
    if (next != nullptr && next->View() != nullptr) CApplication::Instance().SetFocusView(next->View());
  }
}

void RemoveFocusedFavorite(GuiItem* item) {
  GuiNode* row = state.favorites != nullptr ? NodeFindByItem(item, state.favorites) : nullptr;
  if (row == nullptr || row == state.favorites) return;
  if (RemoveFavoriteEntry(item)) RemoveFavoriteRow(row);
}

int64_t OnFavoriteRowEvent(GuiItem* item, const void* value) {
  if (ActionOf(value) == kHelpAction) {
    JumpToFavorite(item);
    return 0;
  }
  RemoveFocusedFavorite(item);
  return 0;
}

int64_t ToggleExpandAll(GuiItem*, const void*) {
  GuiNode* section = FindFirstVisibleTreeMapRow();
  if (section != nullptr) {
    const bool expand = state.showsExpandAll;
    ForEachNode(section, [expand](GuiNode* each) {
      if (each->kind != kTreeNode || each->widget == nullptr) return;
      auto* node = static_cast<CTreeNodeContainer*>(each->widget);
      if (!node->Collapsible()) return;
      expand ? node->Expand() : node->Collapse();
    });
    if (auto* sectionList = static_cast<CVerticalListContainer*>(section->widget)) {
      sectionList->ItemView()->SetX(0);
      sectionList->ItemView()->SetY(0);
      sectionList->GetView()->RequestRender();
    }
  }
  state.showsExpandAll = !state.showsExpandAll;
  if (state.expand != nullptr) {
    state.expand->dirty = kDirtyValue;
    NodeRefreshValue(state.expand);
  }
  return 0;
}

void PageTreeMap(ActionCode action) {
  GuiNode* section = FindFirstVisibleTreeMapRow();
  if (section != nullptr && section->widget != nullptr) section->widget->HandleKey(action);
}

int64_t PageUpTreeMap(GuiItem*, const void*) {
  PageTreeMap(ActionCode::kPageUp);
  return 0;
}

int64_t PageDownTreeMap(GuiItem*, const void*) {
  PageTreeMap(ActionCode::kPageDown);
  return 0;
}

void BuildTreeMapPage() {
  auto rootPayload = std::make_unique<GuiItemPayload>();
  rootPayload->handlers[kOnPageEvent] = &OnTreeMapPageEvent;
  rootPayload->handlers[kOnPageTick] = &OnTreeMapTick;
  auto root = NewRootNode(NewCustomItem(item_kind::kEscapeRoot, std::move(rootPayload)));
  root->kind = kPageNode;
  root->objectId = kRootObject;
  root->hasCallback = true;
  GuiNode* page = CurrentRun().Keep(std::move(root));
  GuiNode* bar = AddCustomNode(page, kPageNode, kBarObject, 0);
  AddCustomNode(bar, kStaticTextNode, kTitleObject, item_kind::kPopupText, str::kFavoritesTitle);
  state.tabs = AddCustomNode(page, kVerticalListNode, kTabListObject, item_kind::kSubPage);
  AddCustomNode(page, kValueButtonNode, kPageUpObject, item_kind::kActivatable, str::kFavoritesPageUp, &PageUpTreeMap);
  AddCustomNode(page, kValueButtonNode, kPageDownObject, item_kind::kActivatable, str::kFavoritesPageDown,
                &PageDownTreeMap);
  state.expand = AddCustomNode(page, kValueButtonNode, kExpandObject, item_kind::kActivatable, str::kFavoritesExpandAll,
                               &ToggleExpandAll);
  state.expand->item->Payload().valueOf = &ExpandText;
  state.sectionArea = AddCustomNode(page, kPageNode, kSectionAreaObject, item_kind::kTabPage);
  AddCustomNode(page, kStaticTextNode, kHeadingObject, item_kind::kPopupText, str::kFavoritesHeading);
  state.favorites = AddCustomNode(page, kVerticalListNode, kFavoriteListObject, item_kind::kSubPage);
  AddCustomNode(page, kValueButtonNode, kRecoverObject, item_kind::kActivatable, str::kFavoritesRecover,
                &RunAction<&RecoverDefaultFavorites>);
  AddCustomNode(page, kValueButtonNode, kDeleteAllObject, item_kind::kActivatable, str::kFavoritesDeleteAll,
                &RunAction<&DeleteAllFavorites>);
  state.help = AddCustomNode(page, kStaticTextNode, kHelpObject, item_kind::kPopupText, str::kFavoritesHelp);
  state.help->item->Payload().valueOf = &HelpText;
  state.helpText = OwnText(str::kFavoritesHelp);
  AddCustomNode(page, kValueButtonNode, kExitObject, item_kind::kActivatable, str::kFavoritesExit, &OnTreeMapExit);

  const PageList& pages = Forms().pages;
  state.mainPage = 0;
  for (uint32_t number = 0; number < pages.Count(); ++number) {
    const PageRecord* record = pages.Page(static_cast<uint16_t>(number));
    if (record == nullptr || !record->ServesForm() || !IsMainFormSet(*record)) continue;
    if (record->formId == kRootFormId) {
      state.mainPage = record->pageNumber;
      continue;
    }
    if (!ListedOnTreeMap(*record)) continue;
    GuiNode* tab = AddCustomNode(state.tabs, kValueButtonNode, kTabObject, item_kind::kMenuTab);
    GuiItemPayload& payload = tab->item->Payload();
    payload.formId = record->formId;
    payload.pageNumber = record->pageNumber;
    payload.number = record->pageNumber;
    payload.handlers[kOnActivate] = &OnTreeMapTabSelected;
    tab->valueType = kValueText;
    tab->hasCallback = true;
  }
  state.page = page;
  for (const uint16_t form : {kRootFormId, kStartFormId}) {
    if (const PageRecord* record = FindPageByFormId(form))
      AddFormItemsToTreeMap(record->pageNumber, record->pageNumber + 1);
  }
  BuildTreeMapFavoriteRows();
  ApplyPropertyTable(page, kTable);
}

}  // namespace

std::optional<FavoriteRecord> FavoriteOf(const ControlRecord& control, uint16_t formId) {
  if (IsCheckControl(control.Type())) return std::nullopt;
  return FavoriteRecord{control.sequence, control.formSetIndex, formId};
}

bool AppendFavoriteRecord(const FavoriteRecord& record) {
  if (std::find(list.records.begin(), list.records.end(), record) != list.records.end()) return false;
  if (list.records.size() >= list.capacity) return false;
  list.records.push_back(record);
  FavoritesChanged = true;
  return true;
}

bool RemoveFavoriteRecord(const FavoriteRecord& record) {
  const auto found = std::find(list.records.begin(), list.records.end(), record);
  if (found == list.records.end()) return false;
  list.records.erase(found);
  FavoritesChanged = true;
  return true;
}

const ControlRecord* FindFavoriteControl(const FavoriteRecord& record, const PageRecord** pageOut) {
  const PageRecord* page = FindPageByFormId(record.formId);
  if (page == nullptr || !page->ServesForm()) return nullptr;
  for (uint32_t i = 0; i < page->controlCount; ++i) {
    const ControlRecord* control = ControlAt(*page, i);
    if (control == nullptr || IsCheckControl(control->Type()) || control->sequence != record.sequence ||
        control->formSetIndex != record.formSetIndex) {
      continue;
    }
    if (IsDynamicQuestion(*control)) return nullptr;
    if (pageOut != nullptr) *pageOut = page;
    return control;
  }
  return nullptr;
}

namespace {

void BuildDefaults(bool recovering) {
  if (!recovering) {
    if (!list.decided) {
      list.decided = true;
      if (ReadStoredList()) {
        list.defaultsWanted = false;
        return;
      }
      list.records.clear();
      list.capacity = kFavoriteRoom;
      list.loaded = true;
      list.defaultsWanted = true;
    }
    if (!list.defaultsWanted) return;
  }
  const auto* defaults = LocateProtocol<DefaultFavoritesProtocol>();
  if (defaults == nullptr || defaults->table == nullptr) return;
  const PageList& pages = Forms().pages;
  for (uint32_t number = 0; number < pages.Count(); ++number) {
    const PageRecord* page = pages.Page(static_cast<uint16_t>(number));
    if (page == nullptr || !page->ServesForm() || page->controlCount == 0 || page->formId == kRootFormId) continue;
    // The board's table names the prompts of its own forms.
    const FormSetGuidEntry* entry = Forms().formSets.Entry(page->formSetIndex);
    if (entry == nullptr || entry->guid != kSetupFormSetGuid) continue;
    for (uint32_t i = 0; i < page->controlCount; ++i) {
      const ControlRecord* control = ControlAt(*page, i);
      if (control == nullptr || IsCheckControl(control->Type()) || IsDynamicQuestion(*control)) continue;
      for (const DefaultFavorite* pair = defaults->table; pair->formId != 0; ++pair) {
        if (pair->formId == page->formId && pair->prompt == control->prompt) {
          AppendFavoriteRecord({control->sequence, control->formSetIndex, page->formId});
          break;
        }
      }
    }
  }
}

}  // namespace

void BuildDefaultFavorites() { BuildDefaults(false); }

void BuildShortlistPage() {
  if (!list.loaded) {
    list.records = ReadStoredList().value_or(std::vector<FavoriteRecord>{});
    list.capacity = list.records.size() + kFavoriteRoom;
    list.loaded = true;
  }
  ResetFavoritesPageState();
  BuildTreeMapPage();
  FavoritesChanged = true;
  GuiPopupHost.afterSave = &SaveFavorites;
}

bool AddFavoriteEntry(GuiItem* item) {
  const ControlRecord* control = ControlOf(item);
  if (control == nullptr) return false;
  const auto record = FavoriteOf(*control, item->payload->formId);
  if (!record || !AppendFavoriteRecord(*record)) return false;
  if (state.favorites != nullptr && item->payload->page != nullptr) {
    AddFavoriteRow(*control, *item->payload->page);
    GuiNode* row = state.favorites->firstChild;
    while (row != nullptr && row->nextSibling != nullptr) row = row->nextSibling;
    ApplyPropertyTable(row, kTable);
    ShowNewNodes(state.favorites, row);
  }
  WriteDeleteAllFlag(0);
  DebugPrint(u"setup favourite added %d", record->formId);
  return true;
}

bool RemoveFavoriteEntry(GuiItem* item) {
  const ControlRecord* control = ControlOf(item);
  if (control == nullptr) return false;
  const auto record = FavoriteOf(*control, item->payload->formId);
  return record && RemoveFavoriteRecord(*record);
}

void DeleteAllFavorites() {
  WriteDeleteAllFlag(1);
  if (state.favorites != nullptr) {
    GuiNode* row = state.favorites->firstChild;
    while (row != nullptr) {
      GuiNode* next = row->nextSibling;
      if (RemoveFavoriteEntry(row->item)) {
        NodeTreeDestroyWidgets(row);
        DestroyNode(row);
      }
      row = next;
    }
    if (state.favorites->widget != nullptr) NodeApplyToWidget(state.favorites);
  }
  // Records whose question has no row now are gone too: the list is empty after "Delete All".
  if (!list.records.empty()) FavoritesChanged = true;
  list.records.clear();
}

void RecoverDefaultFavorites() {
  DeleteAllFavorites();
  BuildDefaults(true);
  RebuildTreeMapFavoriteRows();
  FavoritesChanged = true;
  WriteDeleteAllFlag(0);
}

void OpenFavoritesPage(uint16_t formId) {
  if (state.page == nullptr) return;
  GuiNode* section = FindTreeMapRowByFormId(formId);
  if (section == nullptr) {
    const PageRecord* page = FindPageByFormId(formId);
    if (page == nullptr) return;
    AddFormItemsToTreeMap(page->pageNumber, page->pageNumber + 1);
    section = FindTreeMapRowByFormId(formId);
    if (section == nullptr) return;
    ApplyPropertyTable(section, kTable);
    if (state.page->widget != nullptr) ShowNewNodes(state.sectionArea, section);
  }
  HideAllTreeMapRows();
  GuiRun& run = CurrentRun();
  run.basePage = state.page;
  run.currentFormPage = state.page;
  if (ShownPage() != state.page) GuiShowPage(state.page, nullptr);
  if (CView* view = section->View()) {
    view->SetVisible(true);
    view->BringToFront();
  }
  // The tab of the form shown is marked.
  for (GuiNode* tab = state.tabs != nullptr ? state.tabs->firstChild : nullptr; tab != nullptr;
       tab = tab->nextSibling) {
    if (tab->widget == nullptr) continue;
    tab->widget->focusedMark = tab->item->Payload().formId == formId;
    tab->widget->UpdateStateColors();
  }
  state.showsExpandAll = true;
  if (state.expand != nullptr) {
    state.expand->dirty = kDirtyValue;
    NodeRefreshValue(state.expand);
  }
  FocusFirstIn(section);
  DebugPrint(u"setup tree map %d", formId);
}

bool FavoritesPageShown() { return state.page != nullptr && CurrentRun().shownPage == state.page; }

void OnHotkeyShortlist() {
  GuiRun& run = CurrentRun();
  if (state.page == nullptr || FavoritesPageShown() || run.shownPage != run.advancedPage) return;
  state.basePage = run.basePage;
  state.item = run.currentItem;
  NodeTreeSyncValues(state.page);
  OpenFavoritesPage(kStartFormId);
}

void LeaveFavoritesPage() {
  GuiRun& run = CurrentRun();
  if (state.page == nullptr) return;
  run.basePage = state.basePage != nullptr ? state.basePage : run.advancedPage;
  GuiShowPage(run.basePage, nullptr);
  if (!RefreshFavoritesForm() && run.basePage == run.advancedPage) OpenFormByIndex(run.currentFormPageNumber);
  CApplication::Instance().ResetPointerHover();
}

bool RefreshFavoritesForm() {
  // The favourites form shows the changes at once when it is the form on view.
  const GuiRun& run = CurrentRun();
  GuiNode* shortlist = FindFormPageNodeByFormId(kShortlistFormId);
  if (shortlist == nullptr || shortlist != run.currentFormPage || !HasItem(*shortlist)) return false;
  OnShortlistTab(nullptr, nullptr);
  return true;
}

void BuildFavoriteItemRows(GuiNode* rows) {
  if (rows == nullptr) return;
  for (const FavoriteRecord& record : list.records) {
    const ControlRecord* control = FindFavoriteControl(record);
    if (control != nullptr) BuildQuestionRow(rows, *control);
  }
  FavoritesChanged = false;
}

int64_t OnShortlistTab(GuiItem* item, const void*) {
  GuiNode* formPage = FindFormPageNodeByFormId(kShortlistFormId);
  const bool changed = FavoritesChanged;
  if (FavoritesChanged && formPage != nullptr) {
    GuiNode* rows = NodeFindByObjectId(formPage, object::kRowList);
    if (rows != nullptr) {
      ClearChildren(rows);
      BuildFavoriteItemRows(rows);
      ApplyFormRowProperties(rows);
      if (rows->widget != nullptr) ShowNewNodes(rows, rows->firstChild);
    }
  }
  EnterFavoritesForm(item, changed);
  return 0;
}

void SaveFavorites() {
  if (!list.loaded) return;
  const ByteSpan bytes(reinterpret_cast<const uint8_t*>(list.records.data()),
                       list.records.size() * sizeof(FavoriteRecord));
  // An empty list deletes the variable; a failed write is not retried.
  (void)WriteVariable(kShortlistVariable, kPersistentRuntime, bytes);
}

void ForgetTreeMapQuestions() {
  if (state.page == nullptr) return;
  const bool shown = FavoritesPageShown();
  for (const Section& section : state.sections) {
    NodeTreeDestroyWidgets(section.node);
    DestroyNode(section.node);
  }
  state.sections.clear();
  state.helpOf = nullptr;
  for (GuiNode* tab = state.tabs != nullptr ? state.tabs->firstChild : nullptr; tab != nullptr;
       tab = tab->nextSibling) {
    GuiItemPayload& payload = tab->item->Payload();
    const PageRecord* page = FindPageByFormId(payload.formId);
    payload.pageNumber = page != nullptr ? page->pageNumber : kNoPage;
    payload.number = payload.pageNumber;
  }
  if (const PageRecord* main = FindPageByFormId(kRootFormId)) state.mainPage = main->pageNumber;
  RebuildTreeMapFavoriteRows();
  FavoritesChanged = true;
  // Sections are built again as they are opened.
  if (shown) OpenFavoritesPage(kStartFormId);
}

void ResetFavoritesPageState() { state = TreeMapState{}; }

}  // namespace foyer::gui
