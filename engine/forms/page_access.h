#pragma once

// Reading a page's controls, and the form-level submit and discard that a driver's callback can ask for.

#include <vector>

#include "engine/forms/records.h"

namespace foyer {

// The n-th control of a page that serves a form.
Result<ControlRecord*> GetPageControl(uint16_t page, uint32_t index);
// The control count of any page, empty ones included.
Result<uint32_t> GetPageControlCount(uint16_t page);

// Writes the cached values of the page's questions into their stored variables; the status of the last write.
// The language, the boot and driver orders and the legacy order are left to the whole-setup save.
Status SubmitPage(uint16_t page);
// Puts the stored values of the page's questions back into the cache.
Status DiscardPage(uint16_t page);

// The same for every page of the form set of a package list (a page record's handle); each variable is written once.
Status SubmitFormSet(uint64_t handle);
Status DiscardFormSet(uint64_t handle);

// The pages that submit and discard requests touched, until the request's handler empties it.
std::vector<uint32_t>& FormList();
void AddPageToFormList(uint32_t page);

// Whether a DISABLE_IF encloses the control.
bool PushConditionScopes(const ControlRecord& control);

}  // namespace foyer
