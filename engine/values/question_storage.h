#pragma once

// Where a question keeps its value: the byte offset in its variable that its IFR question header names.

#include <optional>

#include "engine/forms/records.h"
#include "platform/uefi/ifr.h"

namespace foyer {

// The opcode of a question (ACTION counts), or nothing for a statement, a check or a control without opcode.
std::optional<IfrOp> QuestionOpcode(const ControlRecord& control);

// The question's storage offset: 0 in a name/value store, and nothing for a statement or a REF, whose variable
// index means no store.
std::optional<uint32_t> QuestionStorageOffset(const ControlRecord& control);

}  // namespace foyer
