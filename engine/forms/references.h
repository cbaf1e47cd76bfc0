#pragma once

// REFs that lead out of their own form: to another form set, to a driver's form set, or where their value says.

#include "engine/forms/records.h"
#include "platform/uefi/device_path.h"

namespace foyer {

// Rewrites the destination of a REF control once every page is known. EFI_INVALID_PARAMETER for a control without
// opcode, handle or REF opcode, which callers ignore.
Status ResolveCrossFormSetReference(const PageRecord& page, ControlRecord& control);

// The device path of the driver that registered a form set; EFI_INVALID_PARAMETER for a removed page's handle.
Result<const DevicePathProtocol*> GetHiiHandleDevicePath(uint64_t handle);

// The first page that serves a form of that id in a form set of that GUID.
Result<uint16_t> FindPageByFormSetAndForm(const Guid& formSet, uint16_t formId);

// The package list registered by the driver at that device path (as text) that holds a form set of that GUID.
HiiHandle FindHandleByDevicePath(StringView devicePath, const Guid& formSet, DevicePathFromTextProtocol& fromText);
bool PackageListHasFormSet(HiiHandle handle, const Guid& formSet);

// A form set that a REF leads to but that this parse did not list is taken in: the parse starts again with it.
// EFI_UNSUPPORTED for a handle without forms or with a form set that setup does not show.
Status AddFormSetForReference(HiiHandle handle);
// The handles taken in since the last call, which the parse lists from then on.
std::vector<HiiHandle> TakeReferencedFormSets();

}  // namespace foyer
