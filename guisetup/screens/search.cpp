#include "guisetup/screens/search.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/expressions/expression.h"
#include "engine/forms/form_parser.h"
#include "engine/strings/string_table.h"
#include "engine/strings/strings.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/entry.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/core/mapping.h"
#include "guisetup/popups/message_box.h"
#include "guisetup/screens/advanced_page.h"
#include "guisetup/screens/easy_page.h"
#include "guisetup/screens/screen_kit.h"
#include "platform/graphics/theme.h"
#include "platform/services/hii_strings.h"
#include "platform/services/status_code.h"
#include "platform/uefi/console.h"
#include "strings/foyer.h"
#include "strings/foyer/easy.h"
#include "textui/dialogs/post_dialog_types.h"
#include "widgets/controls/edit_box.h"
#include "widgets/core/application.h"
#include "widgets/core/view.h"

namespace foyer::gui {
namespace {

using namespace theme;
using namespace style;

enum Object : uint32_t {
  kRootObject = 12,
  kLogoObject = 13,
  kBarObject = 15,
  kTitleObject = 16,
  kQueryObject = 17,
  kOkObject = 18,
  kExitObject = 19,
  kNoteObject = 20,
  kRuleObject = 21,
  kResultsObject = 22,
  kResultListObject = 23,
};

// The search bar across the top and the result area under it stand where the setup has always put them; the edit
// box's caption stands over it, the buttons beside it and the note under it.
constexpr int32_t kBarY = 80, kBarHeight = 140;
constexpr uint16_t kHeaderLogoImage = 2634;
constexpr int32_t kQueryX = 110, kQueryY = 30, kQueryWidth = 300, kQueryHeight = 30;
constexpr int32_t kButtonY = kQueryY + (kQueryHeight - 36) / 2, kButtonWidth = 120;
constexpr int32_t kResultsY = 220, kResultsWidth = 850, kResultsHeight = 460;
// The rows line up with those of the advanced page, and leave the area's right edge to the scroll thumb.
constexpr int32_t kResultListX = 44, kResultListWidth = 785;

// clang-format off
constexpr GuiPropertyRecord kTable[] = {
    Prop(kRootObject, kPropX, 0), Prop(kRootObject, kPropY, 0), Prop(kRootObject, kPropWidth, 1024), Prop(kRootObject, kPropHeight, 768),
    Prop(kRootObject, kPropBackColor, kGround), Prop(kRootObject, kPropFill, 0), Prop(kRootObject, kPropBorder, 0), EndOf(kRootObject),
    // The setup header's logo, where the header shows it.
    Prop(kLogoObject, kPropX, 20), Prop(kLogoObject, kPropY, 15), Prop(kLogoObject, kPropWidth, 50), Prop(kLogoObject, kPropHeight, 14),
    Prop(kLogoObject, kPropStateImageId1, kHeaderLogoImage), Prop(kLogoObject, kPropFill, 0), Prop(kLogoObject, kPropBorder, 0),
    EndOf(kLogoObject),
    Prop(kBarObject, kPropX, 0), Prop(kBarObject, kPropY, kBarY), Prop(kBarObject, kPropWidth, 1024), Prop(kBarObject, kPropHeight, kBarHeight),
    Prop(kBarObject, kPropBackColor, kPanel), Prop(kBarObject, kPropFill, 0), Prop(kBarObject, kPropBorder, 0), EndOf(kBarObject),
    Prop(kTitleObject, kPropX, kQueryX), Prop(kTitleObject, kPropY, 4), Prop(kTitleObject, kPropWidth, kQueryWidth), Prop(kTitleObject, kPropHeight, 24),
    Prop(kTitleObject, kPropTextColor, kAccent), Prop(kTitleObject, kPropTextSize, kSubheading), Prop(kTitleObject, kPropVerticalAlign, kCentre),
    Prop(kTitleObject, kPropFill, 0), Prop(kTitleObject, kPropBorder, 0), EndOf(kTitleObject),
    Prop(kQueryObject, kPropX, kQueryX), Prop(kQueryObject, kPropY, kQueryY), Prop(kQueryObject, kPropWidth, kQueryWidth), Prop(kQueryObject, kPropHeight, kQueryHeight),
    Prop(kQueryObject, kPropTextColor, kText), Prop(kQueryObject, kPropTextSize, kBody), Prop(kQueryObject, kPropVerticalAlign, kCentre),
    Prop(kQueryObject, kPropTextX, 8), Prop(kQueryObject, kPropFocusedTextColor, kText), Prop(kQueryObject, kPropBorderNormal, kLine),
    Prop(kQueryObject, kPropBorderFocused, kAccent), Prop(kQueryObject, kPropFillNormal, kGround),
    Prop(kQueryObject, kPropFillFocused, kGround), Prop(kQueryObject, kPropFill, 1), Prop(kQueryObject, kPropBorder, 1),
    EndOf(kQueryObject),
    SCREEN_BUTTON(kOkObject, kQueryX + kQueryWidth + 16, kButtonY, kButtonWidth),
    SCREEN_BUTTON(kExitObject, kQueryX + kQueryWidth + 16 + kButtonWidth + 16, kButtonY, kButtonWidth),
    Prop(kNoteObject, kPropX, kQueryX), Prop(kNoteObject, kPropY, 84), Prop(kNoteObject, kPropWidth, 1024 - kQueryX - 24), Prop(kNoteObject, kPropHeight, 24),
    Prop(kNoteObject, kPropTextColor, kMutedText), Prop(kNoteObject, kPropTextSize, kBody), Prop(kNoteObject, kPropVerticalAlign, kCentre),
    Prop(kNoteObject, kPropFill, 0), Prop(kNoteObject, kPropBorder, 0), EndOf(kNoteObject),
    // The bar's lower edge.
    Prop(kRuleObject, kPropX, 0), Prop(kRuleObject, kPropY, kBarHeight - 1), Prop(kRuleObject, kPropWidth, 1024), Prop(kRuleObject, kPropHeight, 1),
    Prop(kRuleObject, kPropTextColor, kLine), EndOf(kRuleObject),
    Prop(kResultsObject, kPropX, 0), Prop(kResultsObject, kPropY, kResultsY), Prop(kResultsObject, kPropWidth, kResultsWidth),
    Prop(kResultsObject, kPropHeight, kResultsHeight), Prop(kResultsObject, kPropFill, 0), Prop(kResultsObject, kPropBorder, 0),
    EndOf(kResultsObject),
    Prop(kResultListObject, kPropX, kResultListX), Prop(kResultListObject, kPropY, 0), Prop(kResultListObject, kPropWidth, kResultListWidth),
    Prop(kResultListObject, kPropHeight, kResultsHeight), Prop(kResultListObject, kPropFill, 0), Prop(kResultListObject, kPropBorder, 0),
    EndOf(kResultListObject),
    kEndOfTable,
};
// clang-format on

struct SearchState {
  GuiNode* page = nullptr;
  GuiNode* results = nullptr;
  GuiNode* query = nullptr;
  GuiNode* okButton = nullptr;
  String typed;
  std::vector<SearchIndexEntry> index;
  std::vector<SearchIndexEntry> rows;  // the entry of each result row, in row order
  // Where the user was, given back on close.
  GuiNode* basePage = nullptr;
  GuiNode* formPage = nullptr;
  GuiItem* item = nullptr;
} state;

String Upper(StringView text) {
  String upper(text);
  for (char16_t& c : upper) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return upper;
}

bool Searchable(ControlType type) {
  return type == ControlType::OneOf || type == ControlType::Checkbox || type == ControlType::Numeric ||
         type == ControlType::String;
}

// The English strings of each form set that a walk meets, read once per form set.
class EnglishStrings {
 public:
  StringView Prompt(const ControlRecord& control) {
    const auto handle = reinterpret_cast<HiiHandle>(control.handle);
    // A walk meets a few form sets only.
    auto entry =
        std::find_if(tables_.begin(), tables_.end(), [handle](const auto& each) { return each.first == handle; });
    if (entry == tables_.end()) {
      tables_.emplace_back(handle, ReadStringTable(ResolveHiiHandle(handle), kDefaultLanguage).ValueOr({}));
      entry = tables_.end() - 1;
    }
    const std::vector<String>& table = entry->second;
    if (control.prompt < table.size() && !table[control.prompt].empty()) return table[control.prompt];
    // A string given after the package was made, or a form set without English.
    if (auto english = GetHiiStringForLanguage(handle, kDefaultLanguage, control.prompt)) {
      fallback_ = std::move(*english);
    } else {
      fallback_ = HiiText(handle, control.prompt);
    }
    return fallback_;
  }

 private:
  std::vector<std::pair<HiiHandle, std::vector<String>>> tables_;
  String fallback_;
};

class IndexWalk {
 public:
  IndexWalk(StringView query, std::vector<SearchIndexEntry>& index) : query_(Upper(query)), index_(index) {}

  void Page(const PageRecord& page) {
    if (index_.size() >= kSearchIndexLimit || !page.ServesForm() || page.controlCount == 0) return;
    if (page.formId == kShortlistFormId) return;
    // A page already on the path is not entered again: forms that lead to each other end here.
    if (std::find(path_.begin(), path_.end(), page.pageNumber) != path_.end()) return;
    path_.push_back(page.pageNumber);
    const PageRecord* parent = FindPageByIndex(page.parentPage);
    for (uint32_t i = 0; i < page.controlCount && index_.size() < kSearchIndexLimit; ++i) {
      const ControlRecord* control = Forms().controls.At(page.ControlOffset(i));
      if (control == nullptr || IsCheckControl(control->Type()) || IsDynamicQuestion(*control)) continue;
      const ConditionResult condition = EvaluateControlConditions(*control);
      if (condition == ConditionResult::Suppressed || condition == ConditionResult::GreyedOut ||
          condition == ConditionResult::Disabled) {
        continue;
      }
      if ((control->flags & control_flag::kReadOnly) != 0) continue;
      if (control->Is(ControlType::Submenu)) {
        if (control->destinationPage == kNoPage) continue;
        const PageRecord* destination = FindPageByIndex(control->destinationPage);
        if (destination == nullptr || destination->formId == page.formId) continue;
        if (parent != nullptr && destination->formId == parent->formId) continue;
        Page(*destination);
        continue;
      }
      if (!Searchable(control->Type()) || control->prompt == 0) continue;
      if (Upper(strings_.Prompt(*control)).find(query_) == String::npos) continue;
      SearchIndexEntry entry{};
      if (const FormSetGuidEntry* set = Forms().formSets.Entry(page.formSetIndex)) entry.formSet = set->guid;
      entry.sequence = control->sequence;
      entry.formSetIndex = control->formSetIndex;
      entry.formId = page.formId;
      index_.push_back(entry);
    }
    path_.pop_back();
  }

 private:
  String query_;
  std::vector<SearchIndexEntry>& index_;
  std::vector<uint16_t> path_;
  EnglishStrings strings_;
};

const ControlRecord* FindControl(const SearchIndexEntry& entry) {
  const PageList& pages = Forms().pages;
  for (uint32_t number = 0; number < pages.Count(); ++number) {
    const PageRecord* page = pages.Page(static_cast<uint16_t>(number));
    if (page == nullptr || !page->ServesForm() || page->formId != entry.formId) continue;
    const FormSetGuidEntry* set = Forms().formSets.Entry(page->formSetIndex);
    if (set == nullptr || set->guid != entry.formSet) continue;
    for (uint32_t i = 0; i < page->controlCount; ++i) {
      const ControlRecord* control = Forms().controls.At(page->ControlOffset(i));
      if (control != nullptr && control->sequence == entry.sequence && control->formSetIndex == entry.formSetIndex &&
          !IsCheckControl(control->Type()) && !IsDynamicQuestion(*control)) {
        return control;
      }
    }
  }
  return nullptr;
}

void ClearSearchResults() {
  if (state.results == nullptr) return;
  for (GuiNode* row = state.results->firstChild; row != nullptr; row = row->nextSibling) NodeTreeDestroyWidgets(row);
  while (state.results->firstChild != nullptr) DestroyNode(state.results->firstChild);
  state.rows.clear();
}

// One live row per entry of the index whose question is still there.
void BuildSearchResultRows(GuiNode* list) {
  for (const SearchIndexEntry& entry : state.index) {
    if (const ControlRecord* control = FindControl(entry)) {
      BuildQuestionRow(list, *control);
      state.rows.push_back(entry);
    }
  }
  ApplyFormRowProperties(list);
}

void ShowSearchResults() {
  ClearSearchResults();
  if (state.results == nullptr) return;
  BuildSearchResultRows(state.results);
  ApplyPropertyTable(state.results, kTable);
  if (state.results->widget != nullptr) {
    for (GuiNode* row = state.results->firstChild; row != nullptr; row = row->nextSibling) {
      NodeTreeCreateWidgets(row);
      NodeTreeApply(row, ApplyMode::kBind);
      NodeTreeApply(row, ApplyMode::kRefreshValue);
    }
    NodeApplyToWidget(state.results);
  }
}

int64_t OnSearchEditEnter(GuiItem*, const void* value) {
  if (value == nullptr) return 0;
  String typed(static_cast<const char16_t*>(value));
  if (typed.size() > kSearchQueryLimit) typed.resize(kSearchQueryLimit);
  state.typed = std::move(typed);
  RunSearchQuery(state.typed);
  return 0;
}

int64_t OnSearchOk(GuiItem*, const void*) {
  // The box hands over what is typed in it before the query runs.
  if (state.query != nullptr && state.query->widget != nullptr) {
    state.query->widget->HandleKey(ActionCode::kEnter);
    return 0;
  }
  RunSearchQuery(state.typed);
  return 0;
}

int64_t OnSearchExit(GuiItem*, const void*) {
  CloseSearchPopup();
  return 0;
}

// Esc on the popup closes it as "Exit" does.
int64_t OnSearchPopupEvent(GuiItem* item, const void* value) {
  if (CApplication::Instance().LastKey().scanCode != SCAN_ESC) return 0;
  return OnSearchExit(item, value);
}

std::optional<BoundValue> TypedValue(GuiItem&) { return BoundText(state.typed); }

void RebuildSearchIndex() { state.index = BuildSearchIndex(state.typed); }

void ShowSearchQueryTooShort() { ShowMessageBox(u"", OwnText(str::kSearchTooShort), kOkButton); }

// The query is shown as it was compared: in capitals.
void ShowSearchNotFound() {
  String text = OwnText(str::kSearchNotFound);
  constexpr size_t kMessageLimit = 100;
  if (const size_t at = text.find(u"%s"); at != String::npos) text.replace(at, 2, Upper(state.typed));
  if (text.size() > kMessageLimit) text.resize(kMessageLimit);
  ShowMessageBoxIdText(str::kSearchNotFoundTitle, text, kOkButton, nullptr);
}

void BuildSearchPopup() {
  auto rootPayload = std::make_unique<GuiItemPayload>();
  rootPayload->handlers[kOnPageEvent] = &OnSearchPopupEvent;
  auto root = NewRootNode(NewCustomItem(item_kind::kEscapeRoot, std::move(rootPayload)));
  root->kind = kPageNode;
  root->objectId = kRootObject;
  root->hasCallback = true;
  GuiNode* page = CurrentRun().Keep(std::move(root));
  if (CurrentRun().boardItemByte == 0) AddCustomNode(page, kImageBoxNode, kLogoObject, 0);
  GuiNode* bar = AddCustomNode(page, kPageNode, kBarObject, 0);
  AddCustomNode(bar, kStaticTextNode, kTitleObject, item_kind::kPopupText, str::kSearchTitle);
  state.query = AddCustomNode(bar, kEditBoxNode, kQueryObject, item_kind::kSearchQuery, 0, &OnSearchEditEnter);
  state.query->valueType = kValueText;
  state.query->editorType = kEditorText;
  state.query->item->Payload().valueOf = &TypedValue;
  state.query->item->Payload().number = kSearchQueryLimit;
  state.okButton =
      AddCustomNode(bar, kValueButtonNode, kOkObject, item_kind::kActivatable, str::kSearchOk, &OnSearchOk);
  AddCustomNode(bar, kValueButtonNode, kExitObject, item_kind::kActivatable, str::kSearchExit, &OnSearchExit);
  AddCustomNode(bar, kStaticTextNode, kNoteObject, item_kind::kPopupText, str::kSearchNote);
  AddCustomNode(bar, kSeparatorNode, kRuleObject, 0);
  GuiNode* area = AddCustomNode(page, kPageNode, kResultsObject, item_kind::kTabPage);
  state.results = AddCustomNode(area, kVerticalListNode, kResultListObject, item_kind::kSubPage);
  ApplyPropertyTable(page, kTable);
  state.page = page;
}

// The popup of an earlier search, widgets first; nothing of the run keeps pointing into it.
void DestroySearchPopup() {
  GuiNode* page = std::exchange(state.page, nullptr);
  GuiRun& run = CurrentRun();
  if (page == nullptr) return;
  const auto within = [page](GuiItem* item) { return item != nullptr && NodeFindByItem(item, page) != nullptr; };
  if (within(run.currentItem)) run.currentItem = nullptr;
  if (within(run.rememberedItem)) run.rememberedItem = nullptr;
  if (run.previousFormPage == page) run.previousFormPage = nullptr;
  CApplication::Instance().ClearFocusChain();
  CApplication::Instance().ResetPointerHover();
  ClearSearchResults();
  NodeTreeDestroyWidgets(page);
  std::erase_if(run.trees, [page](const auto& tree) { return tree.get() == page; });
  state.results = state.query = state.okButton = nullptr;
}

}  // namespace

bool SearchQueryAccepted(StringView query) {
  if (query.size() >= 2) return true;
  return query.size() == 1 && query[0] >= u'0' && query[0] <= u'9';
}

std::vector<SearchIndexEntry> BuildSearchIndex(StringView query) {
  std::vector<SearchIndexEntry> index;
  const PageRecord* main = FindPageByFormId(kRootFormId);
  if (main == nullptr || query.empty()) return index;
  IndexWalk walk(query, index);
  walk.Page(*main);
  return index;
}

void OnHotkeySearch() {
  GuiRun& run = CurrentRun();
  if (!InsideRun() || SearchShown()) return;
  if (run.shownPage != run.advancedPage && !EasyPageShown()) return;
  state.basePage = run.basePage;
  state.formPage = run.currentFormPage;
  state.item = run.currentItem;
  // Each opening builds the popup afresh, with an empty box and its texts in the language now chosen.
  DestroySearchPopup();
  state.typed.clear();
  state.index.clear();
  BuildSearchPopup();
  run.basePage = state.page;
  run.currentFormPage = state.page;
  GuiShowPage(state.page, state.query != nullptr ? state.query->item : nullptr);
  DebugPrint(u"setup search");
}

int64_t OnSearchButton(GuiItem*, const void*) {
  OnHotkeySearch();
  return 0;
}

bool RunSearchQuery(StringView query) {
  if (!SearchShown() && state.page == nullptr) return false;
  if (!SearchQueryAccepted(query)) {
    ShowSearchQueryTooShort();
    return false;
  }
  // The query may be a view of the typed text itself, which the assignment frees.
  String kept(query);
  state.typed = std::move(kept);
  RebuildSearchIndex();
  ShowSearchResults();
  GuiRun& run = CurrentRun();
  run.basePage = state.page;
  run.currentFormPage = state.page;
  GuiShowPage(state.page, state.query != nullptr ? state.query->item : nullptr);
  DebugPrint(u"setup search found %d", static_cast<int>(state.index.size()));
  if (state.index.empty()) {
    ShowSearchNotFound();
    return false;
  }
  return true;
}

void CloseSearchPopup() {
  GuiRun& run = CurrentRun();
  if (state.page == nullptr) return;
  ClearSearchResults();
  state.index.clear();
  run.basePage = state.basePage != nullptr ? state.basePage : run.advancedPage;
  run.currentFormPage = state.formPage;
  if (run.currentFormPage == nullptr && run.basePage == run.advancedPage) {
    // The form the search was opened from went with a rebuild of its driver's forms: the tab it lay under.
    run.basePage = run.advancedPage;
    GuiShowPage(run.basePage, nullptr);
    SelectTabByFormId(run.currentTopFormId);
    CApplication::Instance().ResetPointerHover();
    return;
  }
  if (run.basePage != nullptr) GuiShowPage(run.basePage, state.item);
  if (run.currentFormPage != nullptr) {
    NodeTreeSyncValues(run.currentFormPage);
    NodeTreeRefresh(run.currentFormPage);
  }
  CApplication::Instance().ResetPointerHover();
}

bool SearchShown() { return state.page != nullptr && CurrentRun().shownPage == state.page; }

void RebindSearchResults() {
  if (state.results == nullptr) return;
  GuiNode* row = state.results->firstChild;
  for (size_t i = 0; i < state.rows.size() && row != nullptr; ++i, row = row->nextSibling) {
    const ControlRecord* control = FindControl(state.rows[i]);
    ForEachNode(row, [control](GuiNode* each) {
      if (HasItem(*each) && each->item->source == kSourceQuestion && each->item->copy == nullptr)
        each->item->control = control;
    });
    // A question that is gone leaves a row that no key reaches, until the next query.
    if (control == nullptr) {
      if (CView* view = row->View()) {
        view->SetVisible(false);
        view->SetFocusable(false);
      }
    } else {
      row->dirty = std::max<uint8_t>(row->dirty, kDirtyValue);
    }
  }
}

void ForgetSearchReturnPage(GuiNode* page) {
  if (state.formPage != page) return;
  state.formPage = nullptr;
  state.item = nullptr;
}

void ResetSearchState() { state = SearchState{}; }

}  // namespace foyer::gui
