#pragma once

// Interactive questions belong to form sets whose drivers hear about them through their Config Access Callback:
// a value change as CHANGING then CHANGED, and whole-page passes at setup entry and exit.

#include <vector>

#include "engine/forms/records.h"
#include "platform/uefi/hii.h"

namespace foyer {

// What callers ask for; MapBrowserAction turns it into the browser action that is sent.
enum class EngineAction : uint32_t {
  Changed = 1,  // sent as CHANGING, then CHANGED
  Retrieve = 2,
  FormOpen = 3,
  FormClose = 4,
  Submitted = 5,
  DefaultStandard = 0x1000,
  DefaultManufacturing = 0x1001,
};

// 1 while a driver's Callback runs and while a callback pass runs; BrowserCallback serves drivers only then.
extern bool CallbackActive;
// Set by a form-level discard request, so that the callback that asked for it does not write its value back.
extern bool FormDiscardRequested;

// The page number of the form that the graphical setup shows; form-level action requests act on it.
inline constexpr uint32_t kFirstFormPage = 2;
extern uint32_t CurrentFormPage;

// The form set and variable on whose behalf a driver is being called; BrowserCallback answers for them.
struct CallbackContext {
  HiiHandle handle = nullptr;
  uint32_t variable = 0;
};
const CallbackContext* CurrentCallbackContext();
std::vector<CallbackContext> TakeCallbackContexts();
void RestoreCallbackContexts(std::vector<CallbackContext> saved);

// Pushes a context for the length of one call.
class CallbackContextScope {
 public:
  CallbackContextScope(HiiHandle handle, uint32_t variable);
  ~CallbackContextScope();
  CallbackContextScope(const CallbackContextScope&) = delete;
  CallbackContextScope& operator=(const CallbackContextScope&) = delete;
};

BrowserAction MapBrowserAction(EngineAction action);

// Whether this firmware's revision lets the engine send the action at all.
bool FirmwareSendsAction(EngineAction action);

// One Callback of a form set's driver. The driver's action request is acted on.
Status CallConfigAccessCallback(HiiHandle handle, uint16_t questionId, uint8_t type, void* value, BrowserAction action);

// The question's value before the edit that the caller is about to store, and the text typed for a PASSWORD or
// STRING: both serve the next callback of the same question, and are wiped and dropped by any other.
Status CapturePendingValue(const ControlRecord* control);
void CapturePendingText(const ControlRecord* control, StringView text);

// Tells the question's driver; for a change, CHANGING with the old value in the cache and then CHANGED.
Status InvokeQuestionCallback(const ControlRecord& control, uint16_t questionId, EngineAction action);

// The refresh tick of an ACTION question: CHANGING with its prompt's string id as the value.
Status InvokeActionRefreshCallback(const ControlRecord& control, uint16_t questionId);

// Calls every interactive question of a page, from after `resume` on. EFI_NOT_READY, with `resume` set, when a
// driver made the engine rebuild its lists.
Status CallPageCallbacks(const PageRecord& page, EngineAction action, uint16_t& resume);
// A pass over every page; for RETRIEVE and FORM_OPEN, form sets that a callback added get FORM_OPEN and RETRIEVE
// after the known pages.
void CallAllPageCallbacks(EngineAction action);
void CallFormSetCallbacks(HiiHandle handle, EngineAction action);
// Setup entry's last pass, after the conditions were weighed over the values: FORM_OPEN and RETRIEVE for the active
// questions under a DISABLE_IF, which the first passes left alone.
void CallActiveDisableIfCallbacks();

// The record of the same question in the engine's lists now, after a callback may have rebuilt them.
const ControlRecord* FindControlAgain(const ControlRecord& like);

// The page that shows a form of a form set; none for the empty and removed handles.
PageRecord* FindPageByForm(HiiHandle handle, uint16_t formId);

// Acts on what a driver asked for at the end of its Callback: a submit or discard of its form set, which it then
// leaves, the graphical setup's confirmation of a reset, or a form-level submit or discard of the current form page.
// Always success.
Status ProcessBrowserActionRequest(BrowserActionRequest request, HiiHandle formSet);

}  // namespace foyer
