/*
 * Turns the engine's list of pages into page objects, hands them the user's actions and carries
 * out go-tos, page changes and requests to leave. An action goes to the page shown, then to the
 * hot keys, then to the click areas of the screen layout. Handlers note their outcome in the
 * application's currentPage, redraw, redrawReason and exitRequested. BrowserCurrentPage mirrors
 * currentPage, and a difference after an action means a move was asked for. Pages copy the
 * engine's records, so a driver callback that rebuilds the lists forces controls to be looked up
 * again and pages to be made anew.
 */
#include "textui/browser/application.h"

#include <cstddef>
#include <cstring>

#include "engine/expressions/expression.h"
#include "engine/strings/strings.h"
#include "engine/values/callbacks.h"
#include "engine/values/control_values.h"
#include "engine/values/form_browser.h"
#include "engine/values/form_updates.h"
#include "engine/values/save.h"
#include "engine/values/variable_cache.h"
#include "strings/foyer/browser.h"
#include "strings/foyer/engine.h"
#include "strings/foyer/popups.h"
#include "textui/browser/frame_layout.h"
#include "textui/browser/navigation.h"
#include "textui/browser/question_controls.h"
#include "textui/dialogs/message_box.h"
#include "textui/objects/action_source.h"
#include "textui/objects/colors.h"
#include "textui/objects/statement.h"
#include "textui/passwords/password_control.h"
#include "textui/screen/screen.h"
#include "textui/screen/text.h"
#include "textui/upcalls.h"

namespace foyer {

// Null while no application is active, so the functions here test it before use.
// ApplicationDestroy clears it if it still names the application being destroyed.
Application* ActiveApplication = nullptr;

namespace {

// Gives the engine's record of the page shown, not the page object. ApplicationInitialize installs
// this function in TextApplicationPage and ApplicationDestroy takes it out again.
const PageRecord* ShownPage() {
  if (ActiveApplication == nullptr || !Forms().pages.Present()) return nullptr;
  return Forms().pages.Page(static_cast<uint16_t>(ActiveApplication->currentPage));
}

constexpr char16_t kGotoArrow = u'\u25BA';
constexpr uint32_t kPointerEscape = 1;
// The lines of the key help, counted from its top row.
constexpr uint32_t kHelpLine = 4;
constexpr uint32_t kDiscardLine = 5;
constexpr uint32_t kDefaultsLine = 6;
constexpr uint32_t kSaveExitLine = 7;
constexpr uint32_t kEscapeLine = 8;
// Ok, the text left-aligned.
constexpr uint8_t kGeneralHelpBox = 0x11;
// Set while a go-to whose driver refused the change hands its own page back: that page is shown as it was left.
bool ReturningFromGoto = false;

Status GotoCtrlDraw(Object* object) {
  auto* control = static_cast<PasswordCtrl*>(object);
  // The conditions are evaluated again at each draw. A hidden go-to draws nothing and returns
  // EFI_UNSUPPORTED; a greyed one is drawn but returns a status of its own at the end, so that the
  // caller can tell the two apart.
  const ConditionResult shown = EvaluateControlConditions(control->record);
  if (shown != ConditionResult::Shown && shown != ConditionResult::GreyedOut) return EFI_UNSUPPORTED;
  const String prompt = RecordText(control->record, StatementPromptId(control->record));
  if (prompt.empty()) return EFI_OUT_OF_RESOURCES;
  uint8_t attribute = control->focus != 0 ? static_cast<uint8_t>(control->selectedForeground | control->background)
                                          : control->Attribute();
  // In a text attribute the low four bits are the foreground and the high ones the background:
  // 0x71 becomes 0x78, dark grey on the same ground. With the focus the selection colour stays, so
  // the user still sees where the focus is.
  if (shown == ConditionResult::GreyedOut && control->focus == 0) attribute = (attribute & 0xF0) | 0x08;
  // The arrow and its blank stand in the two columns left of the control. For a column below 2 the
  // subtraction would wrap to a huge number, so column 0 is used.
  const size_t arrowColumn = control->column >= 2 ? control->column - 2 : 0;
  if (control->height > 1) {
    // A taller go-to wraps its prompt into its rows, the arrow in the indent of the first.
    WriteStringAt(arrowColumn, control->row, String(1, kGotoArrow) + u" ", attribute);
    DrawTextInRect(control->column, control->row, control->width, control->height, prompt, attribute);
    // Both ends are included: row 5 with a height of 3 marks rows 5 to 7.
    DirtyRows.Widen(control->row, control->row + control->height - 1);
  } else {
    String text = String(1, kGotoArrow) + u" " + prompt;
    // The two extra characters are the arrow and its blank. With a width of 20, 22 characters
    // still fit, while 23 are cut to 18 and three dots. A control of width 5 or less is not cut,
    // as little but dots would be left.
    if (text.size() > control->width + 2u && control->width > 5) text = text.substr(0, control->width - 2) + u"...";
    WriteStringAt(arrowColumn, control->row, text, attribute);
    DirtyRows.Widen(control->row, control->row);
  }
  return shown == ConditionResult::GreyedOut ? static_cast<Status>(3) : EFI_SUCCESS;
}

Status GotoCtrlInitialize(Object* object, const void* record) {
  auto* control = static_cast<GotoCtrl*>(object);
  // The base initialisation must come first, because the lines below read control->record.
  TRY(ControlInitialize(object, record));
  control->countdown = RefreshInterval(control->record);
  control->foreground = 0x01;
  control->background = GetControlColor(7);
  control->selectedForeground = GetControlColor(10);
  control->record.help = StatementHelpId(control->record);
  return EFI_SUCCESS;
}

// The right and bottom edges lie outside: column 10 with a width of 5 takes 10 to 14. A height of
// 0 counts as one row, so such a control can still be hit.
bool InsideControl(const Control& control, const PointerRecord& at) {
  return at.column >= control.column && at.column < control.column + control.width && at.row >= control.row &&
         at.row < control.row + std::max<uint16_t>(control.height, 1);
}

Status GotoCtrlHandleAction(Object* object, ActionSource* source) {
  auto* control = static_cast<GotoCtrl*>(object);
  const ActionRecord& action = source->pending;
  // At the end of its countdown the go-to asks for a redraw, which reads its prompt again.
  if (action.IsTick())
    return RefreshCountdownExpired(control->countdown, control->record) ? EFI_SUCCESS : EFI_UNSUPPORTED;
  // A key counts wherever the pointer is, but a pointer action must also fall inside this control.
  const bool enter = action.IsKey() ? MapKeyToAction(action.key) == ActionCode::kEnter
                                    : action.IsPointer() && MapPointerToAction(action.pointer) == ActionCode::kEnter &&
                                          InsideControl(*control, action.pointer);
  // EFI_UNSUPPORTED leaves the action to others, so a go-to without the focus must not take Enter.
  if (control->focus == 0 || !enter) return EFI_UNSUPPORTED;
  EvaluateControlConditions(control->record);
  // This is a copy because the driver's callback may rebuild the forms. The page numbers, the
  // flags and the question are read from it afterwards, and it is the key by which the control is
  // found again.
  const ControlRecord before = control->record;
  // Writes the page number into the control's callback record and calls back with it;
  // FrameGotoCallback reads the same field. Without a callback or a record no page is opened.
  const auto openPage = [control](uint16_t page) {
    if (control->callback == nullptr || control->callbackRecord == nullptr) return;
    auto* record = static_cast<uint8_t*>(control->callbackRecord);
    WriteAt(MutableByteSpan(record, sizeof(ControlCallbackRecord)), kCallbackPageField, page);
    control->callback(control->userData, control, record);
  };
  CapturePendingValue(nullptr);
  // The target page is made current before the driver is asked, which is why a refusal has to open
  // the go-to's own page again.
  openPage(before.destinationPage);
  if ((before.flags & control_flag::kCallback) != 0) {
    const Status answer = InvokeQuestionCallback(before, before.questionId, EngineAction::Changed);
    // EFI_UNSUPPORTED is no refusal: a driver that does not handle this action lets the go-to
    // pass.
    if (Failed(answer) && answer != EFI_UNSUPPORTED) {
      // The driver refused: the page of the question stays as it was, the focus on the go-to.
      ReturningFromGoto = true;
      // The flag is up only for this call. It makes FrameGotoCallback set the page and ask for a
      // redraw, but leave focus and scrolling alone.
      openPage(before.page);
      ReturningFromGoto = false;
      return EFI_SUCCESS;
    }
    // The driver may have rebuilt its forms in the callback.
    if (FindControlAfterCallback(before, control) == nullptr) return EFI_SUCCESS;
  }
  // Setup shows only the forms given to SendForm: a page outside them ends it.
  if (!ShownHandleList().empty() && ActiveApplication != nullptr &&
      ApplicationPage(ActiveApplication, before.destinationPage) == nullptr) {
    // ApplicationPage gives null for a number past the list and for an empty slot alike. With an
    // empty handle list there is no such limit, and setup stays open.
    ActiveApplication->exitRequested = 1;
  }
  RunSpecialControlAction(before);
  return EFI_SUCCESS;
}

Status DoNothing(uint64_t, Object*, void*) { return EFI_SUCCESS; }

// Rows 1 to 3 serve the 100-column layout, rows 4 to 6 the 80-column one; the last is never asked.
constexpr HotClickArea kHotClickAreas[] = {
    {1, 3, 65, 29, ControlAreaClick, 0},
    {67, 3, 99, 14, DoNothing, 1},
    {67, 16, 99, 29, NavigationHelpAreaClick, 1},
    {1, 3, 52, 21, ControlAreaClick, 0},
    {54, 3, 78, 11, DoNothing, 1},
    {54, 13, 78, 21, NavigationHelpAreaClick, 1},
    {0, 0, 0, 0, nullptr, 0},
};
// Indexes of the first area of each layout: a wide screen uses entries 0 to 2 and a narrow one 3
// to 5. A change to the table must keep the areas of a layout together and in threes.
constexpr size_t kWideAreas = 0, kNarrowAreas = 3, kAreasPerLayout = 3;

void MakeHotKeysAndClicks(Application* application) {
  application->hotKeys = static_cast<HotKey**>(AllocZeroPool(sizeof(HotKey*) * kSetupHotkeyCount));
  application->hotClicks = static_cast<HotClick**>(AllocZeroPool(sizeof(HotClick*) * std::size(kHotClickAreas)));
  // If either array is missing, both counts stay 0, so no later loop enters them, and DestroyAll
  // still frees the one that was made.
  if (application->hotKeys == nullptr || application->hotClicks == nullptr) return;
  application->hotKeyCount = kSetupHotkeyCount;
  application->hotClickCount = std::size(kHotClickAreas);
  // The application's address travels as an integer, and the click handlers cast it back.
  const auto userData = reinterpret_cast<uint64_t>(application);
  for (size_t i = 0; i < kSetupHotkeyCount; ++i) {
    Object* made = nullptr;
    // An object that cannot be made leaves its zeroed slot null and the rest go on working, so
    // users of the array must test each slot.
    if (Failed(HotKeyCreate(&made))) continue;
    HotKeyInitialize(made, &SetupHotkeyTable[i]);
    ObjectSetCallback(made, userData, SetupHotkeyTable[i].handler, nullptr);
    application->hotKeys[i] = static_cast<HotKey*>(made);
  }
  for (size_t i = 0; i < std::size(kHotClickAreas); ++i) {
    Object* made = nullptr;
    if (Failed(HotClickCreate(&made))) continue;
    HotClickInitialize(made, &kHotClickAreas[i]);
    ObjectSetCallback(made, userData, kHotClickAreas[i].handler, nullptr);
    application->hotClicks[i] = static_cast<HotClick*>(made);
  }
}

// Serves hot keys and click areas alike, both destroyed through HotKeyDestroy. The pointer and the
// count are references, so the caller's fields end as null and 0 and a later loop finds nothing.
template <typename T>
void DestroyAll(T**& objects, uint64_t& count) {
  for (uint64_t i = 0; objects != nullptr && i < count; ++i) {
    if (objects[i] != nullptr) HotKeyDestroy(objects[i], true);
  }
  FreeAndNull(objects);
  count = 0;
}

// The hot keys first, then the click areas of the layout shown; the first that takes the action ends the offer.
Status OfferToHotKeysAndClicks(Application* application, ActionSource* source, Status status) {
  // The parameter status is reused for the answers: if nobody takes the action, the last refusal
  // is returned, or the status passed in if nobody was asked.
  for (uint64_t i = 0; i < application->hotKeyCount; ++i) {
    HotKey* hotKey = application->hotKeys[i];
    if (hotKey != nullptr && Succeeded(status = HotKeyHandleAction(hotKey, source))) return status;
  }
  size_t first = 0;
  // Rows and columns must both match a known layout. On another screen size the areas would lie in
  // the wrong places, so none is asked.
  if (ScreenRows == kDefaultScreenRows && ScreenColumns == kDefaultScreenColumns) {
    first = kWideAreas;
  } else if (ScreenRows == kFallbackScreenRows && ScreenColumns == kFallbackScreenColumns) {
    first = kNarrowAreas;
  } else {
    return status;
  }
  // The second bound matters when the areas could not be made: the count is then 0 and the array
  // must not be read.
  for (size_t i = first; i < first + kAreasPerLayout && i < application->hotClickCount; ++i) {
    HotClick* hotClick = application->hotClicks[i];
    if (hotClick != nullptr && Succeeded(status = HotClickHandleAction(hotClick, source))) return status;
  }
  return status;
}

// The key help's Esc line, and an Esc with nowhere to go back to: the page goes back, or setup is left.
void LeaveOrGoBack(Application* application, Page* page) {
  // What going back led to is read from two places, BrowserCurrentPage and the page's
  // exitRequested. The page's flag is cleared as it is handed on, so that one request is not taken
  // twice.
  PageGoBack(page);
  if (BrowserCurrentPage != application->currentPage) {
    application->currentPage = BrowserCurrentPage;
    application->redraw = 1;
    application->redrawReason = kRedrawPageChange;
  }
  if (page->exitRequested != 0) {
    page->exitRequested = 0;
    application->exitRequested = 1;
  }
}

// Gives the next slot of the page array a page for the record; a record without a form set leaves the slot empty.
void ApplicationAddPage(Application* application, const PageRecord* record) {
  // The slot is counted even when it stays empty. Slot numbers thus stay equal to page numbers in
  // the engine's list, and ApplicationPage returns null for a page that could not be made.
  const uint32_t slot = application->pageCount++;
  if (record == nullptr || record->handle == kEmptyPageHandle) return;
  Object* made = nullptr;
  if (Failed(PageCreate(&made))) return;
  // Names the page under construction while PageInitialize runs. Both callers set the variable
  // back to the page shown after their loop.
  BrowserCurrentPage = static_cast<uint16_t>(slot);
  if (Failed(PageInitialize(made, record))) {
    PageDestroy(made, true);
    return;
  }
  application->pages[slot] = static_cast<Page*>(made);
}

// Page objects hold copies of the engine's records; once a driver's forms changed and the lists were rebuilt, they
// are made again from the new lists, and the page shown is found again by its form.
void RebuildPagesAfterListChange(Application* application) {
  // Nothing is done while the lists are those the pages were made from, so this can be called
  // after each action. When they differ, all page and control pointers taken earlier are invalid
  // on return.
  if (application->listGeneration == ListGeneration) return;
  application->listGeneration = ListGeneration;
  // The old number may name another form in the new lists, so it is translated first. If its form
  // is gone, or its page could not be made, the root page is shown instead.
  const uint16_t shown = PageNumberAfterRebuild(static_cast<uint16_t>(application->currentPage));
  for (uint32_t i = 0; i < application->pageCount; ++i) {
    if (application->pages[i] != nullptr) PageDestroy(application->pages[i], true);
  }
  FreeAndNull(application->pages);
  application->pageCount = 0;
  ClearNavigationHistory();
  const PageList& list = Forms().pages;
  const uint32_t count = list.Present() ? list.Count() : 0;
  // With an empty list or a failed allocation pages is null and pageCount stays 0, so
  // ApplicationPage gives null and ApplicationHandleAction answers EFI_UNSUPPORTED.
  application->pages = count != 0 ? static_cast<Page**>(AllocZeroPool(sizeof(Page*) * count)) : nullptr;
  if (application->pages != nullptr) {
    for (uint32_t i = 0; i < count; ++i) ApplicationAddPage(application, list.Page(static_cast<uint16_t>(i)));
  }
  application->currentPage = shown != kNoPage && ApplicationPage(application, shown) != nullptr ? shown : kRootPage;
  BrowserCurrentPage = static_cast<uint16_t>(application->currentPage);
  application->redraw = 1;
  application->redrawReason = kRedrawPageChange;
}

}  // namespace

// Declared ahead because the method table below names it before its body.
Status GotoCtrlGetControlHeight(Object* control, Object* frame, uint16_t* height);

// The go-to brings its own creation, initialisation, drawing, action and height. It shares
// destruction and focus with the password control and takes the remaining entries from the base
// control and object.
ControlMethods GotoCtrlClass = {
    {GotoCtrlCreate, PasswordCtrlDestroy, GotoCtrlInitialize, GotoCtrlDraw, GotoCtrlHandleAction, ObjectSetCallback},
    PasswordCtrlSetFocus,
    ControlSetPosition,
    ControlSetDimensions,
    ControlSetAttributes,
    GotoCtrlGetControlHeight,
};

Status GotoCtrlCreate(Object** control) { return CreateObjectOf<GotoCtrl>(control, ControlCreate, &GotoCtrlClass); }

Status GotoCtrlGetControlHeight(Object* object, Object* frame, uint16_t* height) {
  auto* control = static_cast<GotoCtrl*>(object);
  const auto* owner = static_cast<const Frame*>(frame);
  // The comparison also keeps the subtraction from going below zero in a frame no wider than the
  // indent. Without a usable frame the control's own width serves, raised to at least 1 so that
  // there is a column to wrap into.
  const size_t width = owner != nullptr && owner->layout.width > FrameIndent ? owner->layout.width - FrameIndent
                                                                             : std::max<uint16_t>(control->width, 1);
  // The arrow and its blank are measured with the prompt, since they take up room in the first
  // row. A result above 1 makes GotoCtrlDraw wrap the prompt.
  const String text = String(1, kGotoArrow) + u" " + RecordText(control->record, StatementPromptId(control->record));
  *height = static_cast<uint16_t>(std::max<size_t>(WrapText(text, width).lineCount, 1));
  return EFI_SUCCESS;
}

// Receives the page number that a go-to wrote into its callback record and makes that page
// current. A null record, another kind of callback or a page that does not exist changes nothing,
// yet the answer is still EFI_SUCCESS.
Status FrameGotoCallback(uint64_t, Object* object, void* record) {
  if (record == nullptr) return EFI_SUCCESS;
  const ByteSpan bytes(static_cast<const uint8_t*>(record), sizeof(ControlCallbackRecord));
  const auto kind = ReadAt<CallbackKind>(bytes, offsetof(ControlCallbackRecord, kind)).ValueOr(CallbackKind{});
  const uint16_t destination = ReadAt<uint16_t>(bytes, kCallbackPageField).ValueOr(0);
  if (kind != CallbackKind::kPage) return EFI_SUCCESS;
  Application* application = ActiveApplication;
  if (application == nullptr || ApplicationPage(application, destination) == nullptr) return EFI_SUCCESS;
  // Taken before currentPage is overwritten. It decides below whether a go-to without a question
  // resets the page's focus and scrolling; a go-to to the page already shown leaves them alone.
  const bool changed = application->currentPage != destination;
  application->currentPage = destination;
  BrowserCurrentPage = destination;
  if (ReturningFromGoto) {
    application->redraw = 1;
    application->redrawReason = 2;
    return EFI_SUCCESS;
  }
  Frame* area = PageFrame(ApplicationPage(application, destination), FrameType::kControlArea);
  const auto* control = static_cast<const Control*>(object);
  // Question 0 means that no question is named, and it also stands in when no control was passed.
  const uint16_t question = control != nullptr ? control->record.destinationQuestion : 0;
  uint32_t position = 0;
  if (question != 0) {
    // The go-to names the question to land on: it gets the focus, scrolled into the window.
    if (area != nullptr && Succeeded(GetControlPosition(destination, question, position)) &&
        FrameSetFocus(area, position) && (position < area->firstVisible || position > area->lastVisible)) {
      // The question lies outside the window. Making it the last visible control and searching for
      // the first from there scrolls just far enough to put it at the bottom; one already in the
      // window causes no scrolling.
      area->lastVisible = position;
      FrameFindVisibleControl(area, VisibleEnd::kFirst);
    }
  } else if (changed) {
    if (area != nullptr) {
      // A newly opened page starts at its top: the window is measured from control 0.
      area->firstVisible = 0;
      FrameFindVisibleControl(area, VisibleEnd::kLast);
      for (uint32_t i = 0; i < area->controlCount; ++i) {
        // FrameSetFocus fails for a control that cannot take the focus, so the first one that can
        // gets it.
        if (FrameSetFocus(area, i)) break;
      }
    }
  }
  application->redraw = 1;
  application->redrawReason = 2;
  return EFI_SUCCESS;
}

// The drawing entry is a stub that only reports success.
ObjectMethods ApplicationClass = {ApplicationCreate,       ApplicationDestroy,
                                  ApplicationInitialize,   [](Object*) { return EFI_SUCCESS; },
                                  ApplicationHandleAction, ObjectSetCallback};

Status ApplicationCreate(Object** object) {
  TRY(CreateObjectOf<Application>(object, ObjectCreate, &ApplicationClass));
  // A new application starts with a redraw due, as no action has asked for one yet.
  static_cast<Application*>(*object)->redraw = 1;
  return EFI_SUCCESS;
}

Status ApplicationDestroy(Object* object, bool free) {
  auto* application = static_cast<Application*>(object);
  // The source may be null if initialisation failed at its first step. The page loop is bounded by
  // pageCount, which is 0 until pages are added, so a half-made application can be destroyed too.
  if (application->source != nullptr) ActionSourceDestroy(application->source, true);
  application->source = nullptr;
  for (uint32_t i = 0; i < application->pageCount; ++i) {
    if (application->pages[i] != nullptr) PageDestroy(application->pages[i], true);
  }
  FreeAndNull(application->pages);
  application->pageCount = 0;
  DestroyAll(application->hotKeys, application->hotKeyCount);
  DestroyAll(application->hotClicks, application->hotClickCount);
  ClearNavigationHistory();
  if (ActiveApplication == application) ActiveApplication = nullptr;
  TextApplicationPage = nullptr;
  // With free false the contents are released but the object's own memory is left to the caller.
  if (free) FreePool(application);
  return EFI_SUCCESS;
}

Status ApplicationInitialize(Object* object, const void*) {
  auto* application = static_cast<Application*>(object);
  TRY(ActionSourceCreate(&application->source));
  TextApplicationPage = ShownPage;
  const PageList& list = Forms().pages;
  const uint32_t count = list.Present() ? list.Count() : 0;
  // Without a page there is nothing to show, so this fails. The source made above stays in the
  // application until ApplicationDestroy releases it.
  if (count == 0) return EFI_OUT_OF_RESOURCES;
  application->pages = static_cast<Page**>(AllocZeroPool(sizeof(Page*) * count));
  if (application->pages == nullptr) return EFI_OUT_OF_RESOURCES;
  for (uint32_t i = 0; i < count; ++i) ApplicationAddPage(application, list.Page(static_cast<uint16_t>(i)));
  // The loop above left the number of the last page built here. The generation noted next keeps
  // the first action from rebuilding pages that are already up to date.
  BrowserCurrentPage = static_cast<uint16_t>(application->currentPage);
  application->listGeneration = ListGeneration;
  MakeHotKeysAndClicks(application);
  return EFI_SUCCESS;
}

// A number past the end and an empty slot both give null, so callers need only one test.
Page* ApplicationPage(const Application* application, uint32_t number) {
  return number < application->pageCount ? application->pages[number] : nullptr;
}

Status ApplicationHandleAction(Object* object, ActionSource* source) {
  auto* application = static_cast<Application*>(object);
  Page* page = ApplicationPage(application, application->currentPage);
  if (page == nullptr) return EFI_UNSUPPORTED;
  // Brought into line before the page acts, so that a difference found afterwards was caused by
  // this action.
  BrowserCurrentPage = static_cast<uint16_t>(application->currentPage);
  Status status = PageHandleAction(page, source);
  if (status == EFI_ABORTED) {
    // Esc on a top page with nowhere to go back to: leaving setup is asked for, as the key help's Esc line does.
    LeaveOrGoBack(application, page);
    // Comes after LeaveOrGoBack, which still uses page; the rebuild may destroy it.
    RebuildPagesAfterListChange(application);
    return status;
  }
  // What the page leaves goes to the setup's hot keys and the click areas.
  if (Failed(status)) status = OfferToHotKeysAndClicks(application, source, status);
  if (BrowserCurrentPage != application->currentPage) {
    application->currentPage = BrowserCurrentPage;
    application->redraw = 1;
    application->redrawReason = kRedrawPageChange;
  }
  if (page->exitRequested != 0) {
    page->exitRequested = 0;
    application->exitRequested = 1;
  }
  // Must stay behind the last use of page, for the same reason as above.
  RebuildPagesAfterListChange(application);
  // Lock keys and lone modifiers are taken even when nobody wanted them.
  const ActionRecord& action = source->pending;
  if (Failed(status) && action.IsKey()) {
    const KeyRecord& key = action.key;
    if (key.rawKeyCode == kRawKeyCapsLock || key.rawKeyCode == kRawKeyNumLock || key.rawKeyCode == kRawKeyScrollLock ||
        (key.scanCode == 0 && key.character == 0)) {
      return EFI_SUCCESS;
    }
  }
  return status;
}

// Searches only the control area of the page shown. A question number is unique only within its
// form set, so the handle and the type must match as well.
Control* FindControlByKey(uint16_t type, uint64_t handle, uint16_t questionId) {
  if (ActiveApplication == nullptr) return nullptr;
  const Page* page = ApplicationPage(ActiveApplication, ActiveApplication->currentPage);
  const Frame* area = page != nullptr ? PageFrame(page, FrameType::kControlArea) : nullptr;
  if (area == nullptr) return nullptr;
  for (uint32_t i = 0; i < area->controlCount; ++i) {
    Control* control = area->controls[i];
    if (control != nullptr && control->record.handle == handle && control->record.Type() == ControlType(type) &&
        control->record.questionId == questionId) {
      return control;
    }
  }
  return nullptr;
}

Control* FindControlAfterCallback(const ControlRecord& before, Control* shown) {
  // First the question must still exist in the engine's lists, then its control on the page shown.
  // Null means one of them is gone, and the caller must not go on with its old control.
  const ControlRecord* current = FindControlAgain(before);
  if (current == nullptr) return nullptr;
  if (ActiveApplication != nullptr) {
    // The pointer passed in is replaced whenever an application is active, since its control may
    // have been destroyed; it is used as it is only without one.
    shown = FindControlByKey(static_cast<uint16_t>(before.Type()), before.handle, before.questionId);
  }
  if (shown == nullptr) return nullptr;
  // The help id is the control's own, taken from the question when it was made.
  const StringId help = shown->record.help;
  std::memcpy(&shown->record, current, sizeof(ControlRecord));
  shown->record.help = help;
  return shown;
}

Status ControlAreaClick(uint64_t userData, Object*, void*) {
  auto* application = reinterpret_cast<Application*>(userData);
  const ActionSource* source = application->source;
  if (source != nullptr && source->pending.IsPointer() && source->pending.pointer.event == kPointerEscape) {
    // The answer is written either way, so declining also clears an earlier request to leave.
    application->exitRequested = DiscardChangesConfirmed() ? 1 : 0;
  }
  return EFI_SUCCESS;
}

Status NavigationHelpAreaClick(uint64_t userData, Object* object, void*) {
  auto* application = reinterpret_cast<Application*>(userData);
  const auto* hotClick = static_cast<const HotClick*>(object);
  const ActionSource* source = application->source;
  if (source == nullptr || !source->pending.IsPointer()) return EFI_SUCCESS;
  const PointerRecord& pointer = source->pending.pointer;
  const ActionCode code = MapPointerToAction(pointer);
  if ((code != ActionCode::kClick && code != ActionCode::kEnter) || pointer.row < hotClick->top) return EFI_SUCCESS;
  return NavigationHelpClick(application, pointer.row - hotClick->top);
}

Status NavigationHelpClick(Application* application, uint32_t line) {
  // Help, discarding and defaults work only away from the root page; saving and Esc work on the
  // root page too.
  const bool onPage = application->currentPage != kRootPage;
  switch (line) {
    case kHelpLine:
      if (onPage) {
        const MessageDescriptor help{0, str::kGeneralHelpTitle, 0, kOwnHiiHandle, str::kGeneralHelpKeys, {}};
        ShowMessageBoxWait(help, kGeneralHelpBox);
      }
      break;
    case kDiscardLine:
      // The flag goes only once the changes were really discarded.
      if (onPage && Succeeded(DiscardChanges(true))) SettingsChangedFlag = false;
      break;
    case kDefaultsLine:
      if (onPage) {
        // Without a set of defaults the line does nothing, not even ask.
        if (const VariableCache* defaults = OptimalDefaults()) {
          const MessageDescriptor question{0, str::kLoadDefaultsTitle, 0, kOwnHiiHandle, str::kLoadDefaultsText, {}};
          RunHook(HOOK_LOAD_DEFAULTS, *defaults, &question);
        }
      }
      break;
    case kSaveExitLine: {
      const SetupConfirmation question{str::kSaveExitTitle, str::kSaveExitText};
      // Leaving depends on the save: if it answers false, setup stays open and any earlier request
      // to leave is withdrawn.
      if (SaveChangedVariables(&question)) {
        ChangesSavedFlag = true;
        application->exitRequested = 1;
      } else {
        application->exitRequested = 0;
      }
      break;
    }
    case kEscapeLine:
      if (Page* page = ApplicationPage(application, application->currentPage)) LeaveOrGoBack(application, page);
      break;
    default: break;
  }
  return EFI_SUCCESS;
}

}  // namespace foyer
