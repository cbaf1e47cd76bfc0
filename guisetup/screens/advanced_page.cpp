// The advanced page's frame, built once a run, and the state of the run that the page's files share.

#include "guisetup/screens/advanced_page.h"

#include "guisetup/core/entry.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/popups/date_time_popup.h"
#include "guisetup/screens/advanced_internal.h"
#include "guisetup/screens/header_popups.h"
#include "guisetup/screens/screen_kit.h"
#include "guisetup/screens/search.h"
#include "guisetup/upcalls.h"
#include "strings/foyer/easy.h"
#include "strings/foyer/engine.h"
#include "strings/foyer/setup.h"
#include "widgets/core/application.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/view.h"

namespace foyer::gui {

using namespace advanced;

int64_t OnHeaderClock(GuiItem*, const void*) {
  OpenDateTimePopup();
  return 0;
}

namespace {

int64_t OnLastModified(GuiItem*, const void*) {
  OnLastModifiedButton();
  return 0;
}

// The frame. Node kinds are widget classes; texts are our own strings.
constexpr GuiNodeTemplate kFrame[] = {
    {nullptr, 0, 0, 0, kPageNode, 0, kRootElement, object::kAdvancedRoot},
    {nullptr, 0, 0, 0, kPageNode, kRootElement, kHeaderElement, kHeaderObject},
    {nullptr, 0, 0, 0, kImageBoxNode, kHeaderElement, kLogoElement, kLogoObject},
    {nullptr, str::kSetupHeading, 0, kValueText, kStaticTextNode, kHeaderElement, kTitleElement, kTitleObject},
    {&OnHeaderClock, 0, 0, 0, kCalendarNode, kHeaderElement, kClockElement, kClockObject},
    {&OnLanguageButton, str::kLanguageName, 0, kValueText, kValueButtonNode, kHeaderElement, kLanguageElement,
     kLanguageObject},
    {&OnShortlistButton, str::kShortlistButton, 0, kValueText, kValueButtonNode, kHeaderElement, kShortlistElement,
     kShortlistObject},
    {&OpenAiroPage, str::kAiroButton, 0, kValueText, kValueButtonNode, kHeaderElement, kAiroElement, kAiroObject},
    {&OnSearchButton, str::kEasySearch, 0, kValueText, kValueButtonNode, kHeaderElement, kSearchElement, kSearchObject},
    {&OnResizeBarButton, str::kEasyResizeBar, 0, kValueText, kValueButtonNode, kHeaderElement, kResizeBarElement,
     kResizeBarObject},
    {nullptr, 0, 0, 0, kSetupPageNode, kRootElement, kContainerElement, object::kSetupContainer},
    {nullptr, 0, 0, 0, kHorizontalListNode, kContainerElement, kTabBarElement, object::kTabBar},
    {nullptr, 0, 0, 0, kPageNode, kContainerElement, kFormAreaElement, object::kFormArea},
    {nullptr, 0, 0, 0, kPageNode, kContainerElement, kHelpPanelElement, kHelpPanelObject},
    {nullptr, 0, 0, kValueText, kStaticTextNode, kHelpPanelElement, kHelpLineElement, object::kHelpLine},
    {nullptr, 0, 0, 0, kPageNode, kRootElement, kMonitorElement, object::kMonitorPanel},
    {nullptr, str::kHardwareMonitor, 0, kValueText, kStaticTextNode, kMonitorElement, kMonitorTitleElement,
     kMonitorTitleObject},
    {nullptr, 0, 0, 0, kFlowNode, kMonitorElement, kMonitorContentElement, kMonitorContentObject},
    {nullptr, str::kKeyLegend, 0, kValueText, kStaticTextNode, kRootElement, kLegendElement, kLegendObject},
    {&OnHotKeysButton, str::kHotKeysButton, 0, kValueText, kValueButtonNode, kRootElement, kHotKeysElement,
     kHotKeysObject},
    {&OnLastModified, str::kLastModifiedButton, 0, kValueText, kValueButtonNode, kRootElement, kLastModifiedElement,
     kLastModifiedObject},
    {&OnQikModeButton, str::kQikModeButton, 0, kValueText, kValueButtonNode, kRootElement, kQikModeElement,
     kQikModeObject},
    {nullptr, str::kVersionLine, 0, kValueText, kStaticTextNode, kRootElement, kVersionElement, kVersionObject},
    {},
};

constexpr ElementKind kFrameKinds[] = {
    {kClockElement, item_kind::kActivatable},        {kRootElement, item_kind::kFormPageRoot},
    {kContainerElement, item_kind::kTabPage},        {kTabBarElement, item_kind::kTabBar},
    {kFormAreaElement, item_kind::kTabPage},         {kMonitorElement, item_kind::kMonitorPanel},
    {kShortlistElement, item_kind::kHeaderButton},   {kSearchElement, item_kind::kHeaderButton},
    {kAiroElement, item_kind::kHeaderButton},        {kResizeBarElement, item_kind::kHeaderButton},
    {kLanguageElement, item_kind::kHeaderButton},    {kHotKeysElement, item_kind::kHeaderButton},
    {kLastModifiedElement, item_kind::kActivatable}, {kQikModeElement, item_kind::kActivatable},
};

}  // namespace

namespace advanced {

// State of the page for one run.
std::vector<FormHistoryEntry> history;
FormPages formPages;
std::vector<GuiNode*> retiredPages;
uint16_t pageToReopen = kNoPage;
uint16_t mainPage = 0;
GuiItem* lastTab = nullptr;
bool favoritesMode = false;
uint32_t favoritesDepth = 0;
FavoritesStep favoritesStep = FavoritesStep::kForward;
std::vector<GuiNode*> recentPages;

GuiNode* Child(GuiNode* parent, int32_t kind, uint32_t object, std::unique_ptr<GuiItem> item) {
  GuiNode* node = NewNode(parent, item != nullptr ? std::move(item) : nullptr);
  NodeAppendChild(parent, node);
  node->kind = kind;
  node->objectId = object;
  node->dirty = kDirtyValue;
  return node;
}

GuiNode* TextChild(GuiNode* parent, uint32_t object, StringId text) {
  auto payload = std::make_unique<GuiItemPayload>();
  payload->text = text;
  GuiNode* node = Child(parent, kStaticTextNode, object, NewCustomItem(item_kind::kPayloadText, std::move(payload)));
  node->valueType = kValueText;
  return node;
}

}  // namespace advanced

namespace {

// A board that shows its own mark on the screen asks for the header without ours.
constexpr uint32_t kWithoutLogo[] = {kLogoElement};

std::unique_ptr<GuiNode> BuildAdvancedPageFrame() {
  return BuildTreeFromTemplates({.templates = kFrame,
                                 .properties = kFrameTable,
                                 .kinds = kFrameKinds,
                                 .leaveOut = CurrentRun().boardItemByte != 0 ? std::span<const uint32_t>(kWithoutLogo)
                                                                             : std::span<const uint32_t>()});
}

}  // namespace

void BuildAdvancedPage() {
  GuiRun& run = CurrentRun();
  run.currentFormPage = run.previousFormPage = nullptr;
  formPages.clear();
  recentPages.clear();
  history.clear();
  std::unique_ptr<GuiNode> page = BuildAdvancedPageFrame();
  if (page == nullptr) return;
  page->hasCallback = true;
  run.advancedPage = run.Keep(std::move(page));
  // An image without the fan tools has no fan page to open.
  if (&OpenAiroPage == nullptr) DestroyNode(NodeFindByObjectId(run.advancedPage, kAiroObject));
  BuildMenuTabs(run.advancedPage);
  BuildMonitorPanel(run.advancedPage);
  ApplyPropertyTable(run.advancedPage, kFrameTable);
  if (GuiNode* bar = NodeFindByObjectId(run.advancedPage, object::kTabBar)) ApplyPropertyTable(bar, kTabTable);
  for (const uint16_t form : {kRootFormId, kStartFormId, kTuningFormId, kAdvancedFormId, kShortlistFormId,
                              kMonitorFormId, kBootFormId, kToolsFormId, kExitFormId}) {
    if (const PageRecord* record = FindPageByFormId(form)) BuildFormItems(record->pageNumber, record->pageNumber + 1);
  }
}

void RetitleAdvancedPage() {
  if (lastTab != nullptr && lastTab->payload != nullptr) SelectTabByFormId(lastTab->payload->formId);
  // The help line is that of the row with the keyboard focus, or of the row that had it last when a header button
  // has it now, read again in the language shown now.
  GuiRun& run = CurrentRun();
  CView* focused = nullptr;
  if (IKeyListener* keys = CApplication::Instance().KeyListener(0)) keys->Query(kFocusCurrent, &focused);
  const auto rowHolding = [&](const CView* view) {
    const GuiItem* row = nullptr;
    ForEachNode(run.currentFormPage, [&](GuiNode* each) {
      if (row == nullptr && view != nullptr && HasItem(*each) && each->item->kind == item_kind::kRowGroup &&
          each->View() != nullptr && each->View()->IsAncestorOf(view)) {
        row = each->item;
      }
    });
    return row;
  };
  const GuiItem* row = rowHolding(focused);
  if (row == nullptr) row = rowHolding(FindRememberedFocusControl(run.currentFormPage));
  const GuiItem* item = row != nullptr ? row : run.currentItem;
  if (item != nullptr && item->IsQuestion()) ShowHelpOf(item->control);
}

void ResetAdvancedPageState() {
  StopMonitorPanel();
  history.clear();
  formPages.clear();
  recentPages.clear();
  retiredPages.clear();
  pageToReopen = kNoPage;
  mainPage = 0;
  favoritesMode = false;
  favoritesDepth = 0;
  favoritesStep = FavoritesStep::kForward;
  lastTab = nullptr;
}

}  // namespace foyer::gui
