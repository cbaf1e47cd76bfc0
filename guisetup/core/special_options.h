#pragma once

// Special questions stand for a list that the form cannot hold in advance: the languages, the boot order, the
// driver order, the members of a legacy boot group. Their option lists are built here, into each question's private IFR
// copy, from its own first option as the template.

#include "engine/forms/records.h"
#include "platform/uefi/types.h"

namespace foyer {

struct BootOptionRecord;
struct BootOptionList;

namespace gui {

// The EQ_ID_VAL or EQ_ID_VAL_LIST of a special question's leading condition, and the variable it compares.
const uint8_t* GetSpecialConditionOp(const ControlRecord& control, uint32_t& variable);

// Each rebuilds the options in the record's private copy; a copy that cannot grow leaves the question as it was.
void BuildLanguageOptions(ControlRecord& control);
void BuildBootOrderOptions(ControlRecord& control, size_t defaultIndex);
void BuildDriverOrderOptions(ControlRecord& control, size_t defaultIndex);
// The members of the selected legacy option's group, by their device index; a one-of moves its storage into that
// group of "LegacyDevOrder".
void BuildLegacyGroupOptions(ControlRecord& control, size_t defaultIndex);

// A delete list: first `none`, which deletes nothing, then every option of the list that the user may delete, by its
// number. The text of a question's own first option names that first entry.
void BuildDeleteOptions(ControlRecord& control, StringId none, const BootOptionList& list);
StringId TemplateOptionText(const ControlRecord& control);

// String ids of option names, kept per option position so that a visit of setup does not add new strings.
StringId GetBootOptionNameStringId(HiiHandle handle, size_t index);
StringId GetDriverOptionNameStringId(HiiHandle handle, size_t index);
// A string id holding the text, reused while the text stays the same; 0xFFFF on failure.
StringId GetCachedOptionStringId(HiiHandle handle, StringView text);

// A string under `to` that holds, in every language, what the string of `from` says in that language. The copy's id
// is kept per source string, so that a new visit reuses it.
StringId CopyStringEveryLanguage(HiiHandle from, StringId id, HiiHandle to);
// The own string that names a legacy option's group by its device type ("... BBS Priorities").
StringId LegacyGroupPrompt(const BootOptionRecord& option);

// Forgets the option texts of the last parse, as a new parse requires.
void ResetOptionCaches();

}  // namespace gui
}  // namespace foyer
