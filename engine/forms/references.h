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

}  // namespace foyer
