#pragma once

// REFs that lead out of their own form: to another form set, to a driver's form set, or where their value says.

#include "engine/forms/records.h"

namespace foyer {

// Rewrites the destination of a REF control once every page is known. EFI_INVALID_PARAMETER for a control without
// opcode, handle or REF opcode, which callers ignore.
Status ResolveCrossFormSetReference(const PageRecord& page, ControlRecord& control);

// The first page that serves a form of that id in a form set of that GUID.
Result<uint16_t> FindPageByFormSetAndForm(const Guid& formSet, uint16_t formId);

}  // namespace foyer
