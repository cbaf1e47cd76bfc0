#pragma once

// What the text objects read of the IFR statement that a control record points at, and the small statements
// that the dialogs build for texts of their own.

#include <array>

#include "engine/forms/records.h"
#include "platform/base/text.h"
#include "platform/uefi/ifr.h"

namespace foyer {

// The engine's own package, in a record's handle.
inline constexpr uint64_t kOwnHiiHandle = UINT64_MAX;

// A SUBTITLE of 7 bytes whose prompt is the text.
using SubtitleStatement = std::array<uint8_t, 7>;
SubtitleStatement MakeSubtitle(StringId prompt);
// A STRING question of 16 bytes.
using StringStatement = std::array<uint8_t, 16>;
StringStatement MakeStringQuestion(StringId prompt, uint8_t maximumLength);

// A record that shows a statement of one's own: the handle, the active flag and the statement's address.
ControlRecord MakeRecord(uint64_t hiiHandle, const void* statement, uint16_t type = 0);

IfrOp StatementOpcode(const ControlRecord& record);
// The title of a subtitle, form or form set; the prompt of a question. kInvalidStringId without one.
StringId StatementTitleId(const ControlRecord& record);
StringId StatementPromptId(const ControlRecord& record);
StringId StatementHelpId(const ControlRecord& record);
// The length limits of a STRING or PASSWORD question, in characters.
uint16_t StatementMinimum(const ControlRecord& record);
uint16_t StatementMaximum(const ControlRecord& record);
uint16_t StatementStorageOffset(const ControlRecord& record);
// In bytes: two for each character of the maximum.
uint16_t StatementStorageWidth(const ControlRecord& record);

HiiHandle RecordHiiHandle(const ControlRecord& record);
// The string of an id from the record's package; empty when it is missing.
String RecordText(const ControlRecord& record, StringId id);

// A copy of a question with another prompt, for the edit popups that ask about it.
std::vector<uint8_t> WithPrompt(const ControlRecord& record, StringId prompt);

}  // namespace foyer
