// What the conditions in front of a control say, and the checks of a page.

#include "engine/expressions/conditions.h"

#include "engine/expressions/engine_environment.h"
#include "engine/expressions/evaluation.h"
#include "engine/forms/ifr_walk.h"
#include "engine/forms/questions.h"
#include "engine/forms/refresh_events.h"
#include "engine/strings/strings.h"
#include "engine/upcalls.h"
#include "strings/foyer/checks.h"
#include "strings/foyer/textconsole.h"

namespace foyer {

uint8_t AccessLevel = kAccessNotDecided;

namespace {

HiiHandle HandleOf(uint64_t handle) { return reinterpret_cast<HiiHandle>(handle); }

uint8_t AccessBits(const ControlRecord& control) {
  return static_cast<uint8_t>((control.flags & control_flag::kAccessMask) >> control_flag::kAccessShift);
}

// Access bits of database controls override whatever the conditions say.
ConditionResult ApplyAccess(ConditionResult result, uint8_t access) {
  if (access == 0) return result;
  if (AccessLevel != kAccessRestricted) return ConditionResult::Shown;
  constexpr uint8_t kGreyedForRestricted = 2, kHiddenForRestricted = 3;
  if (access == kGreyedForRestricted) return ConditionResult::GreyedOut;
  if (access == kHiddenForRestricted) return ConditionResult::Suppressed;
  return ConditionResult::Shown;
}

// Whether the scope that the opcode at `at` opens holds the offset `target`.
bool ScopeEncloses(ByteSpan ifr, size_t at, size_t target) {
  const Result<IfrOpcode> opcode = ReadIfrOpcode(ifr, at);
  if (!opcode || !opcode->scope || target <= at) return false;
  const Result<size_t> end = SkipIfrScope(ifr, at);
  return end && target < *end;
}

ControlRecord* ControlAt(const PageRecord& page, uint32_t index) {
  return Forms().controls.At(page.ControlOffset(index));
}

// Whether a DISABLE_IF that starts at or after `from` holds `target` in its scope.
bool DisableIfBetweenEncloses(ByteSpan ifr, size_t from, size_t target) {
  for (size_t position = from; position < target;) {
    const Result<IfrOpcode> opcode = ReadIfrOpcode(ifr, position);
    if (!opcode) return false;
    if (opcode->Is(IfrOp::DisableIf) && ScopeEncloses(ifr, position, target)) return true;
    position = opcode->Next();
  }
  return false;
}

// The scan over the conditions between a control's condition pointer and its opcode.
class ConditionScan {
 public:
  ConditionScan(const ControlRecord& control, const ExpressionSite& site) : site_(site) {
    if (control.opcode != 0) {
      const Result<ByteSpan> bytes = ExpressionBytesHolding(control.Opcode());
      if (bytes && bytes->data() == site.ifr.data()) target_ = static_cast<size_t>(control.Opcode() - bytes->data());
    }
  }

  ConditionResult Run() {
    const bool disableMode = ConditionMode == ConditionModeSetting::EvaluateDisableIf;
    size_t position = site_.start;
    Evaluated current = EvaluateAt(position);
    const Result<IfrOpcode> first = ReadIfrOpcode(site_.ifr, position);
    if (!first) return ConditionResult::Shown;
    if (current.value) {
      switch (first->op) {
        case IfrOp::SuppressIf:
          if (!disableMode || !EnclosedByDisableIf()) return ConditionResult::Suppressed;
          break;
        case IfrOp::DisableIf: return ConditionResult::Disabled;
        case IfrOp::InconsistentIf: return ConditionResult::Inconsistent;
        case IfrOp::NoSubmitIf: return ConditionResult::NoSubmit;
        case IfrOp::WarningIf: return ConditionResult::Warning;
        default: break;
      }
    }

    std::vector<ConditionResult> open;  // one state per scope that encloses the control, innermost last
    for (;;) {
      const Result<IfrOpcode> opcode = ReadIfrOpcode(site_.ifr, position);
      if (!opcode) break;
      ConditionResult state = ConditionResult::Shown;
      bool ends = false, counts = opcode->scope, enclosingDisable = false;
      size_t step = current.length;
      switch (opcode->op) {
        case IfrOp::Form:
        case IfrOp::FormMap: step += opcode->Length(); break;
        case IfrOp::SuppressIf: state = ConditionResult::Suppressed; break;
        case IfrOp::GrayOutIf: state = ConditionResult::GreyedOut; break;
        case IfrOp::NoSubmitIf:
        case IfrOp::InconsistentIf:
        case IfrOp::WarningIf:
          state = opcode->Is(IfrOp::NoSubmitIf)       ? ConditionResult::NoSubmit
                  : opcode->Is(IfrOp::InconsistentIf) ? ConditionResult::Inconsistent
                                                      : ConditionResult::Warning;
          ends = true;
          break;
        case IfrOp::DisableIf:
          if (disableMode) {
            state = ConditionResult::Disabled;
            enclosingDisable = target_ && ScopeEncloses(site_.ifr, position, *target_);
          }
          break;
        case IfrOp::End:
          if (!open.empty()) open.pop_back();
          step = opcode->Length();
          break;
        default:
          if (target_ && position == *target_) {
            ends = true;
          } else if (target_ && ScopeEncloses(site_.ifr, position, *target_)) {
            // A statement whose scope holds the control: step into it.
            step = opcode->Length();
          } else {
            // Stepped over whole: a scope that closes before the control says nothing about it.
            counts = false;
            step = SkipIfrScope(site_.ifr, position).ValueOr(site_.ifr.size()) - position;
          }
          break;
      }
      if (counts) open.push_back(current.value ? state : ConditionResult::Shown);
      if (ends || (enclosingDisable && current.value)) break;
      position += std::max(step, opcode->Length());
      current = EvaluateAt(position);
    }
    return Combine(open);
  }

 private:
  struct Evaluated {
    bool value = false;
    size_t length = 0;
  };

  // A condition's value and the length of it with its expression; anything else is false and has length 0.
  Evaluated EvaluateAt(size_t at) {
    const Result<IfrOpcode> opcode = ReadIfrOpcode(site_.ifr, at);
    if (!opcode) return {};
    const size_t stepped = GetConditionExpressionLength(site_.ifr, at);
    if (opcode->Is(IfrOp::DisableIf) && ConditionMode != ConditionModeSetting::EvaluateDisableIf) {
      return {false, stepped};
    }
    ExpressionSite site = site_;
    site.start = at;
    ExpressionValue value;
    size_t length = 0;
    if (Failed(EvaluateExpression(site, environment_, value, length))) return {false, stepped};
    return {value.IsTrue(), length};
  }

  bool EnclosedByDisableIf() const { return target_ && DisableIfBetweenEncloses(site_.ifr, site_.start, *target_); }

  // The innermost true condition decides; an outer DISABLE_IF disables what it suppresses or greys, and an outer
  // SUPPRESS_IF or GRAY_OUT_IF replaces an inner grey-out.
  static ConditionResult Combine(const std::vector<ConditionResult>& open) {
    ConditionResult result = ConditionResult::Shown;
    for (auto entry = open.rbegin(); entry != open.rend(); ++entry) {
      switch (result) {
        case ConditionResult::Shown: result = *entry; break;
        case ConditionResult::Suppressed:
          if (*entry == ConditionResult::Disabled) result = ConditionResult::Disabled;
          break;
        case ConditionResult::GreyedOut:
          if (*entry != ConditionResult::Shown) result = *entry;
          break;
        case ConditionResult::Inconsistent:
        case ConditionResult::NoSubmit:
        case ConditionResult::Warning: result = *entry; break;
        case ConditionResult::Disabled: break;
      }
    }
    return result;
  }

  const ExpressionSite& site_;
  std::optional<size_t> target_;  // the control's opcode, when it lies in the same bytes
  EngineExpressionEnvironment environment_;
};

// The text of a check opcode, from its form set.
String CheckText(const ControlRecord& check) {
  const Result<ByteSpan> ifr = ExpressionBytesHolding(check.Condition());
  if (!ifr) return {};
  const Result<IfrOpcode> opcode = ReadIfrOpcode(*ifr, static_cast<size_t>(check.Condition() - ifr->data()));
  if (!opcode) return {};
  const Result<IfrCheckIfOp> fields = opcode->Fields<IfrCheckIfOp>();
  const StringId id = fields ? fields->error : kInvalidStringId;
  if (id == kInvalidStringId) return {};
  return HiiText(HandleOf(check.handle), id);
}

uint8_t WarningTimeout(const ControlRecord& check) {
  const Result<ByteSpan> ifr = ExpressionBytesHolding(check.Condition());
  if (!ifr) return 0;
  const Result<IfrOpcode> opcode = ReadIfrOpcode(*ifr, static_cast<size_t>(check.Condition() - ifr->data()));
  return opcode ? opcode->Fields<IfrWarningIfOp>().ValueOr({}).timeOut : 0;
}

}  // namespace

ConditionResult EvaluateControlConditions(const ControlRecord& control) {
  const uint8_t access = AccessBits(control);
  if (control.condition == 0) return ApplyAccess(ConditionResult::Shown, access);
  if (control.opcode != 0 && control.Condition() >= control.Opcode()) return ConditionResult::Shown;
  const Result<ExpressionSite> site = SiteOf(control, control.Condition());
  if (!site) return ConditionResult::Shown;
  ConditionScan scan(control, *site);
  return ApplyAccess(scan.Run(), access);
}

bool IsInsideDisableIf(const ControlRecord& control) {
  if (control.condition == 0 || control.opcode == 0 || control.Condition() >= control.Opcode()) return false;
  const Result<ByteSpan> ifr = ExpressionBytesHolding(control.Condition());
  if (!ifr || control.Opcode() >= ifr->data() + ifr->size()) return false;
  return DisableIfBetweenEncloses(*ifr, static_cast<size_t>(control.Condition() - ifr->data()),
                                  static_cast<size_t>(control.Opcode() - ifr->data()));
}

void ClearDisabledControls(const PageRecord& page) {
  if (!page.ServesForm()) return;
  for (uint32_t i = 0; i < page.controlCount; ++i) {
    ControlRecord* control = ControlAt(page, i);
    if (control == nullptr || !IsInsideDisableIf(*control)) continue;
    // A disabled question is gone for this run: never shown nor acted on.
    if (EvaluateControlConditions(*control) != ConditionResult::Disabled) continue;
    if ((control->flags & control_flag::kRefreshEvent) != 0) CloseControlRefreshEvents(*control);
    control->flags = 0;
  }
}

void RefreshPageConditionsOfHandle(HiiHandle handle) {
  // Each page is looked up again, because a form set's callback may rebuild the list.
  for (uint32_t number = 0; number < Forms().pages.Count(); ++number) {
    const PageRecord* page = Forms().pages.Page(static_cast<uint16_t>(number));
    if (page != nullptr && (handle == nullptr || page->handle == reinterpret_cast<uint64_t>(handle))) {
      ClearDisabledControls(*page);
    }
  }
}

void RefreshAllPageConditions() { RefreshPageConditionsOfHandle(nullptr); }

ConditionResult EvaluateOptionCondition(const ControlRecord& control, const uint8_t* condition, const uint8_t* option) {
  ControlRecord probe{};
  probe.handle = control.handle;
  probe.page = control.page;
  probe.questionId = control.questionId;
  probe.condition = reinterpret_cast<uint64_t>(condition);
  probe.opcode = reinterpret_cast<uint64_t>(option);
  return EvaluateControlConditions(probe);
}

bool IsOwnerQuestionInactive(const PageRecord& page, uint32_t position) {
  if (position == 0 || position > page.controlCount) return false;
  for (uint32_t i = position; i-- > 0;) {
    const ControlRecord* control = ControlAt(page, i);
    if (control == nullptr || IsCheckControl(control->Type())) continue;
    return (control->flags & control_flag::kActive) == 0;
  }
  return false;
}

bool ShowPageWarnings(const PageRecord& page) {
  for (uint32_t i = 0; i < page.controlCount; ++i) {
    ControlRecord* check = ControlAt(page, i);
    if (check == nullptr || !check->Is(ControlType::InconsistentCheck) || IsOwnerQuestionInactive(page, i)) continue;
    const ConditionResult result = EvaluateControlConditions(*check);
    if (result == ConditionResult::Warning) {
      if ((check->flags & kWarningShownFlag) == 0) {
        check->flags |= kWarningShownFlag;
        ShowEngineInfoBox(OwnText(str::kWarningTitle), CheckText(*check), WarningTimeout(*check));
      }
    } else {
      check->flags &= ~kWarningShownFlag;
    }
    if (result == ConditionResult::Inconsistent) {
      ShowEngineMessageBox(OwnText(str::kCheckInconsistentTitle), CheckText(*check), kOkButton);
      return true;
    }
  }
  return false;
}

bool CheckInconsistentConditions() {
  const PageList& pages = Forms().pages;
  for (uint32_t number = 0; number < pages.Count(); ++number) {
    const PageRecord* page = pages.Page(static_cast<uint16_t>(number));
    if (page == nullptr || !page->ServesForm()) continue;
    for (uint32_t i = 0; i < page->controlCount; ++i) {
      const ControlRecord* check = ControlAt(*page, i);
      if (check == nullptr || !check->Is(ControlType::InconsistentCheck) || IsOwnerQuestionInactive(*page, i)) continue;
      if (EvaluateControlConditions(*check) != ConditionResult::Inconsistent) continue;
      ShowEngineMessageBox(OwnText(str::kCheckInconsistentTitle), CheckText(*check), kOkButton);
      return true;
    }
  }
  return false;
}

bool CheckNoSubmitConditions() {
  const PageList& pages = Forms().pages;
  for (uint32_t number = 0; number < pages.Count(); ++number) {
    const PageRecord* page = pages.Page(static_cast<uint16_t>(number));
    if (page == nullptr || page->handle == kEmptyPageHandle) continue;
    for (uint32_t i = 0; i < page->controlCount; ++i) {
      const ControlRecord* check = ControlAt(*page, i);
      if (check == nullptr || !check->Is(ControlType::NoSubmitCheck) || IsOwnerQuestionInactive(*page, i)) continue;
      if (EvaluateControlConditions(*check) != ConditionResult::NoSubmit) continue;
      // Without a dialog the user is not told, but the save is refused all the same.
      ShowEngineMessageBox(OwnText(str::kCheckSubmitTitle), CheckText(*check), kOkButton);
      return true;
    }
  }
  return false;
}

}  // namespace foyer
