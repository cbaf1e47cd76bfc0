#include "engine/forms/references.h"

#include <algorithm>
#include <vector>

#include "engine/forms/form_parser.h"
#include "engine/forms/ifr_walk.h"
#include "engine/strings/strings.h"
#include "engine/values/config_routing.h"
#include "platform/services/device_path.h"
#include "platform/services/hii_packages.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "platform/uefi/hii.h"

namespace foyer {
namespace {

constexpr size_t kRef5Size = sizeof(IfrOpHeader) + sizeof(IfrQuestionHeader);
constexpr size_t kRef2Size = sizeof(IfrRef2Op);
constexpr size_t kRef3Size = sizeof(IfrRef3Op);
constexpr size_t kRef4Size = sizeof(IfrRef4Op);

// Gives `page` the REF's page as parent, unless that would close a cycle of parents.
void AdoptAsParent(uint16_t page, uint16_t parent) {
  const PageList& pages = Forms().pages;
  if (page == parent) return;
  for (uint16_t walk = parent, steps = 0; walk != kRootPage && steps <= pages.Count(); ++steps) {
    if (walk == page) return;
    const PageRecord* above = pages.Page(walk);
    if (above == nullptr) break;
    walk = above->parentPage;
  }
  if (PageRecord* target = pages.Page(page)) target->parentPage = parent;
}

Result<uint16_t> FindPageInFormSet(uint64_t handle, uint16_t formId) {
  const PageList& pages = Forms().pages;
  for (uint32_t number = 1; number < pages.Count(); ++number) {
    const PageRecord* page = pages.Page(static_cast<uint16_t>(number));
    if (page != nullptr && page->ServesForm() && page->handle == handle && page->formId == formId) {
      return static_cast<uint16_t>(number);
    }
  }
  return EFI_NOT_FOUND;
}

// The text of the device path of the driver behind a form set, as the firmware writes it in full.
Result<String> DevicePathTextOf(uint64_t handle) {
  auto* toText = TRY(RequireProtocol<DevicePathToTextProtocol>());
  const DevicePathProtocol* path = TRY(GetHiiHandleDevicePath(handle));
  const PoolPtr<char16_t> text(toText->ConvertDevicePathToText(path, false, false));
  if (text == nullptr) return EFI_OUT_OF_RESOURCES;
  return String(text.get());
}

// The first page, in order, whose form set's driver has that device path.
std::optional<uint16_t> FindPageByDevicePath(StringView devicePath) {
  const PageList& pages = Forms().pages;
  uint64_t checked = 0;
  for (uint32_t number = 1; number < pages.Count(); ++number) {
    const PageRecord* page = pages.Page(static_cast<uint16_t>(number));
    if (page == nullptr || !page->ServesForm() || page->handle == checked) continue;
    checked = page->handle;
    const Result<String> text = DevicePathTextOf(page->handle);
    if (text && *text == devicePath) return static_cast<uint16_t>(number);
  }
  return std::nullopt;
}

// The id of the first FORM of a form set's package.
uint16_t FirstFormId(uint64_t handle) {
  for (const FormSetRecord& record : Forms().formSetRecords) {
    if (record.handle != handle || record.package.empty()) continue;
    IfrWalker walk({record.package.data(), record.package.size()}, sizeof(HiiPackageHeader));
    for (ByteSpan op = walk.Next(); !op.empty(); op = walk.Next()) {
      if (OpOf(op) == IfrOp::Form) return OpcodeFields<IfrFormOp>(op).formId;
    }
  }
  return 0;
}

std::vector<HiiHandle> referencedFormSets;

bool IsListed(HiiHandle handle) {
  const EngineForms& forms = Forms();
  return std::any_of(forms.formSetRecords.begin(), forms.formSetRecords.end(),
                     [&](const FormSetRecord& record) { return record.handle == reinterpret_cast<uint64_t>(handle); });
}

// A REF4 to a driver whose forms no page shows: that driver's form set is taken in when it has the REF's.
Status ReferToUnlistedDriver(StringView devicePath, const Guid& formSet) {
  auto* fromText = LocateProtocol<DevicePathFromTextProtocol>();
  if (fromText == nullptr) return EFI_NOT_FOUND;
  const HiiHandle handle = FindHandleByDevicePath(devicePath, formSet, *fromText);
  if (handle == nullptr || IsListed(handle)) return EFI_NOT_FOUND;
  return AddFormSetForReference(handle);
}

bool PageHasQuestion(uint16_t number, uint16_t questionId) {
  const PageRecord* page = Forms().pages.Page(number);
  for (uint32_t i = 0; page != nullptr && i < page->controlCount; ++i) {
    const ControlRecord* control = Forms().controls.At(page->ControlOffset(i));
    if (control != nullptr && control->questionId == questionId) return true;
  }
  return false;
}

}  // namespace

Result<const DevicePathProtocol*> GetHiiHandleDevicePath(uint64_t handle) {
  if (handle == kRemovedPageHandle) return EFI_INVALID_PARAMETER;
  auto* database = TRY(RequireProtocol<HiiDatabaseProtocol>());
  Handle driver = nullptr;
  TRY(database->GetPackageListHandle(database, reinterpret_cast<HiiHandle>(handle), &driver));
  const DevicePathProtocol* path = GetHandleDevicePath(driver);
  if (path == nullptr) return EFI_NOT_FOUND;
  return path;
}

Result<uint16_t> FindPageByFormSetAndForm(const Guid& formSet, uint16_t formId) {
  const EngineForms& forms = Forms();
  if (!forms.pages.Present() || !forms.formSets.Present()) return EFI_INVALID_PARAMETER;
  for (uint32_t number = 1; number < forms.pages.Count(); ++number) {
    const PageRecord* page = forms.pages.Page(static_cast<uint16_t>(number));
    if (page == nullptr || !page->ServesForm() || page->formId != formId) continue;
    const FormSetGuidEntry* entry = forms.formSets.Entry(page->formSetIndex);
    if (entry != nullptr && entry->guid == formSet) return static_cast<uint16_t>(number);
  }
  return EFI_INVALID_PARAMETER;
}

Status ResolveCrossFormSetReference(const PageRecord& page, ControlRecord& control) {
  const ByteSpan op = OpcodeOf(control);
  if (control.handle == 0 || OpOf(op) != IfrOp::Ref) return EFI_INVALID_PARAMETER;
  const uint16_t own = page.pageNumber;
  const uint16_t formId = OpcodeFields<IfrRefOp>(op).formId;

  if (op.size() >= kRef2Size && op.size() < kRef3Size) {
    control.destinationQuestion = OpcodeFields<IfrRef2Op>(op).questionId;
    return EFI_SUCCESS;
  }
  if (op.size() >= kRef3Size) {
    control.destinationQuestion = OpcodeFields<IfrRef3Op>(op).ref2.questionId;
    const Guid formSet = OpcodeFields<IfrRef3Op>(op).formSet;
    const bool named = !(formSet == Guid{});
    const Result<uint16_t> byGuid = named ? FindPageByFormSetAndForm(formSet, formId) : EFI_NOT_FOUND;
    if (byGuid) {
      control.destinationPage = *byGuid;
      AdoptAsParent(*byGuid, own);
    }
    if (op.size() < kRef4Size) {
      if (byGuid) return EFI_SUCCESS;
      // The same form in the REF's own form set, else its own page.
      const Result<uint16_t> local = FindPageInFormSet(control.handle, formId);
      control.destinationPage = local ? *local : own;
      if (!local) control.destinationQuestion = 0;
      return EFI_SUCCESS;
    }
    // A REF4 names the driver too: its form set is the one whose driver has that device path.
    const Result<String> path =
        GetHiiString(reinterpret_cast<HiiHandle>(control.handle), OpcodeFields<IfrRef4Op>(op).devicePath);
    if (!path) return EFI_SUCCESS;
    const std::optional<uint16_t> driverPage = FindPageByDevicePath(*path);
    const bool driverPageFound = driverPage.has_value();
    if (driverPage) {
      if (named) {
        const uint16_t form = formId != 0 ? formId : FirstFormId(Forms().pages.Page(*driverPage)->handle);
        if (const Result<uint16_t> found = FindPageByFormSetAndForm(formSet, form)) {
          control.destinationPage = *found;
          AdoptAsParent(*found, own);
          return EFI_SUCCESS;
        }
      }
      if (byGuid) return EFI_SUCCESS;
    }
    control.destinationPage = own;
    control.destinationQuestion = 0;
    // No page serves that driver: its form set, when it has the REF's, is parsed with the others.
    if (!driverPageFound && named && Succeeded(ReferToUnlistedDriver(*path, formSet))) return EFI_SUCCESS;
    return EFI_SUCCESS;
  }
  if (op.size() != kRef5Size || control.defaultWidth != sizeof(HiiRef)) return EFI_SUCCESS;

  const HiiRef target = ReadAt<HiiRef>(control.OptimalDefault(), 0).ValueOr({});
  Result<uint16_t> destination = EFI_NOT_FOUND;
  const Result<String> path = target.devicePath != 0
                                  ? GetHiiString(reinterpret_cast<HiiHandle>(control.handle), target.devicePath)
                                  : Result<String>(EFI_NOT_FOUND);
  if (path && !path->empty()) {
    // The value names a driver: the first page of its forms.
    if (const std::optional<uint16_t> driverPage = FindPageByDevicePath(*path)) destination = *driverPage;
  } else if (!(target.formSet == Guid{})) {
    destination = FindPageByFormSetAndForm(target.formSet, target.formId);
  } else if (target.formId != 0) {
    destination = FindPageInFormSet(control.handle, target.formId);
  }
  if (!destination) {
    control.destinationPage = own;
    control.destinationQuestion = 0;
    return EFI_SUCCESS;
  }
  control.destinationPage = *destination;
  const PageRecord* found = Forms().pages.Page(*destination);
  control.destinationQuestion = target.questionId != 0 && found != nullptr && found->ServesForm() &&
                                        PageHasQuestion(*destination, target.questionId)
                                    ? target.questionId
                                    : 0;
  return EFI_SUCCESS;
}

HiiHandle FindHandleByDevicePath(StringView devicePath, const Guid& formSet, DevicePathFromTextProtocol& fromText) {
  const String text(devicePath);
  const PoolPtr<DevicePathProtocol> path(fromText.ConvertTextToDevicePath(text.c_str()));
  if (path == nullptr) return nullptr;
  const DevicePathProtocol* remaining = path.get();
  Handle device = nullptr;
  if (Failed(Boot().LocateDevicePath(&DevicePathProtocol::kGuid, &remaining, &device)) || remaining == nullptr)
    return nullptr;
  // Only the driver's own handle, not one above it on the path.
  if (remaining->kind != kEndNode) return nullptr;
  for (const HiiHandle handle : ListHiiHandles(HiiPackageType::All)) {
    const Result<Handle> driver = GetPackageListDriver(handle);
    if (driver && *driver == device && PackageListHasFormSet(handle, formSet)) return handle;
  }
  return nullptr;
}

bool PackageListHasFormSet(HiiHandle handle, const Guid& formSet) {
  const Bytes package = GetFormsPackage(handle);
  if (package.empty()) return false;
  IfrWalker walk({package.data(), package.size()}, sizeof(HiiPackageHeader));
  for (ByteSpan op = walk.Next(); !op.empty(); op = walk.Next()) {
    if (OpOf(op) == IfrOp::FormSet && OpcodeFields<IfrFormSetOp>(op).guid == formSet) return true;
  }
  return false;
}

Status AddFormSetForReference(HiiHandle handle) {
  if (Forms().formSetRecords.empty()) return EFI_ABORTED;
  const Bytes package = GetFormsPackage(handle);
  if (package.empty()) return EFI_UNSUPPORTED;
  const ByteSpan bytes(package.data(), package.size());
  TRY(ValidateFormsPackage(bytes));
  if (!IsSetupFormSetClass(OpcodeAt(bytes, sizeof(HiiPackageHeader)))) return EFI_UNSUPPORTED;
  if (std::find(referencedFormSets.begin(), referencedFormSets.end(), handle) == referencedFormSets.end())
    referencedFormSets.push_back(handle);
  return EFI_SUCCESS;
}

std::vector<HiiHandle> TakeReferencedFormSets() { return std::exchange(referencedFormSets, {}); }

}  // namespace foyer
