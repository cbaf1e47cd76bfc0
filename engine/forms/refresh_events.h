#pragma once

// The events through which a driver tells setup that questions of its forms changed: each REFRESH_ID opcode names an
// event group, and signalling it makes the engine read the question, or every question of the form, again.

#include <optional>

#include "engine/forms/records.h"

namespace foyer {

// The group of the first REFRESH_ID inside the scope that the opcode at `at` opens.
std::optional<Guid> FindRefreshGroup(ByteSpan package, size_t at);

// A member of the group that reads the control's value again; it keeps a copy of the control's header.
Status CreateControlRefreshEvent(const ControlRecord& control, const Guid& group);
// A member of the group that reads every control of the page again.
Status CreatePageRefreshEvent(const PageRecord& page, const Guid& group);
// The page's event for the REFRESH_ID of its form, found in the package of that form-set record.
Status CreateStaticPageRefreshEvent(const PageRecord& page, size_t formSetRecord);

// The events of the last parse end with it, since the records they read end too.
void CloseRefreshEvents();
// The event of one control, or of one page, whose form set goes or whose question a DISABLE_IF took away.
void CloseControlRefreshEvents(const ControlRecord& control);
void ClosePageRefreshEvent(const PageRecord& page);

}  // namespace foyer
