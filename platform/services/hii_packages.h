#pragma once

#include <initializer_list>

#include "platform/base/byte_writer.h"
#include "platform/services/pool.h"
#include "platform/uefi/hii.h"

namespace foyer {

// Puts a package header in front of a payload, such as IFR.
ByteVector MakeHiiPackage(HiiPackageType type, ByteSpan payload);

// A package list of whole packages; each span may hold several.
ByteVector MakeHiiPackageList(const Guid& guid, std::initializer_list<ByteSpan> packages);

Result<HiiHandle> AddHiiPackageList(ByteSpan list, Handle driver = nullptr);
Status UpdateHiiPackageList(HiiHandle handle, ByteSpan list);
Status RemoveHiiPackageList(HiiHandle handle);
Result<Bytes> ExportHiiPackageList(HiiHandle handle);

// The handles of the lists that hold a package of that type.
std::vector<HiiHandle> ListHiiHandles(HiiPackageType type);

// The packages of a list, each with its header, up to the end package or the first damaged one.
std::vector<ByteSpan> SplitHiiPackageList(ByteSpan list);

}  // namespace foyer
