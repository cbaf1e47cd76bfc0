/*
 * Plays the firmware's HII database: lists of packages, each owned by a driver and reached by a
 * handle. PowerOn empties everything and then installs the protocols, whose functions find the
 * database through the current machine. New, Update and Remove do their work through AddPackages
 * and RemovePackages, which keep the parsed strings in step with the raw packages and tell the
 * registered listeners. Export and the listing calls build their answers from the stored packages
 * and return them through AnswerSized.
 */
#include "tests/firmware/hii_database.h"

#include <algorithm>

#include "platform/services/hii_packages.h"
#include "platform/services/protocol.h"
#include "tests/firmware/firmware.h"

namespace foyer::test {
namespace {

HiiDatabase& Self() { return Firmware::Current().hii; }

HiiPackageType TypeOf(ByteSpan package) { return ReadAt<HiiPackageHeader>(package, 0)->type; }

// The length comes from the list's own header. The spans point into the caller's memory, so
// anything kept longer has to be copied.
std::vector<ByteSpan> PackagesOf(const HiiPackageListHeader* header) {
  return SplitHiiPackageList(BytesAt(header, header->length));
}

}  // namespace

void HiiDatabase::PowerOn() {
  *this = {};
  InstallDatabase();
  InstallStrings();
  InstallFont();
  InstallRouting();
}

size_t HiiDatabase::StringCount() const {
  size_t count = 0;
  for (const PackageList& list : lists_) count += list.lastStringId;
  return count;
}

void HiiDatabase::InstallDatabase() {
  database_.NewPackageList = Efi([](auto*, auto... arguments) { return Self().New(arguments...); });
  database_.RemovePackageList = Efi([](auto*, HiiHandle handle) { return Self().Remove(handle); });
  database_.UpdatePackageList = Efi([](auto*, auto... arguments) { return Self().Update(arguments...); });
  database_.ExportPackageLists = Efi([](auto*, auto... arguments) { return Self().Export(arguments...); });
  database_.ListPackageLists = Efi([](auto*, HiiPackageType type, const Guid*, size_t* size, HiiHandle* handles) {
    std::vector<HiiHandle> found;
    for (const PackageList& list : Self().lists_) {
      // A list counts once, however many of its packages have the type. The GUID argument isn't
      // looked at.
      const auto wanted = [type](ByteSpan package) { return TypeOf(package) == type; };
      if (type == HiiPackageType::All || std::any_of(list.packages.begin(), list.packages.end(), wanted))
        found.push_back(list.handle);
    }
    return found.empty() ? EFI_NOT_FOUND : AnswerSized(ElementBytes(found), size, handles);
  });
  database_.RegisterPackageNotify = Efi(
      [](auto*, HiiPackageType type, const Guid*, HiiPackageNotify notify, HiiNotifyType event, Handle* registration) {
        *registration = reinterpret_cast<Handle>(&Self().listeners_.emplace_back(Listener{type, notify, event}));
        return EFI_SUCCESS;
      });
  database_.UnregisterPackageNotify = Efi([](auto*, Handle registration) {
    // A registration is the address of its listener, which stays put while others come and go. It
    // is only compared, so an unknown value gives "not found" without being followed.
    const auto named = [registration](Listener& listener) {
      return reinterpret_cast<Handle>(&listener) == registration;
    };
    return Self().listeners_.remove_if(named) != 0 ? EFI_SUCCESS : EFI_NOT_FOUND;
  });
  database_.GetPackageListHandle = Efi([](auto*, HiiHandle handle, Handle* driver) {
    const PackageList* list = Self().Find(handle);
    if (list == nullptr) return EFI_INVALID_PARAMETER;
    *driver = list->driver;
    return EFI_SUCCESS;
  });
  InstallProtocol(database_);
}

HiiDatabase::PackageList* HiiDatabase::Find(HiiHandle handle) {
  for (PackageList& list : lists_) {
    if (list.handle == handle) return &list;
  }
  return nullptr;
}

Status HiiDatabase::New(const HiiPackageListHeader* header, Handle driver, HiiHandle* handle) {
  if (header == nullptr || handle == nullptr) return EFI_INVALID_PARAMETER;
  for (const PackageList& list : lists_) {
    // The GUID and the driver together identify a list, so two drivers may use the same GUID.
    if (list.guid == header->guid && list.driver == driver) return EFI_INVALID_PARAMETER;
  }
  // Handles are far from the small numbers that the engine gives a meaning.
  constexpr uintptr_t kFirstHandle = 0x7E00'0000;
  // The counter goes up before use and is scaled by the pointer size: with 8-byte pointers, a
  // count of 1 gives 0x7E000008 and 2 gives 0x7E000010.
  PackageList& list = lists_.emplace_back(
      PackageList{reinterpret_cast<HiiHandle>(kFirstHandle + ++created_ * sizeof(void*)), header->guid, driver});
  // The list is already in lists_, so a listener can look up the handle it is told, though the
  // caller doesn't have it yet. The device path package added next is not announced.
  AddPackages(list, header, HiiNotifyType::NewPack);
  if (const DevicePath path = DevicePathOf(driver); !path.empty())
    list.packages.push_back(MakeHiiPackage(HiiPackageType::DevicePath, path.View()));
  *handle = list.handle;
  return EFI_SUCCESS;
}

Status HiiDatabase::Update(HiiHandle handle, const HiiPackageListHeader* header) {
  PackageList* list = Find(handle);
  if (list == nullptr) return EFI_NOT_FOUND;
  // All the old packages go before any new one is added. In a single loop, the second of two
  // string packages, say two languages, would remove the first again.
  for (const ByteSpan package : PackagesOf(header)) RemovePackages(*list, TypeOf(package));
  AddPackages(*list, header, HiiNotifyType::AddPack);
  return EFI_SUCCESS;
}

Status HiiDatabase::Remove(HiiHandle handle) {
  PackageList* list = Find(handle);
  if (list == nullptr) return EFI_NOT_FOUND;
  while (!list->packages.empty()) RemovePackages(*list, TypeOf(list->packages.front()));
  // The list goes last, so listeners told of the removals above could still find it by its handle.
  lists_.remove_if([handle](const PackageList& other) { return other.handle == handle; });
  return EFI_SUCCESS;
}

Status HiiDatabase::Export(HiiHandle handle, size_t* size, void* buffer) {
  if (handle != nullptr && Find(handle) == nullptr) return EFI_NOT_FOUND;
  ByteWriter exported;
  for (const PackageList& list : lists_) {
    // A null handle exports every list, one after another.
    if (handle != nullptr && list.handle != handle) continue;
    ByteWriter packages;
    for (const ByteVector& package : list.packages) packages.Append(package);
    exported.Append(MakeHiiPackageList(list.guid, {packages.View()}));
  }
  return AnswerSized(exported.View(), size, buffer);
}

void HiiDatabase::AddPackages(PackageList& list, const HiiPackageListHeader* header, HiiNotifyType event) {
  for (const ByteSpan package : PackagesOf(header)) {
    list.packages.push_back(ToVector(package));
    // Strings are read before the listeners are told, so a listener that asks for one already
    // finds it.
    if (TypeOf(package) == HiiPackageType::Strings) ReadStringPackage(list, package);
    Notify(list, package, event);
  }
}

void HiiDatabase::RemovePackages(PackageList& list, HiiPackageType type) {
  // Listeners are told while the packages are still there, and only then are these erased.
  for (const ByteVector& package : list.packages) {
    if (TypeOf(package) == type) Notify(list, package, HiiNotifyType::RemovePack);
  }
  std::erase_if(list.packages, [type](ByteSpan package) { return TypeOf(package) == type; });
  if (type == HiiPackageType::Strings) list.strings.clear();
}

void HiiDatabase::Notify(const PackageList& list, ByteSpan package, HiiNotifyType event) const {
  // The loop runs over a copy, because a listener may register or unregister others while it is
  // called. One that is unregistered meanwhile can still be called in this round.
  for (const Listener& listener : std::vector(listeners_.begin(), listeners_.end())) {
    if (listener.type != TypeOf(package) || listener.event != event) continue;
    listener.notify(listener.type, nullptr, reinterpret_cast<const HiiPackageHeader*>(package.data()), list.handle,
                    event);
  }
}

}  // namespace foyer::test
