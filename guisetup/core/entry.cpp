#include "guisetup/core/entry.h"

#include <cstring>

#include "engine/entry/post_status.h"
#include "engine/expressions/conditions.h"
#include "engine/expressions/expression.h"
#include "engine/forms/form_parser.h"
#include "engine/forms/ifr_walk.h"
#include "engine/forms/questions.h"
#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "engine/values/callbacks.h"
#include "engine/values/control_values.h"
#include "engine/values/defaults.h"
#include "engine/values/form_browser.h"
#include "engine/values/variable_cache.h"
#include "engine/values/variable_storage.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/core/mapping.h"
#include "guisetup/core/special_options.h"
#include "guisetup/screens/advanced_page.h"
#include "guisetup/screens/confirm_dialog.h"
#include "guisetup/screens/easy_page.h"
#include "guisetup/screens/favorites.h"
#include "guisetup/screens/system_summary.h"
#include "guisetup/upcalls.h"
#include "platform/services/variable.h"
#include "postboot/health/driver_health.h"
#include "widgets/core/application.h"
#include "widgets/core/view.h"

namespace foyer::gui {
namespace {

constexpr size_t kBoardItemByte = 9;
constexpr VariableName kSecureEraseVariable{u"SecureErase", "97FF3BFE-6AB4-47A6-B664-E1596C181E78"_guid};
constexpr uint32_t kVariableAttributes = 7;
constexpr size_t kStartOnEasyByte = 1971;  // of "Setup"
constexpr uint16_t kFirstSubPage = 2;
// Forms nest far less deeply than this; the walk up a form set's parents stops here in any case.
constexpr int kMostFormDepth = 64;
constexpr uint8_t kDateTimeDivisor = 5, kOtherDivisor = 10;

bool Interactive(const ControlRecord& control) { return (control.flags & control_flag::kCallback) != 0; }
bool GuiRefreshAllowedNow() { return GuiRefreshAllowed == 1 && CurrentRun().tickEnabled; }

std::string entryLanguage;

bool LoadEngineData(GuiRun& run) {
  SetEnterSetupFlag(false);
  // The engine's signal: one group and one once-flag for every way into setup.
  foyer::SignalSetupEntered();
  if (run.sendForm) Forms().shownHandleList = ShownHandleList();
  // The rows of the drivers that report their health are counted before the values are read.
  PublishDriverHealthCount();
  if (Failed(ParseAllFormSets())) return false;
  {
    const ScopedConditionMode mode(ConditionModeSetting::FirstCallbacks);
    CallAllPageCallbacks(EngineAction::FormOpen);
  }
  if (Failed(LoadDefaultBuffers()) || Failed(BuildVariableCache(OptimalDefaults()))) {
    FreeVariableSnapshot();
    return false;
  }
  {
    ConditionMode = ConditionModeSetting::FirstCallbacks;
    CallAllPageCallbacks(EngineAction::Retrieve);
    ConditionMode = ConditionModeSetting::EvaluateDisableIf;
    RefreshAllPageConditions();
    CallActiveDisableIfCallbacks();
    ConditionMode = ConditionModeSetting::RunTime;
  }
  SetPostStatus(PostStatus::POST_STATUS_GRAPHICAL_SETUP);
  if (entryLanguage.empty()) entryLanguage = CachedPlatformLang();
  RunHook(HOOK_PREPARE_SETUP);
  RunHook(HOOK_GUI_ENTRY);
  uint32_t special = 0;
  if (FindSpecialVarStore(&special) != nullptr) {
    const uint16_t none = 0;
    SetVariableValueNoHook(special, 0, sizeof(none), &none);
  }
  // This run's own copy of every cached value, which the change log compares with.
  if (!run.snapshotTaken && CurrentValues() != nullptr) {
    run.snapshot.clear();
    ExtendSnapshot(run);
    run.snapshotTaken = true;
  }
  InitBoardInfo();
  ResetOptionCaches();
  if (&BuildSecureErasePage != nullptr) BuildSecureErasePage();
  if (ReadVariableAs<uint8_t>(kCheckFavDelAllVariable).ValueOr(0) == 0) BuildDefaultFavorites();
  BuildShortlistPage();
  BuildAdvancedPage();
  BuildEasyPage();
  return true;
}

}  // namespace

void ExtendSnapshot(GuiRun& run) {
  const VariableCache* values = CurrentValues();
  for (uint32_t i = static_cast<uint32_t>(run.snapshot.size()); values != nullptr && i < values->Count(); ++i) {
    const ByteSpan value = values->Value(i);
    Bytes copy = Bytes::Allocate(value.size()).ValueOr(Bytes());
    if (copy.size() == value.size() && !value.empty()) std::memcpy(copy.data(), value.data(), value.size());
    run.snapshot.push_back(std::move(copy));
  }
}

ByteSpan SetupEntrySnapshot(uint32_t variable) {
  const GuiRun& run = CurrentRun();
  if (variable >= run.snapshot.size()) return {};
  return {run.snapshot[variable].data(), run.snapshot[variable].size()};
}

void EnterGraphicalSetup() {
  GuiRun& run = CurrentRun();
  if (auto board = ReadVariableAlloc(kBoardItemVariable); board && board->size() >= kBoardItemSize) {
    run.boardItemByte = (*board)[kBoardItemByte];
  }
  GuiShowPage(BlankPageNode());
  if (!run.setupDataLoaded) {
    run.loading = true;
    const bool loaded = LoadEngineData(run);
    run.loading = false;
    if (!loaded) {
      // Nothing can be shown: the run ends, and GuiStart returns.
      run.entryFailed = true;
      run.setupDataLoaded = Forms().pages.Present();
      return;
    }
  }
  run.setupDataLoaded = true;
  run.currentItem = run.advancedPage != nullptr ? run.advancedPage->item : nullptr;
  run.basePage = run.advancedPage;
  GuiShowPage(run.advancedPage, nullptr);
  StartMonitorPanel();
  HideAllFormPages();
  GuiNode* start = FindFormPageNodeByFormId(run.startFormId);
  uint16_t startPage = start != nullptr && HasItem(*start) ? start->item->pageIndex : kNoPage;
  if (start == nullptr && run.advancedPage != nullptr) {
    // Under SendForm, or without the board's main form: the first tab.
    GuiNode* tabs = NodeFindByObjectId(run.advancedPage, object::kTabBar);
    if (tabs != nullptr && tabs->firstChild != nullptr && HasItem(*tabs->firstChild)) {
      run.startFormId = tabs->firstChild->item->Payload().formId;
      startPage = tabs->firstChild->item->Payload().pageNumber;
    }
  }
  if (startPage != kNoPage) {
    run.currentFormPageNumber = startPage;
    OpenFormByIndex(startPage);
  }
  SelectTabByFormId(run.startFormId);
  run.currentTopFormId = run.startFormId;
  run.rememberedItem = run.currentItem;
  if (auto erase = ReadVariableAs<uint8_t>(kSecureEraseVariable); erase && *erase != 0) {
    // The restart that released a frozen drive asked for the erase page; without one the page shown stays.
    WriteVariableAs(kSecureEraseVariable, kVariableAttributes, uint8_t{0});
    if (&ShowSecureEraseStartPage != nullptr) ShowSecureEraseStartPage();
    return;
  }
  // The owner's choice of the first page; a store too short for it opens the advanced page.
  if (const CachedStore setup = FindStore(kSetupStore);
      setup.Holds(kStartOnEasyByte) && setup.Byte(kStartOnEasyByte) != 0) {
    SwitchToEasyMode();
  }
}

void TakeEntryLanguage() { entryLanguage = CachedPlatformLang(); }

void RestoreEntryLanguage() {
  if (entryLanguage.empty()) return;
  // Discarding the changes may have put the language back already, under pages still in the other one.
  if (entryLanguage != CachedPlatformLang()) SetCachedPlatformLang(entryLanguage);
  MarkLanguageTextsStale();
  GuiSyncAllPages();
}

Status ExitCurrentFormPage() {
  GuiRun& run = CurrentRun();
  const PageRecord* page = FindPageByIndex(run.currentFormPageNumber);
  if (page == nullptr || !page->ServesForm()) return EFI_UNSUPPORTED;
  if (page->parentPage >= kFirstSubPage) {
    GuiOpenFormPageByNumber(page->parentPage);
    return EFI_UNSUPPORTED;
  }
  // The top form of another driver's form set, opened from one of setup's pages: leaving it goes back there, as
  // the back row does; only a form with nothing before it leaves setup.
  if (const uint16_t back = PopFormHistory(page->pageNumber); back != 0) {
    GuiOpenFormPageByNumber(back);
    return EFI_UNSUPPORTED;
  }
  RunConfirmDialog(ConfirmDialogType::kExitPage);
  return EFI_SUCCESS;
}

void LeaveFormSet(uint64_t formSet) {
  const PageRecord* page = FindPageByIndex(CurrentRun().currentFormPageNumber);
  if (page == nullptr || page->handle != formSet) return;
  // Up to the form set's first form: the one that another form set's page, or a tab, opened.
  for (int guard = 0; guard < kMostFormDepth && page->parentPage >= kFirstSubPage; ++guard) {
    const PageRecord* parent = FindPageByIndex(page->parentPage);
    if (parent == nullptr || parent->handle != formSet) break;
    page = parent;
  }
  if (page->parentPage >= kFirstSubPage) {
    GuiOpenFormPageByNumber(page->parentPage);
    return;
  }
  if (const uint16_t back = PopFormHistory(page->pageNumber); back != 0) {
    GuiOpenFormPageByNumber(back);
    return;
  }
  // The form set is all that this run shows.
  QuitSetup(false);
}

void GuiOpenFormPage(GuiNode* formPage, const PageRecord& page) {
  GuiRun& run = CurrentRun();
  run.currentFormPageNumber = page.pageNumber;
  OpenFormByIndex(page.pageNumber);
  (void)formPage;
}

void GuiOpenFormPageByNumber(uint16_t pageNumber) {
  const PageRecord* page = FindPageByIndex(pageNumber);
  if (page == nullptr || page->handle == kRemovedPageHandle) return;
  GuiOpenFormPage(FindFormPageNode(pageNumber), *page);
}

const PageRecord* FindPageByFormId(uint16_t formId) {
  const PageList& pages = Forms().pages;
  for (uint32_t number = 0; number < pages.Count(); ++number) {
    const PageRecord* page = pages.Page(static_cast<uint16_t>(number));
    if (page == nullptr || !page->ServesForm() || page->formId != formId) continue;
    const FormSetGuidEntry* entry = Forms().formSets.Entry(page->formSetIndex);
    if (entry != nullptr && entry->guid == MainFormSetGuid) return page;
  }
  return nullptr;
}

const PageRecord* FindPageByIndex(uint16_t pageNumber) {
  if (!Forms().pages.Present()) return nullptr;
  return Forms().pages.Page(pageNumber);
}

bool IsControlPermanentlyHidden(const ControlRecord& control) {
  if ((control.flags & control_flag::kActive) == 0) return true;
  if (EvaluateControlConditions(control) == ConditionResult::Shown) return false;
  // A DISABLE_IF TRUE right in front of the question hides it for good.
  const uint8_t* condition = control.Condition();
  if (condition == nullptr) return false;
  const ByteSpan first = OpcodeAtAddress(condition);
  if (OpOf(first) != IfrOp::DisableIf) return false;
  const ByteSpan second = OpcodeAtAddress(condition + first.size());
  return OpOf(second) == IfrOp::True && condition + first.size() + second.size() == control.Opcode();
}

uint8_t RefreshCountdownFor(const ControlRecord& control) {
  const auto interval =
      static_cast<uint8_t>((control.flags & control_flag::kRefreshMask) >> control_flag::kRefreshShift);
  if (interval == 0) return 0;
  uint8_t countdown = interval;
  if (control.Is(ControlType::Date) || control.Is(ControlType::Time))
    countdown = interval / kDateTimeDivisor;
  else if (!control.Is(ControlType::Action))
    countdown = interval / kOtherDivisor;
  // A question that asks to be refreshed is refreshed, however short its interval.
  return std::max<uint8_t>(countdown, 1);
}

namespace {

// Puts the view after its siblings, as the last row of its list.
void MoveViewToEnd(CView* view) {
  CView* parent = view != nullptr ? view->GetParent() : nullptr;
  if (parent == nullptr || parent->GetLastChild() == view) return;
  view->Retain();  // the parent's reference goes with the removal
  parent->RemoveChild(view);
  parent->AddChild(view);
  parent->OnChildAdded(view);
  view->Release();
}

}  // namespace

void FillFormPage(GuiNode* formPage, const PageRecord& page) {
  GuiNode* rows = NodeFindActiveSubpage(formPage);
  if (rows == nullptr) return;
  // On a page already drawn only the new rows get widgets; the other rows stay as they are, with their pixels.
  const bool drawn = rows->widget != nullptr;
  GuiNode* cursor = rows->firstChild;
  if (cursor != nullptr && cursor->objectId == object::kBackRow) cursor = cursor->nextSibling;
  for (uint32_t i = 0; i < page.controlCount; ++i) {
    const ControlRecord* control = Forms().controls.At(page.ControlOffset(i));
    if (control == nullptr || IsControlPermanentlyHidden(*control)) continue;
    const SpecialControlRecord* special = nullptr;
    if (!IsDynamicQuestion(*control, &special)) {
      // An ordinary question's row: the cursor passes it.
      while (cursor != nullptr && HasItem(*cursor) && cursor->item->control != control) cursor = cursor->nextSibling;
      if (cursor != nullptr) cursor = cursor->nextSibling;
      continue;
    }
    // The rows of the dynamic question are dropped and made again, the rows after them kept.
    while (cursor != nullptr && HasItem(*cursor) && cursor->item->copy != nullptr &&
           cursor->item->control->sequence == control->sequence) {
      GuiNode* gone = cursor;
      cursor = cursor->nextSibling;
      DestroyNode(gone);
    }
    std::vector<std::unique_ptr<GuiNode>> detached;
    for (GuiNode* rest = cursor; rest != nullptr;) {
      GuiNode* next = rest->nextSibling;
      NodeRemoveChild(rows, rest);
      auto& owned = rows->ownedChildren;
      for (auto& kept : owned) {
        if (kept.get() == rest) detached.push_back(std::move(kept));
      }
      std::erase(owned, nullptr);
      rest = next;
    }
    GuiNode* last = rows->firstChild;
    while (last != nullptr && last->nextSibling != nullptr) last = last->nextSibling;
    GuiNode* none = nullptr;
    ExpandDynamicQuestion(rows, none, *control, *special, true);
    for (GuiNode* made = last != nullptr ? last->nextSibling : rows->firstChild; made != nullptr;
         made = made->nextSibling) {
      ApplyFormRowProperties(made);
      if (!drawn) continue;
      NodeTreeCreateWidgets(made);
      NodeTreeApply(made, ApplyMode::kBind);
      NodeTreeApply(made, ApplyMode::kRefreshValue);
      ForEachNode(made, [](GuiNode* each) { each->dirty = kClean; });
    }
    for (auto& node : detached) {
      NodeAppendChild(rows, node.get());
      if (drawn) MoveViewToEnd(node->View());
      rows->ownedChildren.push_back(std::move(node));
    }
    cursor = detached.empty() ? nullptr : rows->ownedChildren[rows->ownedChildren.size() - detached.size()].get();
  }
}

namespace {

// The value that the SUPPRESS_IF around an ACTION compares with: 11 asks for the ticking callback.
constexpr uint16_t kTickingActionValue = 11;

bool AsksForTicks(const ControlRecord& control) {
  const uint8_t* condition = control.Condition();
  const uint8_t* opcode = control.Opcode();
  if (condition == nullptr || opcode == nullptr || condition >= opcode) return false;
  const auto chain = static_cast<size_t>(opcode - condition);
  const ByteSpan bytes(condition, chain + OpcodeOf(control).size());
  return FindSuppressIfCompareValue(bytes, 0, chain) == kTickingActionValue;
}

// The monitor form's readings, and every read-out, hold still while the user works the pointer.
bool HeldByPointer(bool onlyOnMonitor) {
  if (onlyOnMonitor && CurrentRun().currentTopFormId != kMonitorFormId) return false;
  return PointerHoldsRefreshes();
}

}  // namespace

void TickItemRefreshTimers(GuiNode* node, bool& changed) {
  ForEachNode(node, [&changed](GuiNode* each) {
    if (!HasItem(*each) || each->item->refreshCountdown == 0 || !each->item->IsQuestion()) return;
    GuiItem& item = *each->item;
    if (--item.refreshCountdown != 0) return;
    item.refreshCountdown = item.refreshInterval;
    // A read-out of a board reading is read again while it is on view, unless a value is being written.
    if (item.kind == item_kind::kListedQuestion) {
      const CView* view = each->View();
      if (!GuiRefreshAllowedNow() || CurrentRun().writeInProgress || HeldByPointer(false) || view == nullptr ||
          !view->GetVisible() || !view->IsOnScreen()) {
        return;
      }
      each->dirty = std::max<uint8_t>(each->dirty, kDirtyText);
      changed = true;
      return;
    }
    const ControlRecord& control = *item.control;
    GuiNode* group = each->parent;
    bool done = false;
    bool called = false;
    if (control.Is(ControlType::OneOf) || control.Is(ControlType::Checkbox) || control.Is(ControlType::String)) {
      if (HeldByPointer(true) || !GuiRefreshAllowedNow()) return;
      if (Interactive(control) && !control.Is(ControlType::String)) {
        CapturePendingValue(nullptr);
        InvokeQuestionCallback(control, control.questionId, EngineAction::Changed);
        called = true;
        done = true;
      } else {
        done = Succeeded(RefreshControlValue(control));
      }
    } else if (control.Is(ControlType::Action)) {
      // An ACTION that asks for ticks has its driver called with its prompt; what it rewrote is most often the
      // text of the row above it.
      if (!AsksForTicks(control) || !Interactive(control)) return;
      InvokeActionRefreshCallback(control, control.questionId);
      GuiNode* above = group != nullptr ? group->previousSibling : nullptr;
      ForEachNode(above, [](GuiNode* row) { row->dirty = std::max<uint8_t>(row->dirty, kDirtyText); });
      done = true;
    } else if (!control.Is(ControlType::Date) && !control.Is(ControlType::Time)) {
      done = Succeeded(RefreshControlValue(control));
    } else {
      done = true;
    }
    if (!done) return;
    changed = true;
    // A driver that refreshes a question may have rewritten its option texts under the same ids.
    item.optionTextIds.clear();
    if (group != nullptr) NodeGroupSyncState(group, false);
    // A choice is shown from its options, which are read again with it; a read-only one ends as its option's text.
    each->dirty = std::max<uint8_t>(each->dirty, each->editorType != 0 ? kDirtyValue : kDirtyText);
    // The driver's callback may have changed other choices of the row with it.
    if (called && CurrentRun().basePage == CurrentRun().advancedPage) NodeTreeMarkOneOfDirty(each);
  });
}

}  // namespace foyer::gui

namespace foyer {

// What the engine asks of the graphical setup while a run shows its forms.
Status ExitCurrentFormPage(void*) { return gui::InsideRun() ? gui::ExitCurrentFormPage() : EFI_UNSUPPORTED; }

void RebindPagesToQuestions() {
  if (!gui::InsideRun()) return;
  // The stores of form sets that came while setup runs are compared with what they held when they came: a store
  // that appears is no change of the user's.
  if (gui::CurrentRun().snapshotTaken) gui::ExtendSnapshot(gui::CurrentRun());
  gui::RebindFormPages();
}

void ReopenFormPage(uint16_t pageNumber) {
  if (gui::InsideRun()) gui::ReopenFormPageLater(pageNumber);
}

// A driver's callback asks for these through its action request; the user confirms a reset in a dialog.
void LeaveFormSet(HiiHandle formSet) {
  if (gui::InsideRun()) gui::LeaveFormSet(reinterpret_cast<uint64_t>(formSet));
}

void ConfirmResetRequest() {
  if (gui::InsideRun()) gui::ConfirmResetRequest();
}

}  // namespace foyer
