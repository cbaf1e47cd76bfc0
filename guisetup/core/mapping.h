#pragma once

// How a question becomes nodes of a form page: its value type, editor, widget class and style, its options, its row,
// and how a dynamic question (one question that stands for a list) is expanded into one copy per entry.

#include "engine/forms/records.h"
#include "engine/forms/setup_database.h"
#include "guisetup/core/gui_node.h"

namespace foyer {
namespace gui {

// Object ids of question rows.
namespace object {
inline constexpr uint32_t kRowGroup = 65536;
inline constexpr uint32_t kPrompt = 65537;
inline constexpr uint32_t kGotoPrompt = 65538;
inline constexpr uint32_t kCheckboxValue = 65540;
inline constexpr uint32_t kSubtitlePrompt = 65541;
inline constexpr uint32_t kTextPrompt = 65542;
inline constexpr uint32_t kTextValue = 65543;
inline constexpr uint32_t kChoiceText = 65544;  // the value of a read-only one-of
inline constexpr uint32_t kCheckboxPrompt = 65545;
inline constexpr uint32_t kOneOfValue = 65546;
inline constexpr uint32_t kOneOfPrompt = 65547;
inline constexpr uint32_t kPasswordValue = 65548;
inline constexpr uint32_t kLabelPrompt = 65549;
inline constexpr uint32_t kDateValue = 65551;
inline constexpr uint32_t kTimeValue = 65552;
inline constexpr uint32_t kBackRow = 65553;
inline constexpr uint32_t kEditValue = 65554;
inline constexpr uint32_t kHeadingRow = 65568;
inline constexpr uint32_t kDateTimeRow = 65569;
inline constexpr uint32_t kGotoRow = 65570;
// A prompt that leaves the value column to a status, after a goto's arrow or on its own; the status, plain and alarmed.
inline constexpr uint32_t kNamedGotoPrompt = 65580;
inline constexpr uint32_t kStatusPrompt = 65581;
inline constexpr uint32_t kStatusValue = 65582;
inline constexpr uint32_t kAlarmValue = 65583;
// The rule drawn across a row that separates groups of questions.
inline constexpr uint32_t kSeparator = 30791;
}  // namespace object

Status BuildOptionVector(GuiItem& item);
// A one-of that no one can change, such as a live reading, is information: its row shows the current option as
// text, in the look of a text statement, and its lock does not grey it.
bool IsReadOnlyChoice(const ControlRecord& control);
void SetNodeTypesForQuestion(GuiNode& node, const ControlRecord& control);
// The row group of a question (prompt and value), appended to the parent; gives the group.
GuiNode* BuildQuestionRow(GuiNode* parent, const ControlRecord& control, std::shared_ptr<QuestionCopy> copy = nullptr);
void SetDynamicQuestionPrompt(QuestionCopy& copy, const SpecialControlRecord& special, uint16_t entry);
// With `build`, one row per entry under `parent`; without, the rows from `cursor` on are pointed at new copies and
// the cursor moves past them.
void ExpandDynamicQuestion(GuiNode* parent, GuiNode*& cursor, const ControlRecord& control,
                           const SpecialControlRecord& special, bool build);
// True when the question's leading condition marks it as one that stands for a list.
bool IsDynamicQuestion(const ControlRecord& control, const SpecialControlRecord** special = nullptr);
// How a number is shown (kDisplaySigned, kDisplayUnsigned or kDisplayHex), from the flags byte of the NUMERIC
// opcode itself; a question of another opcode counts as hexadecimal.
uint8_t NumericDisplayFlags(const ControlRecord& control);

}  // namespace gui
}  // namespace foyer
