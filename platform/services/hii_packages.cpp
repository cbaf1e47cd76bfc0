#include "platform/services/hii_packages.h"

#include "platform/base/byte_reader.h"
#include "platform/services/protocol.h"

namespace foyer {
namespace {

const HiiPackageListHeader* HeaderOf(ByteSpan list) {
  return reinterpret_cast<const HiiPackageListHeader*>(list.data());
}

}  // namespace

ByteVector MakeHiiPackage(HiiPackageType type, ByteSpan payload) {
  const HiiPackageHeader header{static_cast<uint32_t>(sizeof(header) + payload.size()), type};
  return ByteWriter().Write(header).Append(payload).Take();
}

ByteVector MakeHiiPackageList(const Guid& guid, std::initializer_list<ByteSpan> packages) {
  ByteWriter list;
  list.Write(HiiPackageListHeader{guid, 0});
  for (const ByteSpan package : packages) list.Append(package);
  list.Append(MakeHiiPackage(HiiPackageType::End, {}));
  list.Patch(offsetof(HiiPackageListHeader, length), static_cast<uint32_t>(list.Size()));
  return list.Take();
}

Result<HiiHandle> AddHiiPackageList(ByteSpan list, Handle driver) {
  auto* database = TRY(RequireProtocol<HiiDatabaseProtocol>());
  HiiHandle handle = nullptr;
  TRY(database->NewPackageList(database, HeaderOf(list), driver, &handle));
  return handle;
}

Status UpdateHiiPackageList(HiiHandle handle, ByteSpan list) {
  auto* database = TRY(RequireProtocol<HiiDatabaseProtocol>());
  return database->UpdatePackageList(database, handle, HeaderOf(list));
}

Status RemoveHiiPackageList(HiiHandle handle) {
  auto* database = TRY(RequireProtocol<HiiDatabaseProtocol>());
  return database->RemovePackageList(database, handle);
}

Result<Bytes> ExportHiiPackageList(HiiHandle handle) {
  auto* database = TRY(RequireProtocol<HiiDatabaseProtocol>());
  return ReadSized(
      [&](size_t* size, void* buffer) { return database->ExportPackageLists(database, handle, size, buffer); });
}

std::vector<HiiHandle> ListHiiHandles(HiiPackageType type) {
  auto* database = LocateProtocol<HiiDatabaseProtocol>();
  if (database == nullptr) return {};
  const auto found = ReadSized([&](size_t* size, void* buffer) {
    return database->ListPackageLists(database, type, nullptr, size, static_cast<HiiHandle*>(buffer));
  });
  if (!found) return {};
  const auto* handles = reinterpret_cast<const HiiHandle*>(found->data());
  return {handles, handles + found->size() / sizeof(HiiHandle)};
}

std::vector<ByteSpan> SplitHiiPackageList(ByteSpan list) {
  std::vector<ByteSpan> packages;
  ByteReader in(list);
  if (Failed(in.Skip(sizeof(HiiPackageListHeader)))) return packages;
  while (const auto header = in.Peek<HiiPackageHeader>()) {
    const auto package = in.Take(header->length);
    if (!package || package->size() < sizeof(HiiPackageHeader) || header->type == HiiPackageType::End) break;
    packages.push_back(*package);
  }
  return packages;
}

}  // namespace foyer
