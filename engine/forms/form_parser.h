#pragma once

// Turning the form sets of the HII database and the setup database into the engine's lists.

#include "engine/forms/lists.h"
#include "engine/forms/records.h"
#include "platform/services/pool.h"

namespace foyer {

// The board's main form set, whose forms the setup database holds.
inline constexpr Guid MainFormSetGuid = "7B59104A-C00D-4158-87FF-F04D6396A915"_guid;
inline constexpr Guid DynamicPageCountGuid = "B63BF800-F267-4F55-9217-E97FB3B69846"_guid;
inline constexpr uint16_t kMaxPageControls = 0xFFFE;

// Parses every form set into new lists, replacing the previous parse.
Status ParseAllFormSets();

// One form set: its FormSetRecord, by index. EFI_ABORTED for a form set that the filter rejects, that the
// database knows or that is of driver health; its pages are in the lists all the same.
Status ParseFormSet(size_t record);

// A private copy of the handle's first forms package, header included; empty when there is none or it does not
// start with a FORM_SET.
Bytes GetFormsPackage(HiiHandle handle, uint64_t* exportedSize = nullptr);
// The first forms package of an exported package list; empty when a package before it is shorter than its header
// or runs past the list, or when the list ends first.
ByteSpan FindFormsPackage(ByteSpan packageList);
Status ValidateFormsPackage(ByteSpan package);
bool IsSetupFormSetClass(ByteSpan formSetOpcode);
void ReadFormSetClass(FormSetRecord& record);

// The first record with a package that has the entry's GUID, class and subclass and a form with that id; the root
// record's index when none has.
size_t FindFormSetRecord(const FormSetGuidEntry& entry, uint16_t formId);

// The variable of the control's form set with that varstore id.
Result<uint32_t> GetVariableIndexByStoreId(uint16_t storeId, const ControlRecord& control);

// The refresh events of every shown page of the present lists, made again after a nested setup closed them.
void RecreateRefreshEvents();

// Variables the parse publishes.
Status StoreDynamicPageGroups();
// The n-th non-empty group of other drivers' pages becomes the one their pages show ("DynamicPageDeviceCount");
// beyond the last, nothing changes.
void SelectDynamicPageGroup(uint16_t n);

// Another driver's form set counted in "DynamicPageCount" (8 bytes), or taken back; the count stays at 0 or above,
// and a decrement at 0 writes nothing.
void IncrementDynamicPageCount();
void DecrementDynamicPageCount();

// The title and help string ids of the FORM_SET registered under the handle; EFI_INVALID_PARAMETER when no parsed
// form set has it.
Status GetFormSetTitleAndHelp(HiiHandle handle, StringId* title, StringId* help);

// Pages of the forms reserved for the engine's own screens stop being other drivers' top-level forms: they lose the
// dynamic top-level mark, and no longer count in "DynamicPageCount", and become plain top-level pages.
void HideReservedForms();

// The pages of a form set known to the setup database, by GUID. Used by the parse, and by the database generator
// to make its own form set's pages static.
std::vector<Guid>& PageGuidTable();

// Resets the engine's parse buffers and re-adds the database's variables and form-set entries. The first step of
// every parse, and of a parse that a generator drives itself.
Status PrepareParseBuffers();

}  // namespace foyer
