/*
 * Builds the pages, controls, variables and form set entries of the setup browser from two
 * sources: the pages stored in the setup database and the IFR forms packages that drivers publish
 * through HII. ParseAllFormSets drives the run: it collects packages, copies the stored pages and
 * parses what those pages left over. ParseFormSet walks one package at form-set level and hands
 * each form to ParseForm. The steps share Forms(), Building() and some function-local statics, so
 * their order matters. The last form set record belongs to the root page, which is why loops over
 * drivers' records stop one short.
 */
#include "engine/forms/form_parser.h"

#include <algorithm>

#include "engine/expressions/conditions.h"
#include "engine/expressions/expression.h"
#include "engine/forms/parse_context.h"
#include "engine/forms/questions.h"
#include "engine/forms/references.h"
#include "engine/forms/refresh_events.h"
#include "engine/forms/setup_database.h"
#include "engine/strings/strings.h"
#include "engine/values/form_browser.h"
#include "engine/values/variable_cache.h"
#include "engine/values/variable_storage.h"
#include "platform/protocols/main_form_ids.h"
#include "platform/services/hii_packages.h"
#include "platform/services/variable.h"
#include "strings/foyer/forms.h"

namespace foyer {
namespace {

using IfrOp::Form, IfrOp::DisableIf, IfrOp::Checkbox, IfrOp::SuppressIf, IfrOp::FormSet, IfrOp::Ref, IfrOp::GrayOutIf,
    IfrOp::VarStore, IfrOp::VarStoreNameValue, IfrOp::VarStoreEfi, IfrOp::End, IfrOp::FormMap;

constexpr size_t kFormSetOpSize = sizeof(IfrFormSetOp);
constexpr size_t kRefOpSize = sizeof(IfrRefOp);
// A FORM_MAP takes its title from one of its methods, so it needs room for at least one.
constexpr size_t kFormMapMinimum = sizeof(IfrFormMapOp) + sizeof(IfrFormMapMethod);
constexpr uint32_t kRootEntriesBeforeSpare = 7;
// The UEFI attribute for boot service access alone: variables written with it are volatile and
// gone after a reset.
constexpr uint32_t kBootServiceAccess = 2;

constexpr Guid DynamicPageGroupCountGuid = "537F1F99-6FC4-40B5-80B2-390B0753C4D0"_guid;
constexpr Guid DynamicPageGroupClassGuid = "551941E5-0011-4D7F-83ED-E462CBABCCC9"_guid;

// The tabs of the board's setup: forms of its main form set that get a root entry of their own.
struct RootTab {
  Guid formSet;
  uint16_t formId;
};
// AppendRootTab looks a page up here by form set GUID and form id. The order of the rows does not
// order the tabs, since entries are added as their pages are. The number of rows sets how much
// room is reserved for the tabs' REFs.
constexpr RootTab kRootTabTable[] = {
    {MainFormSetGuid, kShortlistFormId}, {MainFormSetGuid, kStartFormId},   {MainFormSetGuid, kTuningFormId},
    {MainFormSetGuid, kAdvancedFormId},  {MainFormSetGuid, kMonitorFormId}, {MainFormSetGuid, kBootFormId},
    {MainFormSetGuid, kToolsFormId},     {MainFormSetGuid, kExitFormId},
};

// The REF opcodes that the root page's entries point at.
struct RootOpcodes {
  // Root entries keep raw addresses into this buffer, so it must not move once the first REF is in
  // it; see the capacity check in AppendRootTab.
  GrowableBuffer tabs{kRefOpSize * 9};
  // The database's root controls name REFs of the root package by offset; these are the form sets they lead to.
  struct Named {
    // Counted from the start of the root package; a stored root control carries the same number in
    // its opcode field until AppendStaticPage replaces it.
    uint64_t offset;
    // The same REF as an address in the root package, valid as long as the root's record keeps
    // that package.
    const uint8_t* address;
    uint64_t handle;
  };
  std::vector<Named> named;
  // The handle of the last form set that BuildRootPackage wrote a REF for, or 0 when it wrote
  // none. The root page's Locked controls receive it.
  uint64_t lockedHandle = 0;
};
// The state outlives a parse, so PrepareParseBuffers has to empty it before the next one.
RootOpcodes& RootTabOpcodes() {
  static RootOpcodes opcodes;
  return opcodes;
}

// Sets just the header and the two strings; the target form and the other question fields stay at
// their initial values.
ByteVector MakeRef(StringId prompt, StringId help) {
  IfrRefOp fields{};
  fields.header = {IfrOp::Ref, static_cast<uint8_t>(kRefOpSize)};
  fields.question.prompt = prompt;
  fields.question.help = help;
  ByteVector ref(kRefOpSize);
  WriteAt(MutableByteSpan(ref), 0, fields);
  return ref;
}

bool IsZero(const Guid& guid) { return guid == Guid{}; }

// A view and not a copy: it holds only as long as the record keeps this package.
ByteSpan PackageOf(const FormSetRecord& record) { return {record.package.data(), record.package.size()}; }

// Reads the form id through the FORM_MAP layout for both opcodes, as FORM and FORM_MAP both place
// it right behind the header. Forms inside a DISABLE_IF count here too, whereas BuildFormMap
// leaves out the scopes that are removed.
bool FormSetHasForm(const FormSetRecord& record, uint16_t formId) {
  IfrWalker walk(PackageOf(record), sizeof(HiiPackageHeader));
  for (ByteSpan op = walk.Next(); !op.empty(); op = walk.Next()) {
    if ((OpOf(op) == Form || OpOf(op) == FormMap) && OpcodeFields<IfrFormMapOp>(op).formId == formId) return true;
  }
  return false;
}

// Relies on FORM_SET being the first opcode behind the package header, which FindFormsPackage
// checked. Callers skip records with an empty package before they ask.
Guid FormSetGuidOf(const FormSetRecord& record) {
  return OpcodeFields<IfrFormSetOp>(OpcodeAt(PackageOf(record), sizeof(HiiPackageHeader))).guid;
}

// Gives 0 when the header cannot be read. AppendStaticPage compares the result with the length
// stored in the database.
uint32_t PackageLengthOf(const FormSetRecord& record) {
  return ReadAt<HiiPackageHeader>(PackageOf(record), 0).ValueOr({}).length;
}

// Forms are numbered in their order from `firstPage` on; while a form set is put back, a form that had a page before
// takes that page's number again, so that the numbers that others hold stay right.
void BuildFormMap(FormSetParse& formSet, size_t formSetAt, uint16_t firstPage) {
  formSet.formMap.clear();
  auto find = [&](uint16_t id) {
    return std::find_if(formSet.formMap.begin(), formSet.formMap.end(), [id](auto& e) { return e.formId == id; });
  };
  // Advances only for forms that take no removed slot, so a slot that is taken again leaves no gap
  // in the new numbers.
  uint16_t running = firstPage;
  std::vector<uint16_t> slots;
  const auto numberFor = [&](uint16_t id) {
    if (const std::optional<uint16_t> slot = FindRemovedPageSlot(id, slots)) {
      slots.push_back(*slot);
      return *slot;
    }
    return running++;
  };
  // `first` is the page of the form set's first form, the default parent; `current` is the page of
  // the form being walked, the parent for the forms its REFs lead to.
  uint16_t firstFormId = 0, first = firstPage, current = firstPage;
  bool seenForm = false;
  IfrWalker walk(formSet.package, formSetAt);
  for (ByteSpan op = walk.Next(); !op.empty(); op = walk.Next()) {
    const IfrOp kind = OpOf(op);
    // ParseFormSet drops the same scopes, so the forms in them must not use up a page number here
    // either.
    if (kind == DisableIf && HasScope(op) && DisableIfRemovesScope(formSet.package, walk.Offset())) {
      walk.SkipScope();
      continue;
    }
    if (kind == Form || kind == FormMap) {
      const uint16_t id = OpcodeFields<IfrFormMapOp>(op).formId;
      current = numberFor(id);
      // A REF may have entered this form before its definition came. Then just the page is filled
      // in and the parent from the REF stays. With first page 10, a REF to form 5 on it adds {5,
      // parent 10, page 0}, and the later FORM 5 turns page 0 into 11.
      if (auto entry = find(id); entry != formSet.formMap.end()) {
        entry->page = current;
      } else {
        // A form that no REF named so far hangs under the first form; the first form itself gets
        // 0, meaning no parent.
        formSet.formMap.push_back({id, seenForm ? first : uint16_t{0}, current});
      }
      if (!seenForm) {
        firstFormId = id;
        first = current;
      }
      seenForm = true;
    } else if (kind == Ref && op.size() >= kRefOpSize && seenForm) {
      const uint16_t target = OpcodeFields<IfrRefOp>(op).formId;
      // A form id of 0 names no form of this form set, so there is nothing to enter in the map.
      if (target == 0) continue;
      if (auto entry = find(target); entry != formSet.formMap.end()) {
        // The last REF decides the parent. The first form is left alone so that it stays the top,
        // and a form's REF to itself is ignored because it would make the form its own parent.
        if (target != firstFormId && entry->page != current) entry->parent = current;
      } else {
        // Page 0 means not defined yet; it stays 0 when the form set refers to the form without
        // containing it.
        formSet.formMap.push_back({target, current, 0});
      }
    }
  }
  // Forms that lead to each other would close a cycle of parents: such a form hangs under the first form.
  for (FormMapEntry& start : formSet.formMap) {
    // Follows the parents upwards from each form. Say the first page is 10, page 11 has parent 12
    // and page 12 has parent 11: starting at 11 the walk goes to 12 and meets 11 again, so 11 is
    // put under 10. Starting at 12 it then runs 11, 10 and ends, so 12 keeps its parent.
    std::vector<uint16_t> visited{start.page};
    for (uint16_t parent = start.parent; parent != 0 && parent != first;) {
      if (std::find(visited.begin(), visited.end(), parent) != visited.end()) {
        start.parent = first;
        break;
      }
      visited.push_back(parent);
      const auto next =
          std::find_if(formSet.formMap.begin(), formSet.formMap.end(), [parent](auto& e) { return e.page == parent; });
      if (next == formSet.formMap.end()) break;
      parent = next->parent;
    }
  }
  // ParseForm takes a parent of 0 as the mark of a form set's top form, so the first form must
  // have it.
  if (!formSet.formMap.empty() && formSet.formMap.front().page == first) formSet.formMap.front().parent = 0;
}

// Looks through the variables gathered so far, both the database's and those added by this parse,
// and accepts either spelling. ParseFormSet asks this so that it does not add a second record for
// the same GUID.
bool FindSetupVariable(const Guid& guid) {
  for (uint32_t i = 0; i < BuildingVariableCount(); ++i) {
    const VariableRecord* record = BuildingVariable(i);
    if (record != nullptr && record->guid == guid && (record->HasName(u"Setup") || record->HasName(u"setup"))) {
      return true;
    }
  }
  return false;
}

Status AppendRootTab(const PageRecord& page);

// The controls of the page whose scope names a REFRESH_ID group are read again when a driver signals it.
void CreateRefreshEvents(const PageRecord& page, ByteSpan package) {
  for (uint32_t i = 0; i < page.controlCount; ++i) {
    const ControlRecord* control = Forms().controls.At(page.ControlOffset(i));
    // A control with opcode 0 has no place in the IFR from which a group could be looked up.
    if (control == nullptr || (control->flags & control_flag::kRefreshEvent) == 0 || control->opcode == 0) continue;
    const uint8_t* opcode = control->Opcode();
    // The address is turned into an offset below, which makes sense only for an opcode inside this
    // very package; controls that point elsewhere are passed over.
    if (opcode < package.data() || opcode >= package.data() + package.size()) continue;
    const std::optional<Guid> group = FindRefreshGroup(package, static_cast<size_t>(opcode - package.data()));
    if (group) CreateControlRefreshEvent(*control, *group);
  }
}

}  // namespace

// Makes the events again from the finished page list without parsing anew. Each page that serves a
// form is matched to the first record with its handle and a form of its id, because the group
// GUIDs are found in the package and not in the page.
void RecreateRefreshEvents() {
  const EngineForms& forms = Forms();
  if (!forms.pages.Present()) return;
  const auto& records = forms.formSetRecords;
  for (uint32_t number = 0; number < forms.pages.Count(); ++number) {
    const PageRecord* page = forms.pages.Page(static_cast<uint16_t>(number));
    if (page == nullptr || !page->ServesForm()) continue;
    // The root's record is last and serves no form of a driver.
    for (size_t i = 0; i + 1 < records.size(); ++i) {
      if (records[i].handle != page->handle || records[i].package.empty() || !FormSetHasForm(records[i], page->formId))
        continue;
      CreateRefreshEvents(*page, ByteSpan(records[i].package.data(), records[i].package.size()));
      if ((page->flags & page_flag::kRefreshGroup) != 0) CreateStaticPageRefreshEvent(*page, i);
      break;
    }
  }
}

namespace {

// True when a stored page belongs to this form set. ParseForm and ParseFormSet use the answer to
// tell the database's form sets from those of other drivers, so the table has to be filled before
// either runs.
bool InPageGuidTable(const Guid& guid) {
  const auto& table = PageGuidTable();
  return std::find(table.begin(), table.end(), guid) != table.end();
}

// A FORM or FORM_MAP becomes a page.
size_t ParseForm(FormSetParse& formSet, size_t at) {
  // Returns the offset at which ParseFormSet goes on: behind the form's body, or the package size
  // after an error that ends the walk.
  const ByteSpan op = OpcodeAt(formSet.package, at);
  PageRecord header{};
  header.handle = formSet.handle;
  // ParseFormSet must have met the class and subclass opcodes by now, since they are part of this
  // lookup. Index 0 stands in when it fails.
  header.formSetIndex = GetFormSetIndex(formSet.guid, formSet.classCode, formSet.subclass).ValueOr(0);
  header.formId = OpcodeFields<IfrFormMapOp>(op).formId;
  // The next number is the default, and the form map's number replaces it only when it is lower.
  // With 40 next, a mapped 12 gives 12, while a mapped 0 leaves 40.
  header.pageNumber = NextPageNumber();
  // A form of a form set being put back takes the slot it had.
  if (const uint16_t mapped = LookupFormMapPage(formSet, header.formId); mapped != 0 && mapped < header.pageNumber)
    header.pageNumber = mapped;
  // Right for a FORM; a FORM_MAP has its methods at this place, so its title is replaced below.
  header.title = OpcodeFields<IfrFormOp>(op).title;
  if (OpOf(op) == FormMap) {
    // Returning the package size together with this result makes ParseFormSet stop instead of
    // going on with the next form.
    if (op.size() < kFormMapMinimum) {
      formSet.result = EFI_INVALID_PARAMETER;
      return formSet.package.size();
    }
    const auto method = [&op](size_t i) {
      return ReadAt<IfrFormMapMethod>(op, sizeof(IfrFormMapOp) + i * sizeof(IfrFormMapMethod)).ValueOr({});
    };
    const size_t methods = (op.size() - sizeof(IfrFormMapOp)) / sizeof(IfrFormMapMethod);
    // Without a standard method the first method supplies the title, and the page lacks the
    // kStandardFormMap flag.
    size_t chosen = 0;
    for (size_t i = 0; i < methods; ++i) {
      if (method(i).method == StandardFormMethodGuid) {
        chosen = i;
        header.flags |= page_flag::kStandardFormMap;
        break;
      }
    }
    header.title = method(chosen).title;
  }
  // The map is searched by page number, so this has to follow the choice of the number above. A
  // parent of 0 remains for the top form.
  for (const FormMapEntry& entry : formSet.formMap) {
    if (entry.page == header.pageNumber) header.parentPage = entry.parent;
  }
  EngineForms& forms = Forms();
  // The top form of another driver's form set: it goes by the form set's title, as that is the
  // name its menu entry should show.
  if (!InPageGuidTable(formSet.guid) && header.parentPage == 0) {
    header.title = formSet.title;
    if (!forms.shownHandleList) {
      // EFI_ABORTED does not stop ParseFormSet; the forms are still parsed, but ParseAllFormSets
      // leaves the form set out of the dynamic page count.
      if (formSet.guid == DriverHealthClassGuid) {
        formSet.result = EFI_ABORTED;
      } else if (!(formSet.guid == UserCredentialFormSetGuid)) {
        header.flags |= page_flag::kDynamicTopLevel;
        // A provisional parent: the page that lists the drivers is known only after all pages
        // exist, and ParseAllFormSets then sets it again on each page with kDynamicTopLevel.
        header.parentPage = forms.dynamicPageParent;
      }
      header.flags |= page_flag::kTopLevel;
    } else {
      header.flags &= ~page_flag::kTopLevel;
    }
  } else if (InPageGuidTable(formSet.guid)) {
    // A form set of the database that is parsed from its IFR still yields its pages, but must not
    // count as another driver's.
    formSet.result = EFI_ABORTED;
  }
  // The tab needs no more than the header's title, handle and page number, so its root entry can
  // be made before the body is parsed.
  const Status tab = InPageGuidTable(formSet.guid) ? AppendRootTab(header) : EFI_SUCCESS;
  // The page is put together in a buffer of its own: the header first, then the body's controls
  // behind it. It joins the page records when it is complete.
  GrowableBuffer page(128);
  if (Failed(tab) || Failed(AppendPageControl(page, BytesOf(header)))) {
    formSet.result = EFI_OUT_OF_RESOURCES;
    return formSet.package.size();
  }
  const size_t next = ParseFormBody(formSet, at, page);
  if (Failed(AppendPageRecord(page.View()))) formSet.result = EFI_OUT_OF_RESOURCES;
  // Read back from the buffer because `header` is the state before the body and lists no controls.
  if (const auto* built = reinterpret_cast<const PageRecord*>(page.data()); built->ServesForm()) {
    CreateRefreshEvents(*built, formSet.package);
    if ((built->flags & page_flag::kRefreshGroup) != 0) {
      if (const std::optional<Guid> group = FindRefreshGroup(formSet.package, at))
        CreatePageRefreshEvent(*built, *group);
    }
  }
  if (reinterpret_cast<const PageRecord*>(page.data())->controlCount >= kMaxPageControls) {
    ShowUnrecoverableError(OwnText(str::kTooManyControls));
  }
  return next;
}

// A variable that the parse writes is read again into the cache, when there is one.
void ReloadIfCached(uint32_t index) {
  if (CurrentValues() != nullptr) RefreshVariable(index);
}

// The variable is written first and the cache reloaded afterwards; the other way round the cache
// would keep the old count.
void WriteDynamicPageCount() {
  WriteVariableAs(VariableName{u"DynamicPageCount", DynamicPageCountGuid}, kBootServiceAccess,
                  Forms().dynamicPageCount);
  ReloadIfCached(kDynamicPageCountVariable);
}

}  // namespace

// Counts another driver's form set in "DynamicPageCount", or takes one back; the count never goes below 0.
void IncrementDynamicPageCount() {
  ++Forms().dynamicPageCount;
  WriteDynamicPageCount();
}

void DecrementDynamicPageCount() {
  if (Forms().dynamicPageCount == 0) return;
  --Forms().dynamicPageCount;
  WriteDynamicPageCount();
}

namespace {

// The root page's first control: a record of type 0 without opcode at control offset 0.
Status EnsureFirstControl() {
  // Offset 0 can be handed out just once, so the record has to be the first one in the buffer.
  // AppendRootEntry uses offset 0 as a filler and counts on finding this record there.
  if (Forms().controlBuffer.Used() != 0) return EFI_SUCCESS;
  ControlRecord first{};
  first.destinationPage = kNoPage;
  return AppendControlRecord(BytesOf(first)).status();
}

}  // namespace

// One GUID per stored page, in the order of the stored page numbers. ParseAllFormSets fills it
// anew before it appends the first static page.
std::vector<Guid>& PageGuidTable() {
  static std::vector<Guid> table;
  return table;
}

// Adds a submenu control that leads to `destination` and lists it on the root page being built. A
// null opcode marks an entry for a whole form set, which is not added twice; entries with an
// opcode, the tabs, are added without that check.
Status AppendRootEntry(uint64_t handle, uint16_t destination, const uint8_t* opcode) {
  EngineForms& forms = Forms();
  ParseBuffers& building = Building();
  TRY(EnsureFirstControl());
  // Nothing has brought a root page so far, so an empty page header starts one.
  if (building.rootPage.Used() == 0) {
    PageRecord root{};
    TRY(AppendPageControl(building.rootPage, BytesOf(root)));
  }
  // A form set put back at run time finds its entry still there.
  const auto* root = reinterpret_cast<const PageRecord*>(building.rootPage.data());
  // `root` serves up to the end of this loop and no further, as the appends below may move the
  // buffer it points into.
  for (uint32_t i = 0; opcode == nullptr && i < root->controlCount; ++i) {
    const ControlRecord* existing = forms.controls.At(root->ControlOffset(i));
    if (existing != nullptr && i > 0 && existing->handle == handle && existing->destinationPage == destination &&
        existing->Is(ControlType::Submenu))
      return EFI_SUCCESS;
  }
  const uint32_t first = 0;
  // Each entry is preceded by a filler, the offset 0 of the first control.
  TRY(AppendPageControl(building.rootPage, BytesOf(first)));
  // The count starts at the number of stored pages under the root, which BuildRootPackage
  // determined. With 5 of them, the third entry added here meets a count of 7 and gets two
  // fillers: 0, 0, offset.
  if (forms.rootEntryCount == kRootEntriesBeforeSpare) TRY(AppendPageControl(building.rootPage, BytesOf(first)));
  ControlRecord entry{};
  entry.handle = handle;
  entry.type = static_cast<uint16_t>(ControlType::Submenu);
  entry.destinationPage = destination;
  entry.flags = control_flag::kActive;
  entry.opcode = reinterpret_cast<uint64_t>(opcode);
  const uint32_t offset = TRY(AppendControlRecord(BytesOf(entry)));
  // Pages list controls by their offset in the control buffer, so the list stays right when that
  // buffer moves.
  TRY(AppendPageControl(building.rootPage, BytesOf(offset)));
  ++forms.rootEntryCount;
  return EFI_SUCCESS;
}

// Returns a view of the first forms package in the list, or an empty span when there is none or it
// does not begin with a FORM_SET.
ByteSpan FindFormsPackage(ByteSpan packageList) {
  // An unreadable list header gives length 0; the reader is then empty and the skip below fails.
  // Otherwise the smaller of the stated and the real size limits the walk.
  const uint32_t listLength = ReadAt<HiiPackageListHeader>(packageList, 0).ValueOr({}).length;
  ByteReader in(packageList.first(std::min<size_t>(packageList.size(), listLength)));
  if (Failed(in.Skip(sizeof(HiiPackageListHeader)))) return {};
  while (const auto header = in.Peek<HiiPackageHeader>()) {
    // A package too short for its own header, or running past the list, ends the walk.
    if (header->length < sizeof(HiiPackageHeader)) return {};
    const Result<ByteSpan> package = in.Take(header->length);
    if (!package || header->type == HiiPackageType::End) return {};
    // Take has already moved past the package, so strings, images and other kinds are simply
    // stepped over.
    if (header->type != HiiPackageType::Forms) continue;
    if (OpOf(OpcodeAt(*package, sizeof(HiiPackageHeader))) != FormSet) return {};
    return *package;
  }
  return {};
}

// Hands out a copy, because the exported list that the view points into is released on return.
// `exportedSize` may be null; it receives the size of the whole list even when that holds no forms
// package, and stays untouched when the export fails.
Bytes GetFormsPackage(HiiHandle handle, uint64_t* exportedSize) {
  Result<Bytes> list = ExportHiiPackageList(handle);
  if (!list) return {};
  if (exportedSize != nullptr) *exportedSize = list->size();
  const ByteSpan package = FindFormsPackage(ByteSpan(list->data(), list->size()));
  if (package.empty()) return {};
  return Bytes::Copy(package).ValueOr({});
}

// Checks the structure that the parse depends on: each scope is closed, no END comes without an
// open scope, and the opcodes fill the package exactly. A scoped FORM_SET holding a scoped FORM
// runs through depths 1, 2, 1, 0 and passes. A package with nothing but its header passes as well.
Status ValidateFormsPackage(ByteSpan package) {
  const Result<HiiPackageHeader> header = ReadAt<HiiPackageHeader>(package, 0);
  if (!header || header->type != HiiPackageType::Forms) return EFI_UNSUPPORTED;
  if (header->length == sizeof(HiiPackageHeader)) return EFI_SUCCESS;
  if (header->length > package.size()) return EFI_INVALID_PARAMETER;
  const ByteSpan body = package.subspan(sizeof(HiiPackageHeader), header->length - sizeof(HiiPackageHeader));
  size_t walked = 0;
  int64_t depth = 0;
  while (walked < body.size()) {
    const ByteSpan op = OpcodeAt(body, walked);
    // An empty opcode would not advance the walk; leaving here makes the length check below fail.
    if (op.empty()) break;
    if (HasScope(op)) ++depth;
    if (OpOf(op) == End) --depth;
    if (depth < 0) return EFI_INVALID_PARAMETER;
    walked += op.size();
  }
  if (depth != 0 || walked != body.size()) return EFI_INVALID_PARAMETER;
  return EFI_SUCCESS;
}

// Decides which form sets take part in the parse. While a list of shown handles is set, each
// FORM_SET does; otherwise its first class GUID must be one of two, and further class GUIDs are
// not looked at.
bool IsSetupFormSetClass(ByteSpan formSet) {
  if (OpOf(formSet) != FormSet) return false;
  if (Forms().shownHandleList) return true;
  // A FORM_SET without a class GUID counts as one with a zero class.
  const Guid first = (OpcodeFields<IfrFormSetOp>(formSet).flags & kFormSetClassCountMask) != 0
                         ? ReadAt<Guid>(formSet, sizeof(IfrFormSetOp)).ValueOr({})
                         : Guid{};
  if (IsZero(first)) return false;
  return first == PlatformSetupClassGuid || first == DriverHealthClassGuid;
}

// Reads the class values ahead of the parse, because FindFormSetRecord compares them while the
// static pages are being matched. Both stay 0 when the FORM_SET opens no scope or contains no such
// opcodes.
void ReadFormSetClass(FormSetRecord& record) {
  record.classCode = record.subclass = 0;
  IfrWalker walk(PackageOf(record), sizeof(HiiPackageHeader));
  if (!HasScope(walk.Next())) return;
  for (ByteSpan op = walk.Next(); !op.empty() && walk.Depth() > 0; op = walk.Next()) {
    if (OpOf(op) != IfrOp::Guid) continue;
    const auto guid = OpcodeFields<IfrGuidClassOp>(op);
    if (guid.extension == kIfrClassExtension) record.classCode = guid.value;
    if (guid.extension == kIfrSubclassExtension) {
      record.subclass = guid.value;
      return;
    }
  }
}

// Finds the record that an entry of the database stands for, by GUID, class, subclass and the
// presence of the form. When none matches, the index of the root's record comes back, so callers
// test for index + 1 against the number of records.
size_t FindFormSetRecord(const FormSetGuidEntry& entry, uint16_t formId) {
  const auto& records = Forms().formSetRecords;
  // Written as i + 1 so that an empty list cannot wrap around below 0.
  for (size_t i = 0; i + 1 < records.size(); ++i) {
    const FormSetRecord& record = records[i];
    // Must come before the GUID is read, which needs a package with content.
    if (record.package.empty() || record.handle == 0) continue;
    if (FormSetGuidOf(record) == entry.guid && record.classCode == entry.classCode &&
        record.subclass == entry.subclass && FormSetHasForm(record, formId)) {
      return i;
    }
  }
  return records.empty() ? 0 : records.size() - 1;
}

// Walks the form-set level of one package and keeps a stack of open scopes, so that each END can
// be matched to its opener. EFI_ABORTED means that the form set is not to be counted as another
// driver's, not that the parse broke off with an error.
Status ParseFormSet(size_t index) {
  EngineForms& forms = Forms();
  if (index >= forms.formSetRecords.size()) return EFI_INVALID_PARAMETER;
  FormSetRecord& record = forms.formSetRecords[index];
  FormSetParse formSet;
  formSet.record = &record;
  formSet.package = PackageOf(record);
  formSet.handle = record.handle;
  const Result<HiiPackageHeader> header = ReadAt<HiiPackageHeader>(formSet.package, 0);
  if (!header || header->type != HiiPackageType::Forms) return EFI_UNSUPPORTED;
  if (header->length <= sizeof(HiiPackageHeader)) return EFI_SUCCESS;
  // Bytes behind the stated length are cut off, and a length beyond the buffer is limited to the
  // buffer.
  formSet.package = formSet.package.first(std::min<size_t>(formSet.package.size(), header->length));

  std::vector<std::pair<IfrOp, bool>> scopes;  // the opcode, and whether it opened the form-set-level condition
  size_t at = sizeof(HiiPackageHeader);
  while (at < formSet.package.size()) {
    const ByteSpan op = OpcodeAt(formSet.package, at);
    if (op.empty()) break;
    const IfrOp kind = OpOf(op);
    // ParseForm works through the whole form and returns the offset behind it, so a FORM never
    // goes onto the scope stack.
    if (kind == Form || kind == FormMap) {
      at = ParseForm(formSet, at);
      // Just these two results end the walk; after EFI_ABORTED the remaining forms still get their
      // pages.
      if (formSet.result == EFI_INVALID_PARAMETER || formSet.result == EFI_OUT_OF_RESOURCES) break;
      continue;
    }
    // `at` moves on now, while the cases below still need the place of this opcode.
    const size_t opAt = at;
    at += op.size();
    if (kind == DisableIf && HasScope(op) && DisableIfRemovesScope(formSet.package, opAt)) {
      IfrWalker walk(formSet.package, opAt);
      walk.Next();
      walk.SkipScope();
      // Steps over the closing END as well; left in place, it would close a scope on the stack
      // that it does not belong to.
      at = walk.NextOffset() + OpcodeAt(formSet.package, walk.NextOffset()).size();
      continue;
    }
    switch (kind) {
      case FormSet:
        formSet.guid = OpcodeFields<IfrFormSetOp>(op).guid;
        formSet.title = OpcodeFields<IfrFormSetOp>(op).title;
        formSet.help = OpcodeFields<IfrFormSetOp>(op).help;
        if (!IsSetupFormSetClass(op)) {
          formSet.formSetCondition = nullptr;
          formSet.result = EFI_ABORTED;
          // `break` leaves only the switch; moving to the end of the package is what ends the
          // loop.
          at = formSet.package.size();
          break;
        }
        scopes.push_back({kind, false});
        // Makes sure that a "Setup" variable record with the form set's GUID exists, adding one
        // when neither the database nor an earlier form set brought it.
        if (!FindSetupVariable(formSet.guid)) {
          VariableRecord setup{};
          setup.guid = formSet.guid;
          setup.SetName(u"Setup");
          // 1 + 2 + 4: non-volatile, with boot service and runtime access.
          setup.attributes = 7;
          TRY(AppendVariableRecord(setup));
        }
        // The whole map is built before the first form is parsed, as a form's parent may follow
        // from a REF that stands further down.
        BuildFormMap(formSet, opAt, NextPageNumber());
        // A form set of the database has its root entry on the database's root page.
        if (!InPageGuidTable(formSet.guid)) {
          const uint16_t firstPage = formSet.formMap.empty() ? NextPageNumber() : formSet.formMap.front().page;
          TRY(AppendRootEntry(formSet.handle, firstPage, nullptr));
        }
        break;
      case SuppressIf:
      case GrayOutIf: {
        // Only the outermost condition is remembered. In SUPPRESS_IF { GRAY_OUT_IF { form } } the
        // SUPPRESS_IF has `opens` true and the GRAY_OUT_IF false, so the inner END leaves the
        // condition in force and the outer END clears it.
        const bool opens = formSet.formSetCondition == nullptr;
        if (opens) formSet.formSetCondition = formSet.Address(opAt);
        if (HasScope(op)) scopes.push_back({kind, opens});
        break;
      }
      case VarStore:
      case VarStoreNameValue:
      case VarStoreEfi: TRY(AddVarStoreVariable(formSet, op)); break;
      case IfrOp::Guid:
        // ParseForm uses these values to find the form set's index, so they apply to the forms
        // that follow them.
        if (const auto guid = OpcodeFields<IfrGuidClassOp>(op); guid.guid == IfrClassGuid) {
          if (guid.extension == kIfrClassExtension) formSet.classCode = guid.value;
          if (guid.extension == kIfrSubclassExtension) formSet.subclass = guid.value;
        }
        // Any opcode that opens a scope has to go onto the stack, or its END would close the wrong
        // one.
        if (HasScope(op)) scopes.push_back({kind, false});
        break;
      case End: {
        if (scopes.empty()) break;
        const auto [closed, opened] = scopes.back();
        scopes.pop_back();
        if (opened) formSet.formSetCondition = nullptr;
        // The form set is complete; whatever follows in the package is not read.
        if (closed == FormSet) at = formSet.package.size();
        break;
      }
      default:
        if (HasScope(op)) scopes.push_back({kind, false});
    }
  }
  // Set even when the result is EFI_ABORTED, so that ParseAllFormSets does not parse the form set
  // a second time.
  record.parsed = true;
  return formSet.result;
}

// Either output may be null, and neither is written on failure. The ids are those of the FORM_SET
// opcode in the first record with this handle and a package.
Status GetFormSetTitleAndHelp(HiiHandle handle, StringId* title, StringId* help) {
  const auto& records = Forms().formSetRecords;
  for (size_t i = 0; i + 1 < records.size(); ++i) {
    if (records[i].handle != reinterpret_cast<uint64_t>(handle) || records[i].package.empty()) continue;
    const ByteSpan formSet = OpcodeAt(PackageOf(records[i]), sizeof(HiiPackageHeader));
    const auto fields = ReadAt<IfrFormSetOp>(formSet, 0);
    if (OpOf(formSet) != FormSet || !fields) break;
    if (title != nullptr) *title = fields->title;
    if (help != nullptr) *help = fields->help;
    return EFI_SUCCESS;
  }
  return EFI_INVALID_PARAMETER;
}

// Empties the results of the last parse, then puts the database's variables and form set entries
// in first. Static pages and controls refer to both by index, so nothing may be added before them.
Status PrepareParseBuffers() {
  Building().Clear();
  EngineForms& forms = Forms();
  forms.controlBuffer.Clear();
  forms.controls = ControlList();
  forms.rootEntryCount = 0;
  RootTabOpcodes().tabs.Clear();
  RootTabOpcodes().named.clear();
  RootTabOpcodes().lockedHandle = 0;
  const SetupDatabase& database = Database();
  for (uint32_t i = 0; i < database.variables.Count(); ++i) {
    if (const VariableRecord* record = database.variables.Variable(i)) {
      TRY(AppendVariableRecord(*record));
    } else {
      // A gap is filled with an empty record; leaving it out would shift the index of each
      // variable behind it.
      TRY(AppendVariableRecord(VariableRecord{}));
    }
  }
  for (uint32_t i = 0; i < database.formSets.Count(); ++i) {
    const FormSetGuidEntry* entry = database.formSets.Entry(i);
    TRY(AppendFormSetGuidEntry(entry != nullptr ? *entry : FormSetGuidEntry{}));
  }
  return EFI_SUCCESS;
}

namespace {

// Every HII handle matches.
struct ReservedForm {
  Guid formSet;
  uint16_t formId;
};
constexpr Guid kReservedFormSetA = "941BC855-BF7E-4FCB-882F-7AEAD15C9D47"_guid;
constexpr Guid kReservedFormSetB = "5E39CF2E-6712-45AB-84C4-35D3C6A3686D"_guid;
constexpr ReservedForm kReservedForms[] = {
    {MainFormSetGuid, kRootFormId}, {MainFormSetGuid, 0x2717}, {MainFormSetGuid, 0x2801},
    {MainFormSetGuid, 0x271B},      {kReservedFormSetA, 0},    {kReservedFormSetB, 0},
};

}  // namespace

// Clears the dynamic mark on the listed forms and marks them as plain top-level pages. It works on
// the finished page list and does nothing before that exists.
void HideReservedForms() {
  EngineForms& forms = Forms();
  if (!forms.pages.Present() || !forms.formSets.Present()) return;
  for (const ReservedForm& reserved : kReservedForms) {
    for (uint32_t number = 0; number < forms.pages.Count(); ++number) {
      PageRecord* page = forms.pages.Page(static_cast<uint16_t>(number));
      if (page == nullptr || page->formId != reserved.formId) continue;
      const FormSetGuidEntry* formSet = forms.formSets.Entry(page->formSetIndex);
      if (formSet == nullptr || formSet->guid != reserved.formSet) continue;
      // Asked before the flag is cleared, so that the count matches the pages that still carry it.
      // A second call finds the flag gone and does not count the page down again.
      if ((page->flags & page_flag::kDynamicTopLevel) != 0) DecrementDynamicPageCount();
      page->flags = (page->flags & ~page_flag::kDynamicTopLevel) | page_flag::kTopLevel;
    }
  }
}

// Publishes how many groups are non-zero and the group values themselves, 7 values of 2 bytes,
// then reloads both variables into the cache.
Status StoreDynamicPageGroups() {
  EngineForms& forms = Forms();
  forms.dynamicPageGroupCount = static_cast<uint16_t>(std::count_if(
      std::begin(forms.dynamicPageGroups), std::end(forms.dynamicPageGroups), [](uint16_t v) { return v != 0; }));
  WriteVariableAs(VariableName{u"DynamicPageGroupCount", DynamicPageGroupCountGuid}, kBootServiceAccess,
                  forms.dynamicPageGroupCount);
  WriteVariable(VariableName{u"DynamicPageGroupClass", DynamicPageGroupClassGuid}, kBootServiceAccess,
                BytesAt(forms.dynamicPageGroups, 7 * sizeof(uint16_t)));
  ReloadIfCached(kDynamicPageGroupCountVariable);
  ReloadIfCached(kDynamicPageGroupClassVariable);
  return EFI_SUCCESS;
}

// `n` counts the non-zero groups from 0. When there is no such group, nothing is written.
void SelectDynamicPageGroup(uint16_t n) {
  constexpr VariableName kDeviceCount{u"DynamicPageDeviceCount", "DD616C5C-7CFC-41DC-B8D9-CD24F6BB3A5D"_guid};
  size_t seen = 0;
  for (const uint16_t group : Forms().dynamicPageGroups) {
    // A zero group is passed over before `seen` advances. With groups 3, 0, 5 and n = 1, the 3
    // raises `seen` to 1, the 0 leaves it, and the 5 is chosen.
    if (group == 0 || seen++ != n) continue;
    WriteVariableAs(kDeviceCount, kBootServiceAccess, group);
    ReloadIfCached(kDynamicPageDeviceCountVariable);
    return;
  }
}

// -- The whole parse

namespace {

Status CollectFormSets() {
  EngineForms& forms = Forms();
  forms.handles.clear();
  // The shown handles, when set, replace the full list and so limit the whole parse to them.
  const std::vector<HiiHandle> listed =
      forms.shownHandleList ? *forms.shownHandleList : ListHiiHandles(HiiPackageType::All);
  std::vector<std::pair<HiiHandle, Bytes>> kept;
  for (const HiiHandle handle : listed) {
    uint64_t exported = 0;
    Bytes package = GetFormsPackage(handle, &exported);
    if (package.empty()) continue;
    forms.handles.push_back(handle);
    FormSetRecord record;
    if (IsSetupFormSetClass(OpcodeAt(ByteSpan(package.data(), package.size()), sizeof(HiiPackageHeader)))) {
      record.exportedSize = exported;
      if (Succeeded(ValidateFormsPackage(ByteSpan(package.data(), package.size())))) {
        record.package = std::move(package);
        record.handle = reinterpret_cast<uint64_t>(handle);
        ReadFormSetClass(record);
      }
    }
    // A form set that is not taken still leaves an empty record, which keeps records and `handles`
    // in step index by index.
    forms.formSetRecords.push_back(std::move(record));
  }
  forms.formSetRecords.emplace_back();  // the root's
  return EFI_SUCCESS;
}

// The root package: a FORM_SET, then one REF per form set and per static page that the root page leads to.
Status BuildRootPackage() {
  EngineForms& forms = Forms();
  const SetupDatabase& database = Database();
  FormSetRecord& root = forms.formSetRecords.back();
  // An upper bound: the loop below writes at most one REF for each stored page.
  const size_t refs = forms.formSetRecords.size() + database.pages.Count();
  root.package = TRY(Bytes::Allocate(sizeof(HiiPackageHeader) + kFormSetOpSize + refs * kRefOpSize));
  MutableByteSpan package(root.package.data(), root.package.size());
  // An HII package header is a 3-byte length followed by the type byte.
  StoreLittleEndian(package.first(3), package.size());
  package[3] = static_cast<uint8_t>(HiiPackageType::Forms);
  IfrFormSetOp formSet{};
  formSet.header = {FormSet, static_cast<uint8_t>(kFormSetOpSize)};
  formSet.guid = database.rootFormSet;
  WriteAt(package, sizeof(HiiPackageHeader), formSet);
  forms.rootEntryCount = 0;
  size_t nextRef = sizeof(HiiPackageHeader) + kFormSetOpSize;
  for (uint32_t number = 1; number < database.pages.Count(); ++number) {
    const PageRecord* page = database.pages.Page(static_cast<uint16_t>(number));
    if (page == nullptr || page->parentPage != kRootPage) continue;
    // Counted even when its form set turns out to be absent, as the filler rule in AppendRootEntry
    // goes by this number.
    ++forms.rootEntryCount;
    const FormSetGuidEntry* entry = database.formSets.Entry(page->formSetIndex);
    if (entry == nullptr) continue;
    const size_t found = FindFormSetRecord(*entry, page->formId);
    // The root's own index means not found, so no REF is written for this page.
    if (found + 1 >= forms.formSetRecords.size()) continue;
    const FormSetRecord& formSet = forms.formSetRecords[found];
    const ByteSpan formSetOp = OpcodeAt(PackageOf(formSet), sizeof(HiiPackageHeader));
    const auto fields = OpcodeFields<IfrFormSetOp>(formSetOp);
    CopyBytes(package.subspan(nextRef), MakeRef(fields.title, fields.help));
    // Records the offset and the address of the same REF, with which AppendStaticPage translates
    // the root's stored controls.
    RootTabOpcodes().named.push_back({nextRef, package.data() + nextRef, formSet.handle});
    RootTabOpcodes().lockedHandle = formSet.handle;
    nextRef += kRefOpSize;
  }
  // The root borrows the first driver's handle; a list of one record holds the root alone, and
  // then there is none to borrow.
  root.handle = forms.formSetRecords.size() > 1 ? forms.formSetRecords.front().handle : 0;
  return EFI_SUCCESS;
}

// Copies a static control into the lists, turning its relative pointers into addresses.
Result<uint32_t> RelocateControl(const ControlRecord& stored, const PageRecord& page, size_t formSetIndex) {
  EngineForms& forms = Forms();
  // Works on a copy so that the database stays as stored and can serve the next parse.
  ByteVector bytes(stored.Size());
  CopyBytes(bytes, BytesAt(&stored, stored.Size()));
  auto& control = *reinterpret_cast<ControlRecord*>(bytes.data());
  // With handle 0 there is no package to relocate against, and the stored offsets stay as they
  // are.
  if (page.handle != 0) {
    size_t owner = formSetIndex;
    if (control.formSetIndex != page.formSetIndex) {
      // A control of another form set's entry relocates against that form set.
      if (const FormSetGuidEntry* entry = forms.formSets.Entry(control.formSetIndex)) {
        for (size_t i = 0; i + 1 < forms.formSetRecords.size(); ++i) {
          const FormSetRecord& record = forms.formSetRecords[i];
          if (!record.package.empty() && FormSetGuidOf(record) == entry->guid && record.classCode == entry->classCode &&
              record.subclass == entry->subclass) {
            owner = i;
            break;
          }
        }
      }
      // Follows the search above, which needs the control's own index to find its owner.
      control.formSetIndex = page.formSetIndex;
    }
    const FormSetRecord& record = forms.formSetRecords[owner];
    const ByteSpan package = PackageOf(record);
    control.handle = record.handle;
    const uint64_t opcodeOffset = control.opcode;
    // Relative to the opcode, so both stored values are read before either field is overwritten.
    // An opcode at 0x120 with a displacement of -0x20 adds up, with wraparound, to a condition at
    // 0x100.
    const uint64_t displacement = control.condition;
    const bool opcodeInside = opcodeOffset < package.size();
    if (opcodeOffset != 0)
      control.opcode = opcodeInside ? reinterpret_cast<uint64_t>(package.data() + opcodeOffset) : 0;
    if (displacement != 0) {
      // A signed displacement from the opcode, done in unsigned arithmetic so that no value can overflow.
      const uint64_t target = opcodeOffset + displacement;
      control.condition = opcodeInside && target != 0 && target < package.size()
                              ? reinterpret_cast<uint64_t>(package.data() + target)
                              : 0;
    }
    // The type is worked out from the IFR at hand and replaces the stored one.
    if (control.opcode != 0 && OpOf(OpcodeOf(control)) == Checkbox) {
      control.type = static_cast<uint16_t>(
          GetSelectionControlType(package, static_cast<size_t>(control.Opcode() - package.data())));
    }
    // The first control that uses a variable gives it its handle; later ones do not change it.
    if (VariableRecord* variable = BuildingVariable(control.variable); variable != nullptr && variable->handle == 0) {
      variable->handle = record.handle;
    }
  }
  return AppendControlRecord(bytes);
}

// The stored and the real number of each static page that the parse took.
std::vector<std::pair<uint16_t, uint16_t>>& StaticPagePositions() {
  static std::vector<std::pair<uint16_t, uint16_t>> positions;
  return positions;
}

// The controls that the static pages brought, whose destinations name stored page numbers.
std::vector<uint32_t>& StaticControls() {
  static std::vector<uint32_t> offsets;
  return offsets;
}

// A stored page number as the parse placed it; unchanged when no static page had it.
uint16_t RealPageNumber(uint16_t stored) {
  for (const auto& [from, to] : StaticPagePositions()) {
    if (from == stored) return to;
  }
  return stored;
}

// Reaches a page while it is still in the building buffers. The root has a buffer of its own; the
// others go through a table of 4-byte offsets, so page 3 is looked up at byte 12. Null comes back
// when the number or the record lies outside the buffers, and the pointer lasts only until the
// next append.
PageRecord* BuildingPage(uint16_t number) {
  ParseBuffers& building = Building();
  if (number == kRootPage) return reinterpret_cast<PageRecord*>(building.rootPage.data());
  const Result<uint32_t> offset = ReadAt<uint32_t>(building.pageOffsets.View(), 4 * size_t{number});
  if (!offset) return nullptr;
  const Result<ByteSpan> page = Slice(building.pageRecords.View(), *offset, sizeof(PageRecord));
  return page ? reinterpret_cast<PageRecord*>(const_cast<uint8_t*>(page->data())) : nullptr;
}

// When a stale form set was parsed in place of its static pages, the static pages after it moved: their parents,
// and the owners and destinations of their controls, follow them.
void RenumberStaticPages() {
  // Suppose stored pages 5 and 6 belonged to a form set that now parses into pages 5, 6 and 7.
  // Stored page 7 then lands at 8, and a static control that leads to 7 must lead to 8.
  bool moved = false;
  for (const auto& [from, to] : StaticPagePositions()) moved |= from != to;
  if (!moved) return;
  for (const auto& [from, to] : StaticPagePositions()) {
    PageRecord* page = BuildingPage(to);
    if (page == nullptr) continue;
    if (to != kRootPage) page->parentPage = RealPageNumber(page->parentPage);
  }
  // Parsed controls are not in this list, since their destinations already are real page numbers.
  for (const uint32_t offset : StaticControls()) {
    ControlRecord* control = Forms().controls.At(offset);
    if (control != nullptr && control->destinationPage != kNoPage) {
      control->destinationPage = RealPageNumber(control->destinationPage);
    }
  }
}

// The page of the special goto that lists the other drivers' form sets.
uint16_t FindDynamicPageParent() {
  constexpr uint32_t kOtherFormSetsKind = 14;
  const EngineForms& forms = Forms();
  for (uint32_t number = 1; number < forms.pages.Count(); ++number) {
    const PageRecord* page = forms.pages.Page(static_cast<uint16_t>(number));
    for (uint32_t i = 0; page != nullptr && page->ServesForm() && i < page->controlCount; ++i) {
      const ControlRecord* control = forms.controls.At(page->ControlOffset(i));
      // A submenu without a condition can have no special record to look at.
      if (control == nullptr || !control->Is(ControlType::Submenu) || control->condition == 0) continue;
      const SpecialControlRecord* special = nullptr;
      GetConditionCompareValue(*control, &special);
      if (special != nullptr && (special->flags & special_flag::kHasKind) != 0 && special->kind == kOtherFormSetsKind) {
        return static_cast<uint16_t>(number);
      }
    }
  }
  // Without such a goto the drivers' forms hang directly under the root.
  return kRootPage;
}

// Copies one stored page into the buffers, with its controls relocated to the packages of this
// boot. If the form set's package no longer matches the database, its IFR is parsed instead.
Status AppendStaticPage(uint16_t number) {
  EngineForms& forms = Forms();
  const SetupDatabase& database = Database();
  const PageRecord* stored = database.pages.Page(number);
  if (stored == nullptr) return EFI_SUCCESS;
  ByteVector copy(stored->Size());
  CopyBytes(copy, BytesAt(stored, stored->Size()));
  auto& page = *reinterpret_cast<PageRecord*>(copy.data());

  // The root's index stands for no driver's form set; it stays for the root page and for pages
  // whose form set is not there.
  size_t formSetIndex = forms.formSetRecords.size() - 1;
  if (number != kRootPage) {
    if (const FormSetGuidEntry* entry = database.formSets.Entry(page.formSetIndex)) {
      formSetIndex = FindFormSetRecord(*entry, page.formId);
    }
  }
  const bool absent = formSetIndex + 1 == forms.formSetRecords.size();
  if (absent) {
    // The page is still appended, so that the pages after it keep their places.
    page.handle = kEmptyPageHandle;
  } else {
    FormSetRecord& record = forms.formSetRecords[formSetIndex];
    bool stale = false;
    for (uint32_t i = 1; i < database.formSets.Count(); ++i) {
      const FormSetGuidEntry* entry = database.formSets.Entry(i);
      if (entry != nullptr && entry->guid == FormSetGuidOf(record) && entry->classCode == record.classCode &&
          entry->subclass == record.subclass && database.PackageLength(i) != PackageLengthOf(record)) {
        stale = true;
      }
    }
    if (stale) {
      // The form set changed since the database was made: its pages come from its IFR instead.
      if (!record.parsed) ParseFormSet(formSetIndex);
      // Further static pages of the same form set end here too; the parsed flag keeps them from
      // parsing it again.
      return EFI_SUCCESS;
    }
    // Keeps ParseAllFormSets from parsing this form set again as another driver's.
    record.parsed = true;
    page.handle = record.handle;
  }

  // Static pages take their real position, which differs from the stored one once a stale form set is parsed.
  const uint16_t position = number == kRootPage ? kRootPage : NextPageNumber();
  StaticPagePositions().push_back({number, position});
  page.pageNumber = position;
  const size_t controls = page.controlCount;
  uint32_t kept = 0;
  for (uint32_t i = 0; i < controls; ++i) {
    // Offsets are read from `stored`, because those in `page` are being overwritten; controls that
    // are missing drop out and the list closes up.
    const ControlRecord* control = ControlList(database.controlSection).At(stored->ControlOffset(i));
    if (control == nullptr) continue;
    const uint32_t offset = TRY(RelocateControl(*control, page, formSetIndex));
    // Looked up by offset after the append, as `control` still points at the database's record.
    ControlRecord* appended = forms.controls.At(offset);
    StaticControls().push_back(offset);
    if (appended != nullptr) appended->page = position;
    if (appended != nullptr && number == kRootPage) {
      // The root's stored controls are not shown; those that name a REF of the root package now point at it.
      appended->flags &= ~control_flag::kActive;
      // Saved before the field is cleared; the value is compared with the REFs' offsets in the
      // root package.
      const uint64_t named = appended->opcode;
      appended->opcode = 0;
      appended->condition = 0;
      for (const auto& entry : RootTabOpcodes().named) {
        if (named == entry.offset) {
          appended->opcode = reinterpret_cast<uint64_t>(entry.address);
          appended->handle = entry.handle;
        }
      }
      if (appended->Is(ControlType::Locked)) appended->handle = RootTabOpcodes().lockedHandle;
    }
    page.SetControlOffset(kept++, offset);
  }
  // Set after the loop, so that the page lists just the controls that were really copied.
  page.controlCount = kept;
  if (page.ServesForm()) {
    const FormSetRecord& record = forms.formSetRecords[formSetIndex];
    CreateRefreshEvents(page, ByteSpan(record.package.data(), record.package.size()));
    if ((page.flags & page_flag::kRefreshGroup) != 0) CreateStaticPageRefreshEvent(page, formSetIndex);
  }
  if (controls == 0 && number != kRootPage && forms.controls.At(0) != nullptr) {
    // An empty page still brings a copy of the database's first control, which it does not list.
    if (const ControlRecord* first = ControlList(database.controlSection).At(0)) {
      // The copy takes the record and 2 * defaultWidth bytes behind it: with a width of 4, 8 bytes
      // more.
      TRY(AppendControlRecord(BytesAt(first, sizeof(ControlRecord) + 2 * size_t{first->defaultWidth})));
    }
  }
  // Cut to the controls that were kept, which drops the unused slots at the end.
  const ByteSpan record(copy.data(), PageRecord::SizeFor(kept));
  // The root page stays in its own buffer because AppendRootEntry goes on adding to it.
  if (number == kRootPage) {
    TRY(AppendPageControl(Building().rootPage, record));
    return EFI_SUCCESS;
  }
  TRY(AppendRootTab(page));
  return AppendPageRecord(record);
}

// A tab of the board's setup gets a root entry of its own, whether its page is static or parsed.
Status AppendRootTab(const PageRecord& page) {
  const FormSetGuidEntry* entry = BuildingFormSetEntry(page.formSetIndex);
  for (const RootTab& tab : kRootTabTable) {
    if (entry == nullptr || tab.formId != page.formId || !(tab.formSet == entry->guid)) continue;
    GrowableBuffer& opcodes = RootTabOpcodes().tabs;
    // All the room is reserved before the first REF goes in, since growing later would leave
    // earlier root entries with stale addresses.
    if (opcodes.Allocated() == 0) TRY(opcodes.Reserve(kRefOpSize * std::size(kRootTabTable)));
    // When the room is used up, the page gets no tab and the parse goes on.
    if (opcodes.Used() + kRefOpSize > opcodes.Allocated()) break;
    const size_t at = TRY(opcodes.Append(MakeRef(page.title, 0)));
    return AppendRootEntry(page.handle, page.pageNumber, opcodes.data() + at);
  }
  return EFI_SUCCESS;
}

}  // namespace

// Runs the whole parse. Static pages come first and mark their form sets as parsed; what is left
// belongs to other drivers and is parsed from IFR. The lists are built last.
Status ParseAllFormSets() {
  EngineForms& forms = Forms();
  if (forms.pageBlock.size() != 0 || !forms.formSetRecords.empty()) FreeParsedSetupData();
  forms.formSetRecords.clear();
  // These three depend on their order: the root package needs the collected records, and clearing
  // the buffers afterwards would wipe the root entry count and the REF table that it fills.
  TRY(CollectFormSets());
  TRY(PrepareParseBuffers());
  TRY(BuildRootPackage());
  std::fill(std::begin(forms.dynamicPageGroups), std::end(forms.dynamicPageGroups), 0);

  const SetupDatabase& database = Database();
  // Filled before the static pages are appended, because a changed form set is parsed during that
  // step and looks itself up here.
  PageGuidTable().clear();
  StaticPagePositions().clear();
  StaticControls().clear();
  for (uint32_t number = 0; number < database.pages.Count(); ++number) {
    const PageRecord* page = database.pages.Page(static_cast<uint16_t>(number));
    const FormSetGuidEntry* entry = page != nullptr ? database.formSets.Entry(page->formSetIndex) : nullptr;
    PageGuidTable().push_back(entry != nullptr ? entry->guid : Guid{});
  }
  // The root page's own first control comes first, so that it sits at offset 0.
  for (uint32_t number = 0; number < database.pages.Count(); ++number) {
    TRY(AppendStaticPage(static_cast<uint16_t>(number)));
  }
  TRY(EnsureFirstControl());

  // Reset after the static pages, so that the count covers only the form sets parsed in the loop
  // below.
  forms.dynamicPageCount = 0;
  WriteDynamicPageCount();
  StoreDynamicPageGroups();

  for (size_t i = 0; i + 1 < forms.formSetRecords.size(); ++i) {
    FormSetRecord& record = forms.formSetRecords[i];
    if (record.handle == 0 || record.parsed) continue;
    if (Failed(ValidateFormsPackage(PackageOf(record)))) {
      // The record is emptied but stays in the list, so the indexes of the others hold; lookups
      // pass over empty packages.
      record.package = Bytes();
      record.handle = 0;
      continue;
    }
    const Status status = ParseFormSet(i);
    // Running out of memory ends the whole parse; any other failure costs just this one form set.
    if (status == EFI_OUT_OF_RESOURCES) return status;
    if (status == EFI_SUCCESS) IncrementDynamicPageCount();
  }

  // Page numbers are corrected in the building buffers, so this has to come before the lists are
  // built from them.
  RenumberStaticPages();
  TRY(BuildFormSetGuidList());
  TRY(BuildVariableList());
  const Status built = BuildPageList();
  // A REF of the shown form sets that leads to one that is not shown brings that one in: the parse starts again.
  if (std::vector<HiiHandle> referenced = TakeReferencedFormSets(); !referenced.empty() && forms.shownHandleList) {
    bool added = false;
    for (const HiiHandle handle : referenced) {
      std::vector<HiiHandle>& shown = *forms.shownHandleList;
      if (std::find(shown.begin(), shown.end(), handle) != shown.end()) continue;
      shown.push_back(handle);
      ShownHandleList().push_back(handle);
      added = true;
    }
    // Restarts only when a new handle joined the list. The list grows each time, so the recursion
    // ends once each referenced form set is shown.
    if (added) return ParseAllFormSets();
  }
  // Every other driver's top-level form hangs under the page that lists them: the one with their special goto.
  forms.dynamicPageParent = FindDynamicPageParent();
  // ParseForm could use only the parent known before this parse, so each dynamic top-level page is
  // set again here.
  for (uint32_t number = 1; number < forms.pages.Count(); ++number) {
    PageRecord* page = forms.pages.Page(static_cast<uint16_t>(number));
    if (page != nullptr && (page->flags & page_flag::kDynamicTopLevel) != 0) page->parentPage = forms.dynamicPageParent;
  }
  return built;
}

}  // namespace foyer
