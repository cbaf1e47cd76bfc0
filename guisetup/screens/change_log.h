#pragma once

// The change log: every setting whose value differs from its value at setup entry, one line each, shown by the
// "Save Changes & Reset" popup and kept in the "BiosEventLog" variable once the save went through.

#include <vector>

#include "engine/forms/records.h"
#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/protocols/main_form_ids.h"
#include "platform/services/variable.h"

namespace foyer::gui {

inline constexpr VariableName kBiosEventLogVariable{u"BiosEventLog", "4034591C-48EA-4CDC-864F-E7CB61CFD0F2"_guid};
inline constexpr Guid kSetupFormSetGuid = "7B59104A-C00D-4158-87FF-F04D6396A915"_guid;
inline constexpr Guid kExtraChangesFormSetGuid = "D1405D16-7AFC-4695-BB12-41459D3695A2"_guid;
inline constexpr uint16_t kExtraChangesFormId = 1;
inline constexpr size_t kChangeLineLength = 99;  // characters, without the terminator
inline constexpr size_t kTimeStampLength = 49;

// The bytes a variable held at setup entry; empty when it had none.
using SnapshotReader = ByteSpan (*)(uint32_t variable);

// The log text: NUL-terminated lines, kept from one build to the next until it is written.
extern String ChangeLogText;
// Whether the log text is written at the save; set for the life of the driver.
extern bool ChangeLogEnabled;

// The first page with the form id whose form set has the GUID (or no GUID at all).
const PageRecord* FindPageByFormIdAndGuid(uint16_t formId, const Guid& formSet);

// The change lines of a page and of the pages its gotos lead to, each listed once.
void CollectChangedSettings(const PageRecord& page, SnapshotReader snapshot, std::vector<String>& lines);

// "prompt [value]" of every setting of a page and of the pages its gotos lead to that the user can see, each line
// cut at 99 characters: the settings text of a user profile.
std::vector<String> CollectSettingLines(const PageRecord& page);

// Collects the changes of the setup's forms and appends them, under a time stamp, to the log text. Gives the change
// lines; none when nothing changed, and then nothing is logged.
std::vector<String> BuildChangeLog(SnapshotReader snapshot);

// Whether a store of a form set holds other bytes than at setup entry: the edits of forms that the log leaves to
// their drivers.
bool OtherStoresChanged(SnapshotReader snapshot);

// The rows of the popup's list: the change lines, or else one line (which never goes into the log) that says
// there are none, or that other devices' settings changed.
std::vector<String> ProvideChangeListRows(SnapshotReader snapshot);

// "Ok" of the popup: saves every setting first. Only after the save went through is the log written and the reset
// asked for; a refused save keeps the edits, writes nothing and stays in setup. True when saved.
bool OnSaveResetOk(SnapshotReader snapshot);
// "Cancel" and Esc: the page again, and the log built so far stays for the next opening.
void OnSaveResetCancel();

// F10 and "Save & Exit": the "Save Changes & Reset" popup with the change list.
void ConfirmSaveAndReset(SnapshotReader snapshot);

}  // namespace foyer::gui
