#include "textui/browser/frame.h"

#include <algorithm>
#include <cstring>

#include "engine/expressions/conditions.h"
#include "engine/expressions/expression.h"
#include "engine/values/control_values.h"
#include "engine/values/save.h"
#include "engine/values/variable_cache.h"
#include "strings/foyer/browser.h"
#include "strings/foyer/textconsole.h"
#include "textui/browser/application.h"
#include "textui/browser/date_time_controls.h"
#include "textui/browser/hot_key.h"
#include "textui/browser/label_control.h"
#include "textui/browser/ordered_list_control.h"
#include "textui/browser/question_controls.h"
#include "textui/browser/static_controls.h"
#include "textui/browser/string_control.h"
#include "textui/browser/tab_bar.h"
#include "textui/dialogs/message_box.h"
#include "textui/dialogs/popup.h"
#include "textui/objects/action_source.h"
#include "textui/objects/colors.h"
#include "textui/objects/statement.h"
#include "textui/passwords/password_control.h"
#include "textui/passwords/password_variable.h"
#include "textui/screen/screen.h"
#include "textui/screen/text.h"
#include "textui/upcalls.h"

namespace foyer {

std::vector<uint8_t> FrameConditionCache;
bool BrowserRedrawRequested = false;
uint16_t BrowserCurrentPage = 0;

namespace {

constexpr uint8_t kNotActive = 2;
constexpr uint8_t kScrollBarAttribute = 0x71;
constexpr size_t kSetupPasswordWidth = 40;

ControlCallbackRecord ValueRecord{CallbackKind::kValue, 32, 0, 0, 0, 0, nullptr};
uint8_t GotoRecord[12] = {1, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0};
uint8_t TabRecord[12] = {8, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0};
ControlCallbackRecord PasswordRecord{CallbackKind::kPassword, 40, 0, 0, 0, 0, nullptr};

Status DoNothing(uint64_t, Object*, void*) { return EFI_SUCCESS; }

bool Accepts(Control* control, uint8_t focus) {
  return control != nullptr && (control->record.flags & control_flag::kActive) != 0 &&
         MethodsOf(control).SetFocus(control, focus) == EFI_SUCCESS;
}

uint8_t Condition(const Frame* frame, uint32_t index) {
  const Control* control = frame->At(index);
  if (control == nullptr || (control->record.flags & control_flag::kActive) == 0) return kNotActive;
  if (frame->layout.type == FrameType::kControlArea && index < FrameConditionCache.size()) {
    return FrameConditionCache[index];
  }
  return static_cast<uint8_t>(EvaluateControlConditions(control->record));
}

bool Shown(const Frame* frame, uint32_t index) {
  const uint8_t condition = Condition(frame, index);
  return condition == static_cast<uint8_t>(ConditionResult::Shown) ||
         condition == static_cast<uint8_t>(ConditionResult::GreyedOut);
}

uint16_t HeightOf(Control* control) {
  uint16_t height = 1;
  if (Failed(MethodsOf(control).GetControlHeight(control, nullptr, &height)) || height == 0) height = 1;
  return height;
}

uint16_t ControlWidth(const Frame* frame) {
  const int width = frame->layout.width - FrameIndent - 2;
  return static_cast<uint16_t>(std::max(width, 1));
}

// The first (or, walking up, the last) control of the window from `from` on that takes the focus.
bool FocusInWindow(Frame* frame, uint32_t from, bool up) {
  if (frame->controlCount == 0) return false;
  for (uint32_t i = from;; up ? --i : ++i) {
    if (i < frame->firstVisible || i > frame->lastVisible || i >= frame->controlCount) return false;
    if (FrameSetFocus(frame, i)) return true;
    if (up && i == 0) return false;
  }
}

void DropFocusOutsideWindow(Frame* frame) {
  Control* current = frame->Current();
  if (current != nullptr && (frame->current < frame->firstVisible || frame->current > frame->lastVisible)) {
    MethodsOf(current).SetFocus(current, 0);
    frame->current = kNoControl;
  }
}

void SetLastVisibleByHeights(Frame* frame) {
  const uint16_t usable = frame->UsableHeight();
  uint32_t sum = 0;
  frame->lastVisible = frame->controlCount - 1;
  for (uint32_t i = 0; i < frame->controlCount; ++i) {
    sum += frame->controls[i]->height;
    if (sum > usable) {
      frame->lastVisible = i == 0 ? 0 : i - 1;
      return;
    }
  }
}

}  // namespace

const ControlTypeEntry ControlTypeTable[] = {
    {static_cast<uint64_t>(ControlType::TabBar), &TabBarCtrlClass, 1, FrameTabCallback,
     reinterpret_cast<ControlCallbackRecord*>(TabRecord)},
    {static_cast<uint64_t>(ControlType::Submenu), &GotoCtrlClass, 1, FrameGotoCallback,
     reinterpret_cast<ControlCallbackRecord*>(GotoRecord)},
    {static_cast<uint64_t>(ControlType::Label), &LabelCtrlClass, 1, DoNothing, nullptr},
    {static_cast<uint64_t>(ControlType::Text), &TextCtrlClass, 0, nullptr, nullptr},
    {static_cast<uint64_t>(ControlType::String), &StringCtrlClass, 1, FrameValueCallback, &ValueRecord},
    {static_cast<uint64_t>(ControlType::Date), &DateCtrlClass, 0, nullptr, nullptr},
    {static_cast<uint64_t>(ControlType::Time), &TimeCtrlClass, 0, nullptr, nullptr},
    {static_cast<uint64_t>(ControlType::OneOf), &PopupSelCtrlClass, 1, FrameValueCallback, &ValueRecord},
    {static_cast<uint64_t>(ControlType::Checkbox), &PopupSelCtrlClass, 1, FrameValueCallback, &ValueRecord},
    {static_cast<uint64_t>(ControlType::Subtitle), &MemoClass, 0, nullptr, nullptr},
    {static_cast<uint64_t>(ControlType::Numeric), &NumericCtrlClass, 1, FrameValueCallback, &ValueRecord},
    {static_cast<uint64_t>(ControlType::OrderedList), &OrderedListCtrlClass, 1, FrameValueCallback, &ValueRecord},
    {static_cast<uint64_t>(ControlType::Password), &PasswordCtrlClass, 1, FramePasswordCallback, &PasswordRecord},
    {static_cast<uint64_t>(ControlType::Action), &ActionCtrlClass, 1, DoNothing, nullptr},
    {static_cast<uint64_t>(ControlType::ResetButton), &ResetButtonCtrlClass, 1, DoNothing, nullptr},
    {0, nullptr, 0, nullptr, nullptr},
};

const ControlTypeEntry* FindControlType(uint16_t type) {
  for (const ControlTypeEntry* entry = ControlTypeTable; entry->type != 0; ++entry) {
    if (entry->type == (type & kControlTypeMask)) return entry;
  }
  return nullptr;
}

FrameMethods FrameClass = {
    {FrameCreate, FrameDestroy, FrameInitialize, FrameDraw, FrameHandleAction, ObjectSetCallback},
    FrameAddControl,
};

Status FrameCreate(Object** frame) { return CreateObjectOf<Frame>(frame, ObjectCreate, &FrameClass); }

Status FrameDestroy(Object* object, bool free) {
  auto* frame = static_cast<Frame*>(object);
  for (uint32_t i = 0; i < frame->controlCount; ++i) {
    Object* control = frame->controls[i];
    DestroyObject(control);
  }
  frame->controlCount = 0;
  FreeAndNull(frame->controls);
  FreeText(frame->blankLine);
  FreeAndNull(frame->textStatement);
  if (frame->layout.type == FrameType::kControlArea) FrameConditionCache.clear();
  if (free) FreePool(frame);
  return EFI_SUCCESS;
}

Status FrameInitialize(Object* object, const void* layoutEntry) {
  auto* frame = static_cast<Frame*>(object);
  if (layoutEntry == nullptr) return EFI_INVALID_PARAMETER;
  std::memcpy(&frame->layout, layoutEntry, sizeof(FrameLayoutEntry));
  if (frame->pageNumber != 0) {
    FreeText(frame->blankLine);
    frame->blankLine = DuplicateText(String(frame->layout.width, u' '));
    if (frame->blankLine == nullptr) return EFI_OUT_OF_RESOURCES;
  }
  frame->firstVisible = 0;
  frame->current = kNoControl;
  return EFI_SUCCESS;
}

Status FrameAddControl(Object* object, const ControlRecord* record) {
  auto* frame = static_cast<Frame*>(object);
  if (record == nullptr) return EFI_INVALID_PARAMETER;
  auto* grown = static_cast<Control**>(AllocZeroPool(sizeof(Control*) * (frame->controlCount + 1)));
  if (grown == nullptr) return EFI_OUT_OF_RESOURCES;
  if (frame->controls != nullptr) std::memcpy(grown, frame->controls, sizeof(Control*) * frame->controlCount);
  FreePool(frame->controls);
  frame->controls = grown;

  const ControlTypeEntry* entry = FindControlType(record->type);
  if (entry == nullptr) return EFI_UNSUPPORTED;
  Object* made = nullptr;
  TRY(entry->methods->Create(&made));
  if (entry->hasCallback != 0)
    entry->methods->SetCallback(made, reinterpret_cast<uint64_t>(frame), entry->callback, entry->callbackRecord);
  if (const Status status = entry->methods->Initialize(made, record); Failed(status)) {
    DestroyObject(made);
    return status;
  }
  auto* control = static_cast<Control*>(made);
  const uint16_t width = frame->layout.type == FrameType::kTabLine ? frame->layout.width : ControlWidth(frame);
  entry->methods->SetDimensions(control, width, 1);
  control->frameKind = static_cast<FrameKind>(frame->layout.type);
  const uint32_t index = frame->controlCount++;
  frame->controls[index] = control;
  entry->methods->SetPosition(control, static_cast<uint16_t>(frame->layout.left + FrameIndent),
                              static_cast<uint16_t>(frame->layout.top + index));
  frame->scrollBarShown = 0;
  SetLastVisibleByHeights(frame);
  return EFI_SUCCESS;
}

namespace {

struct ExitItem {
  StringId prompt, help;
};
constexpr ExitItem kExitItems[] = {
    {str::kLoadFailSafeDefaults, str::kLoadFailSafeDefaults},
    {str::kLoadOptimizedDefaults, str::kLoadOptimizedDefaults},
    {str::kSaveAndExitSetup, str::kSaveDataToNvram},
    {str::kExitItem, str::kAbandonAllData},
    {str::kSaveChangesAndReset, str::kResetAfterSavingHelp},
    {str::kResetWithoutSaving, str::kAbandonAllData},
};

// The exit items' statements: SUBTITLEs naming a prompt and a help string.
const std::array<SubtitleStatement, std::size(kExitItems)>& ExitStatements() {
  static const auto statements = [] {
    std::array<SubtitleStatement, std::size(kExitItems)> made{};
    for (size_t i = 0; i < made.size(); ++i) {
      made[i] = {static_cast<uint8_t>(IfrOp::Subtitle),
                 7,
                 static_cast<uint8_t>(kExitItems[i].prompt),
                 static_cast<uint8_t>(kExitItems[i].prompt >> 8),
                 static_cast<uint8_t>(kExitItems[i].help),
                 static_cast<uint8_t>(kExitItems[i].help >> 8),
                 0};
    }
    return made;
  }();
  return statements;
}

// One of the root page's exit items: a label in the engine's own strings.
Status FrameAddExitItem(Frame* frame, const SubtitleStatement& statement) {
  const ControlRecord record = MakeRecord(kOwnHiiHandle, statement.data(), uint16_t(ControlType::Label));
  return FrameAddControl(frame, &record);
}

void DestroyControls(Frame* frame) {
  for (uint32_t i = 0; i < frame->controlCount; ++i) {
    Object* control = frame->controls[i];
    DestroyObject(control);
  }
  frame->controlCount = 0;
  frame->current = kNoControl;
}

// The first control that takes the focus gets it; it stays current only inside the visible window.
void FocusFirst(Frame* frame) {
  for (uint32_t i = 0; i < frame->controlCount; ++i) {
    if (FrameSetFocus(frame, i)) break;
  }
  DropFocusOutsideWindow(frame);
}

}  // namespace

Status FrameLoadPageControls(Frame* frame, const PageRecord& page) {
  const auto* offsets = reinterpret_cast<const uint32_t*>(&page + 1);
  for (uint32_t i = 0; i < page.controlCount; ++i) {
    uint32_t offset = 0;
    std::memcpy(&offset, offsets + i, sizeof(offset));
    const ControlRecord* record = Forms().controls.At(offset);
    if (record != nullptr && (record->flags & control_flag::kActive) != 0) FrameAddControl(frame, record);
  }
  if (page.pageNumber == 0) {
    DestroyControls(frame);
    for (const SubtitleStatement& statement : ExitStatements()) FrameAddExitItem(frame, statement);
  }
  FocusFirst(frame);
  return EFI_SUCCESS;
}

Status FrameCreateTextArea(Frame* frame, FrameType type) {
  if (type != FrameType::kTitleLine && type != FrameType::kHelpArea && type != FrameType::kNavigationHelp &&
      type != FrameType::kTabLine && type != FrameType::kStatusLine) {
    return EFI_UNSUPPORTED;
  }
  auto* grown = static_cast<Control**>(AllocZeroPool(sizeof(Control*)));
  if (grown == nullptr) return EFI_OUT_OF_RESOURCES;
  FreeAndNull(frame->textStatement);
  frame->textStatement = static_cast<uint8_t*>(AllocZeroPool(sizeof(SubtitleStatement)));
  if (frame->textStatement == nullptr) {
    FreePool(grown);
    return EFI_OUT_OF_RESOURCES;
  }
  const SubtitleStatement statement = MakeSubtitle(0);
  std::memcpy(frame->textStatement, statement.data(), statement.size());
  Object* made = nullptr;
  if (Failed(MemoCreate(&made))) {
    FreePool(grown);
    return EFI_OUT_OF_RESOURCES;
  }
  const ControlRecord record = MakeRecord(kOwnHiiHandle, frame->textStatement, uint16_t(ControlType::Subtitle));
  MemoInitialize(made, &record);
  auto* memo = static_cast<Memo*>(made);
  memo->frameKind = static_cast<FrameKind>(type);
  const uint16_t border = frame->layout.bordered != 0 ? 1 : 0;
  const uint16_t helpColumn = type == FrameType::kHelpArea ? 1 : 0;
  MemoClass.SetPosition(memo, frame->layout.left + border, frame->layout.top + border);
  MemoSetDimensions(memo, static_cast<uint16_t>(frame->layout.width - 2 * border - helpColumn),
                    static_cast<uint16_t>(frame->layout.height - 2 * border));
  memo->foreground = frame->layout.foreground;
  memo->background = frame->layout.background;
  FreePool(frame->controls);
  frame->controls = grown;
  frame->controls[0] = memo;
  frame->controlCount = 1;
  frame->lastVisible = 0;
  return EFI_SUCCESS;
}

namespace {
constexpr uint8_t kChosenTabBackground = 0x70, kChosenTabForeground = 0x01;
constexpr uint8_t kOtherTabForeground = 0x07, kOtherTabBackground = 0x10;
}  // namespace

Status FrameBuildForPage(Frame* frame, const PageRecord& page) {
  // The controls made now take the frame's background.
  const uint8_t background = frame->layout.background;
  ControlColorOverride colors{{1, background}, {3, background}, {5, background},
                              {7, background}, {9, background}, {15, background}};
  switch (frame->layout.type) {
    case FrameType::kControlArea: return FrameLoadPageControls(frame, page);
    case FrameType::kTitleLine:
    case FrameType::kStatusLine:
    case FrameType::kHelpArea:
    case FrameType::kNavigationHelp: return FrameCreateTextArea(frame, frame->layout.type);
    case FrameType::kTabLine: {
      // The tab line's control is made here, with the page as its owner: the chosen tab blue on grey, the others
      // grey on blue.
      colors.Set(3, kChosenTabBackground);
      colors.Set(4, kChosenTabForeground);
      colors.Set(14, kOtherTabForeground);
      colors.Set(15, kOtherTabBackground);
      const SubtitleStatement& statement = ExitStatements()[0];
      ControlRecord record = MakeRecord(kOwnHiiHandle, statement.data(), uint16_t(ControlType::TabBar));
      record.page = page.pageNumber;
      return FrameAddControl(frame, &record);
    }
    case FrameType::kNone: return EFI_SUCCESS;
    default: return EFI_INVALID_PARAMETER;
  }
}

bool FrameSetFocus(Frame* frame, uint32_t index) {
  Control* chosen = frame->At(index);
  if (!Accepts(chosen, 1)) return false;
  for (uint32_t i = 0; i < frame->controlCount; ++i) {
    if (i != index && frame->controls[i] != nullptr) MethodsOf(frame->controls[i]).SetFocus(frame->controls[i], 0);
  }
  frame->current = index;
  return true;
}

void FrameFindVisibleControl(Frame* frame, VisibleEnd which) {
  if (frame->controlCount == 0) return;
  const uint16_t height = frame->layout.height;
  uint32_t taken = 0;
  if (which == VisibleEnd::kLast) {
    uint32_t i = std::min(frame->firstVisible, frame->controlCount - 1);
    frame->lastVisible = i;
    for (; i < frame->controlCount; ++i) {
      if (Shown(frame, i)) {
        const uint16_t own = frame->controls[i]->height;
        if (taken + own >= height) break;
        taken += own;
      }
      frame->lastVisible = i;
    }
    return;
  }
  uint32_t i = std::min(frame->lastVisible, frame->controlCount - 1);
  frame->firstVisible = i;
  for (;; --i) {
    if (Shown(frame, i)) {
      const uint16_t own = frame->controls[i]->height;
      if (taken + own >= height) break;
      taken += own;
    }
    frame->firstVisible = i;
    if (i == 0) break;
  }
}

Status FrameMoveFocus(Frame* frame, bool up) {
  if (frame->controlCount == 0) return EFI_UNSUPPORTED;
  const uint32_t last = frame->controlCount - 1;
  if (!up) {
    uint32_t start = frame->current != kNoControl ? frame->current : frame->lastVisible;
    start = std::min(start, frame->lastVisible);
    if (!FocusInWindow(frame, start + 1, false)) {
      uint32_t next = frame->lastVisible + 1;
      while (next <= last && !Shown(frame, next)) ++next;
      if (next <= last) {
        frame->lastVisible = next;
        FrameSetFocus(frame, next);
        FrameFindVisibleControl(frame, VisibleEnd::kFirst);
      } else {
        frame->firstVisible = 0;
        uint32_t first = 0;
        while (first <= last && !Shown(frame, first)) ++first;
        if (first > last) {
          frame->firstVisible = frame->lastVisible = 0;
          return EFI_UNSUPPORTED;
        }
        FrameFindVisibleControl(frame, VisibleEnd::kLast);
        FocusInWindow(frame, first, false);
      }
    }
  } else {
    uint32_t start = frame->current != kNoControl ? frame->current : frame->firstVisible;
    start = std::max(start, frame->firstVisible);
    if (start == 0 || !FocusInWindow(frame, start - 1, true)) {
      uint32_t previous = frame->firstVisible;
      bool found = false;
      while (previous > 0) {
        --previous;
        if (Shown(frame, previous)) {
          found = true;
          break;
        }
      }
      if (found) {
        frame->firstVisible = previous;
        FrameSetFocus(frame, previous);
        FrameFindVisibleControl(frame, VisibleEnd::kLast);
      } else {
        uint32_t end = last;
        while (!Shown(frame, end) && end > 0) --end;
        if (!Shown(frame, end)) {
          frame->firstVisible = frame->lastVisible = 0;
          return EFI_UNSUPPORTED;
        }
        frame->lastVisible = end;
        FrameFindVisibleControl(frame, VisibleEnd::kFirst);
        FocusInWindow(frame, frame->lastVisible, true);
      }
    }
  }
  DropFocusOutsideWindow(frame);
  return EFI_SUCCESS;
}

void FramePageUp(Frame* frame) {
  if (frame->controlCount == 0) return;
  const uint32_t first = frame->firstVisible;
  if (first != 0) {
    frame->lastVisible = first - 1;
    FrameFindVisibleControl(frame, VisibleEnd::kFirst);
    if (frame->firstVisible == 0) FrameFindVisibleControl(frame, VisibleEnd::kLast);
    if (frame->firstVisible == first) --frame->firstVisible;
  }
  if (!FocusInWindow(frame, frame->firstVisible, false)) frame->current = kNoControl;
}

void FramePageDown(Frame* frame) {
  if (frame->controlCount == 0) return;
  const uint32_t last = frame->lastVisible;
  if (last + 1 < frame->controlCount) {
    frame->firstVisible = last + 1;
    FrameFindVisibleControl(frame, VisibleEnd::kLast);
    if (frame->lastVisible + 1 == frame->controlCount) FrameFindVisibleControl(frame, VisibleEnd::kFirst);
    if (frame->lastVisible == last) ++frame->lastVisible;
  }
  if (!FocusInWindow(frame, frame->lastVisible, true)) frame->current = kNoControl;
}

namespace {

void DrawScrollBar(Frame* frame, const std::vector<uint8_t>& conditions) {
  const auto shown = [&](uint32_t i) { return conditions[i] == 0 || conditions[i] == 3; };
  uint32_t total = 0, before = 0, beforeLast = 0, lastShown = 0;
  for (uint32_t i = 0; i < frame->controlCount; ++i) {
    if (!shown(i)) continue;
    const uint32_t height = frame->controls[i]->height;
    if (i < frame->firstVisible) before += height;
    if (i < frame->lastVisible) beforeLast += height;
    total += height;
    lastShown = i;
  }
  const int64_t s = frame->layout.height, r = frame->layout.top, u = s - 1, w = s - 2;
  bool blank = false;
  if (frame->scrollBarShown != 0 && total + 1 <= s) {
    frame->scrollBarShown = 0;
    blank = true;
  } else if (frame->controlCount > 1 && frame->scrollBarShown == 0 && total >= s) {
    frame->scrollBarShown = 1;
  }
  if (frame->scrollBarShown == 0 && !blank) return;
  int64_t v = total;
  bool oneTooTall = false;
  if (u < v && v - s + 1 < 2) {
    ++v;
    oneTooTall = true;
  }
  int64_t t0 = 0, t1 = 0, n = 0, extra = 0;
  if (v != 0) {
    t0 = r + u * before / v;
    t1 = r + u * beforeLast / v;
    n = u * w / v;
    extra = w / 2 < ((u * w) % v) * w ? 1 : 0;
  }
  if (oneTooTall && r + before < w &&
      ((frame->lastVisible + 1 < frame->controlCount && w < t0) || frame->lastVisible == lastShown ||
       (frame->firstVisible != 0 && t0 == r))) {
    t0 = r + before;
    t1 = t0 + 1 + n;
  }
  if (t1 - t0 < 2 || n == 0) n = 1;
  if (t1 - t0 - 1 != n) {
    if (t0 + 1 + n > s + r - 2) t0 = s + r - n - 3;
    t1 = t0 + 1 + n;
  }
  if (frame->blankLine == nullptr || s <= 1) return;
  const size_t column = frame->layout.left + frame->layout.width;
  int64_t thumb = n + extra;
  for (int64_t line = 1; line <= s - 1; ++line) {
    const int64_t row = r + line - 1;
    char16_t cell = u'\u2591';
    if (blank) {
      cell = u' ';
    } else if (line == 1) {
      cell = u'\u25B2';
    } else if (line == s - 1) {
      cell = u'\u25BC';
    } else if (t0 < row && row < t1 && thumb > 0) {
      cell = u'\u2588';
      --thumb;
    }
    const char16_t text[2] = {cell, 0};
    WriteStringAt(column, static_cast<size_t>(row), text, blank ? frame->layout.background : kScrollBarAttribute);
  }
}

}  // namespace

Status FrameDraw(Object* object) {
  auto* frame = static_cast<Frame*>(object);
  if (frame->layout.drawn == 0 || frame->controlCount == 0) return EFI_UNSUPPORTED;
  const bool controlArea = frame->layout.type == FrameType::kControlArea;
  bool reselect = false;
  if (Control* current = frame->Current()) {
    if ((current->record.flags & control_flag::kActive) == 0) current->active = 0;
    if (current->active != 0) return MethodsOf(current).Draw(current), EFI_SUCCESS;
    const ConditionResult result = EvaluateControlConditions(current->record);
    if (result == ConditionResult::Shown && MethodsOf(current).SetFocus(current, 1) != EFI_SUCCESS &&
        frame->layout.type != FrameType::kHelpArea) {
      frame->current = kNoControl;
      reselect = true;
    }
  } else {
    reselect = true;
  }

  const uint8_t attribute = frame->layout.foreground | frame->layout.background;
  if (frame->blankLine != nullptr) {
    const size_t rows = frame->layout.type == FrameType::kHelpArea ? frame->layout.height : frame->layout.height - 1;
    for (size_t row = 0; row < rows; ++row) {
      WriteStringAt(frame->layout.left, frame->layout.top + row, frame->blankLine, attribute);
    }
  }

  std::vector<uint8_t> conditions(frame->controlCount, kNotActive);
  for (uint32_t i = 0; i < frame->controlCount; ++i) {
    Control* control = frame->controls[i];
    if (control == nullptr) {
      BrowserRedrawRequested = true;
      return EFI_UNSUPPORTED;
    }
    if ((control->record.flags & control_flag::kActive) != 0) {
      conditions[i] = static_cast<uint8_t>(EvaluateControlConditions(control->record));
    }
  }
  if (controlArea) FrameConditionCache = conditions;
  const auto shown = [&](uint32_t i) { return conditions[i] == 0 || conditions[i] == 3; };

  uint32_t sum = 0;
  for (uint32_t i = 0; i < frame->controlCount; ++i) {
    if (!controlArea || !shown(i)) continue;
    Control* control = frame->controls[i];
    const uint16_t height = HeightOf(control);
    MethodsOf(control).SetDimensions(control, ControlWidth(frame), height);
    sum += height;
  }
  if (frame->scrollBarShown != 0 && sum + 1 <= frame->layout.height) frame->firstVisible = 0;

  const uint32_t bottom = frame->layout.top + frame->layout.height - 1;
  uint32_t y = frame->layout.top;
  for (uint32_t i = frame->firstVisible; i < frame->controlCount; ++i) {
    Control* control = frame->controls[i];
    if ((control->record.flags & control_flag::kActive) == 0) continue;
    if (shown(i)) {
      if (controlArea) {
        uint16_t height = std::min<uint16_t>(HeightOf(control), frame->layout.height - 1);
        height = std::max<uint16_t>(height, 1);
        MethodsOf(control).SetDimensions(control, ControlWidth(frame), height);
      }
      if (frame->controlCount > 1 && y + control->height > bottom) break;
      frame->lastVisible = i;
    }
    if (conditions[i] != 0 && i == frame->current) {
      MethodsOf(control).SetFocus(control, 0);
      frame->current = kNoControl;
      reselect = true;
    }
    MethodsOf(control).SetPosition(control, control->column, static_cast<uint16_t>(y));
    if (shown(i)) y += control->height;
  }

  if (reselect) {
    frame->current = kNoControl;
    for (uint32_t i = frame->firstVisible; i <= frame->lastVisible && i < frame->controlCount; ++i) {
      if (FrameSetFocus(frame, i)) break;
    }
  }
  for (uint32_t i = frame->firstVisible; i <= frame->lastVisible && i < frame->controlCount; ++i) {
    Control* control = frame->controls[i];
    if ((control->record.flags & control_flag::kActive) != 0 && shown(i)) MethodsOf(control).Draw(control);
  }
  if (controlArea) DrawScrollBar(frame, conditions);
  DirtyRows.Widen(frame->layout.top, frame->layout.top + frame->layout.height);
  return EFI_SUCCESS;
}

Status FrameHandleAction(Object* object, ActionSource* source) {
  auto* frame = static_cast<Frame*>(object);
  if (frame->controlCount == 0) return EFI_UNSUPPORTED;
  ActionRecord& action = source->pending;
  if (action.IsTick()) {
    bool handled = false;
    for (uint32_t i = 0; i < frame->controlCount; ++i) {
      Control* control = frame->controls[i];
      if (control != nullptr && MethodsOf(control).HandleAction(control, source) == EFI_SUCCESS) handled = true;
    }
    return handled ? EFI_SUCCESS : EFI_UNSUPPORTED;
  }
  if (!action.IsKey()) return EFI_UNSUPPORTED;
  if (Control* current = frame->Current(); current != nullptr && (current->record.flags & control_flag::kActive)) {
    if (const Status status = MethodsOf(current).HandleAction(current, source); !Failed(status)) return status;
  }
  const ActionCode code = MapKeyToAction(action.key);
  // Setup's hot keys meet the page's warnings too, before they leave the page.
  if (code == ActionCode::kNone && !IsSetupHotKey(action.key)) return EFI_UNSUPPORTED;
  if (frame->layout.type == FrameType::kControlArea) {
    const ActionRecord kept = action;
    const PageRecord* page = Forms().pages.Present() ? Forms().pages.Page(BrowserCurrentPage) : nullptr;
    if (page != nullptr && ShowPageWarnings(*page) &&
        (code == ActionCode::kLeft || code == ActionCode::kRight || code == ActionCode::kEscape)) {
      ActionSourceClearAction(source);
      return EFI_SUCCESS;
    }
    source->pending = kept;
  }
  switch (code) {
    case ActionCode::kUp: return FrameMoveFocus(frame, true);
    case ActionCode::kDown: return FrameMoveFocus(frame, false);
    case ActionCode::kPageUp: FramePageUp(frame); return EFI_SUCCESS;
    case ActionCode::kPageDown: FramePageDown(frame); return EFI_SUCCESS;
    case ActionCode::kHome:
      for (uint32_t guard = 0; frame->firstVisible != 0 && guard <= frame->controlCount; ++guard) FramePageUp(frame);
      FramePageUp(frame);
      return EFI_SUCCESS;
    case ActionCode::kEnd:
      for (uint32_t guard = 0; frame->lastVisible + 1 < frame->controlCount && guard <= frame->controlCount; ++guard) {
        FramePageDown(frame);
      }
      FramePageDown(frame);
      return EFI_SUCCESS;
    default: return EFI_UNSUPPORTED;
  }
}

Status FrameValueCallback(uint64_t userData, Object* object, void* record) {
  const auto* filled = static_cast<const ControlCallbackRecord*>(record);
  if (filled == nullptr || filled->kind != CallbackKind::kValue || object == nullptr) return EFI_SUCCESS;
  if (!Forms().variables.Present() || filled->variable >= Forms().variables.Count()) return EFI_SUCCESS;
  const auto* control = static_cast<const Control*>(object);
  SetVariableValue(filled->variable, filled->offset, filled->width, filled->value);
  if (filled->variable == kLanguageVariable) {
    SetVariableValueNoHook(filled->variable, filled->offset, filled->width, filled->value);
  }
  RunWriteExpressions(control->record);
  RunReadExpressionsOfPage(BrowserCurrentPage);
  SettingsChangedFlag = true;
  if ((control->record.flags & control_flag::kResetRequired) != 0) ResetRequiredFlag = true;
  if ((control->record.flags & control_flag::kReconnectRequired) != 0) {
    const PageRecord* page = Forms().pages.Present() ? Forms().pages.Page(BrowserCurrentPage) : nullptr;
    const auto handle = reinterpret_cast<HiiHandle>(page != nullptr ? page->handle : control->record.handle);
    std::vector<HiiHandle>& listed = ReconnectHandleList();
    if (std::find(listed.begin(), listed.end(), handle) == listed.end()) listed.push_back(handle);
  }
  static_cast<void>(userData);
  return EFI_SUCCESS;
}

namespace {

void ShowCannotEncode() {
  MessageDescriptor descriptor;
  descriptor.title = str::kErrorTitle;
  descriptor.text = str::kPasswordCannotBeEncoded;
  ShowMessageBoxWait(descriptor, kOkButton);
}

}  // namespace

namespace {

// Stores a password that no drive took: a setup password encoded, any other as typed. False when nothing was stored
// and the flags are to stay.
bool StorePassword(const Control& control, const ControlCallbackRecord& filled, StringView text) {
  const size_t width = filled.width;
  if (!IsSetupPasswordControl(control.record)) {
    SetVariableValue(filled.variable, filled.offset, filled.width, filled.value);
    return true;
  }
  if (filled.variable != kPasswordVariable && width < kSetupPasswordWidth) {
    ShowCannotEncode();
    return false;
  }
  // The field is encoded over the width it is stored with, so that nothing past the encoding is read.
  const size_t stored = filled.variable == kPasswordVariable ? kSetupPasswordWidth : width;
  std::vector<uint8_t> field(stored, 0);
  if (!text.empty()) {
    Result<EncodedPassword> encoded = EncodePassword(text, stored);
    if (!encoded || encoded->Empty()) {
      ShowCannotEncode();
      return false;
    }
    const ByteSpan bytes = encoded->Field();
    if (std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; })) return false;
    std::copy(bytes.begin(), bytes.begin() + std::min(bytes.size(), field.size()), field.begin());
  }
  SetVariableValue(filled.variable, filled.offset, static_cast<uint32_t>(stored), field.data());
  Wipe(MutableBytesAt(field.data(), field.size()));
  return true;
}

}  // namespace

Status FramePasswordCallback(uint64_t, Object* object, void* record) {
  const auto* filled = static_cast<const ControlCallbackRecord*>(record);
  if (filled == nullptr || filled->kind != CallbackKind::kPassword || object == nullptr) return EFI_SUCCESS;
  if (!Forms().variables.Present() || filled->variable >= Forms().variables.Count()) return EFI_SUCCESS;
  const auto* control = static_cast<const Control*>(object);
  const auto* text = static_cast<const char16_t*>(filled->value);
  size_t characters = 0;
  while (text != nullptr && characters < filled->width / 2 && text[characters] != 0) ++characters;
  const StringView typed(text, characters);

  // A drive's password goes to the drive the page shows and is neither cached nor encoded here.
  const Status drive =
      HddPasswordValueCallback(static_cast<uint16_t>(filled->variable), static_cast<uint16_t>(filled->offset), typed);
  if (drive == EFI_UNSUPPORTED) {
    if (!StorePassword(*control, *filled, typed)) return EFI_SUCCESS;
  } else if (Failed(drive)) {
    return EFI_SUCCESS;  // the drive refused it: nothing changed
  }
  SettingsChangedFlag = true;
  if ((control->record.flags & control_flag::kResetRequired) != 0) ResetRequiredFlag = true;
  return EFI_SUCCESS;
}

}  // namespace foyer
