/*
 * Keeps the machine's handle database as a flat list of instances, each one protocol on one
 * handle, and answers the boot services for it. PowerOn puts small functions into the service
 * table that pass each call to the current machine's Handles. Install and the reinstall service
 * end in Announce, which queues the handle on the watches for that GUID and signals their events.
 * The locate calls all draw on Search, which reads either the instances or one watch's queue. The
 * configuration table is kept here too, and each change to it is published in the System Table.
 */
#include "tests/firmware/handles.h"

#include <algorithm>
#include <set>

#include "platform/services/pool.h"
#include "tests/firmware/firmware.h"
#include "tests/firmware/image_data.h"

namespace foyer::test {
namespace {

Handles& Self() { return Firmware::Current().handles; }

}  // namespace

void Handles::PowerOn(SystemTable& table) {
  BootServices& services = *table.bootServices;
  services.InstallProtocolInterface = Efi([](Handle* handle, const Guid* guid, InterfaceType, void* interface) {
    return Self().Install(handle, guid, interface);
  });
  services.ReinstallProtocolInterface = Efi([](Handle handle, const Guid* guid, void* old, void* replacement) {
    Instance* instance = Self().Find(handle, *guid);
    // The caller must name the interface that is installed now. The instance is changed in place,
    // so the handle keeps its position in searches, and openings of it stay recorded.
    if (instance == nullptr || instance->interface != old) return EFI_NOT_FOUND;
    instance->interface = replacement;
    Self().Announce(handle, *guid);
    return EFI_SUCCESS;
  });
  services.UninstallProtocolInterface = Efi([](auto... arguments) { return Self().Uninstall(arguments...); });
  services.HandleProtocol = Efi([](auto... arguments) { return Self().Get(arguments...); });
  services.OpenProtocol =
      Efi([](Handle handle, const Guid* guid, void** interface, Handle agent, Handle controller, OpenAttribute how) {
        // A test must not write to the caller's pointer, which may be null, so the answer goes to
        // a local. It is not recorded as an opening either.
        void* unwanted = nullptr;
        const Status status = Self().Get(handle, guid, how == OpenAttribute::TestProtocol ? &unwanted : interface);
        if (Succeeded(status) && how != OpenAttribute::TestProtocol) {
          Self().openings_.push_back({handle, *guid, agent, controller, how});
        }
        return status;
      });
  services.CloseProtocol = Efi([](Handle handle, const Guid* guid, Handle agent, Handle controller) {
    std::erase_if(Self().openings_, [&](const Opening& o) {
      return o.handle == handle && o.guid == *guid && o.agent == agent && o.controller == controller;
    });
    // The status tells whether the protocol is on the handle, whether or not an opening was
    // erased.
    return Self().Find(handle, *guid) != nullptr ? EFI_SUCCESS : EFI_NOT_FOUND;
  });
  services.ProtocolsPerHandle = Efi([](Handle handle, Guid*** guids, size_t* count) -> Status {
    if (!Self().Exists(handle) || guids == nullptr || count == nullptr) return EFI_INVALID_PARAMETER;
    std::vector<Guid*> found;
    // The array is the caller's, but the GUIDs it points to lie inside instances_. They are good
    // only until the next install or removal, which may move them.
    for (Instance& instance : Self().instances_) {
      if (instance.handle == handle) found.push_back(&instance.guid);
    }
    *guids = static_cast<Guid**>(AllocPool(std::max<size_t>(found.size(), 1) * sizeof(Guid*)));
    std::copy(found.begin(), found.end(), *guids);
    *count = found.size();
    return EFI_SUCCESS;
  });
  services.OpenProtocolInformation =
      Efi([](Handle handle, const Guid* guid, OpenProtocolInformationEntry** entries, size_t* count) -> Status {
        if (Self().Find(handle, *guid) == nullptr) return EFI_NOT_FOUND;
        // Nobody may have the protocol open. The allocation below then still has room for one
        // entry, so the size asked for is never zero, while the count reports 0.
        std::vector<OpenProtocolInformationEntry> found;
        for (const Opening& o : Self().openings_) {
          if (o.handle == handle && o.guid == *guid)
            found.push_back({o.agent, o.controller, static_cast<uint32_t>(o.how), 1});
        }
        *entries = static_cast<OpenProtocolInformationEntry*>(
            AllocPool(std::max<size_t>(found.size(), 1) * sizeof(OpenProtocolInformationEntry)));
        std::copy(found.begin(), found.end(), *entries);
        *count = found.size();
        return EFI_SUCCESS;
      });
  // The registration is the address of its Watch. That holds until power-off because watches_ is a
  // deque, which doesn't move its elements when it grows at the end, and a watch is blanked rather
  // than erased.
  services.RegisterProtocolNotify = Efi([](const Guid* guid, EventHandle event, void** registration) {
    if (*guid == Self().refusedNotification) return EFI_OUT_OF_RESOURCES;
    // As on the real firmware, the search starts at the first instance installed, so those already there count.
    const std::vector<Handle> present = Self().Search(SearchType::ByProtocol, guid, nullptr);
    *registration = &Self().watches_.emplace_back(Watch{*guid, event, {present.begin(), present.end()}});
    return EFI_SUCCESS;
  });
  services.LocateHandle = Efi([](auto... arguments) { return Self().LocateHandle(arguments...); });
  services.LocateHandleBuffer = Efi([](auto... arguments) { return Self().LocateHandleBuffer(arguments...); });
  services.LocateProtocol = Efi([](auto... arguments) { return Self().LocateProtocol(arguments...); });
  services.LocateDevicePath = Efi([](auto... arguments) { return Self().LocateDevicePath(arguments...); });
  services.InstallConfigurationTable = Efi([](auto... arguments) { return Self().InstallTable(arguments...); });
  services.ConnectController = Efi([](Handle controller, Handle*, const DevicePathProtocol*, bool) {
    // The call is recorded before the handle is checked, so a test also sees calls for handles
    // that don't exist.
    Self().connected.push_back(controller);
    return Self().Exists(controller) ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
  });
  services.DisconnectController = Efi([](Handle controller, Handle, Handle) {
    Self().disconnected.push_back(controller);
    return Self().Exists(controller) ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
  });
}

void Handles::PowerOff() {
  // The reset below drops these pointers, so KeepReachable has to get them first. It also clears
  // refusedNotification and the recorded connections, and handle numbers start again from 1.
  for (const Instance& instance : instances_) KeepReachable(instance.interface);
  for (const ConfigurationTable& entry : tables_) KeepReachable(entry.table);
  *this = {};
}

Handle Handles::AddDevice(const DevicePath& path) {
  Handle handle = nullptr;
  // The instance holds a bare pointer into the copy in paths_. That copy is kept until power-off,
  // even when the handle is removed earlier.
  Install(&handle, &DevicePathProtocol::kGuid, const_cast<DevicePathProtocol*>(paths_.emplace_back(path).get()));
  return handle;
}

void Handles::RemoveAll(const Guid& guid) {
  // A handle with no other protocol stops existing with this, since handles are known only by
  // their instances.
  std::erase_if(instances_, [&guid](const Instance& instance) { return instance.guid == guid; });
}

void Handles::RemoveHandle(Handle handle) {
  std::erase_if(instances_, [handle](const Instance& instance) { return instance.handle == handle; });
  // The handle may also be the controller in openings of other handles, and those go as well.
  // Watches lose it from their queues, so a later search by registration can't return it.
  std::erase_if(openings_, [handle](const Opening& o) { return o.handle == handle || o.controller == handle; });
  for (Watch& watch : watches_) std::erase(watch.arrivals, handle);
}

// Every announcement counts, so a reinstall adds one and an uninstall takes nothing off.
size_t Handles::InstallCount(const Guid& guid) const { return std::count(installs_.begin(), installs_.end(), guid); }

size_t Handles::HandleCount() const {
  // A handle with three protocols has three instances; the set counts it once.
  std::set<Handle> handles;
  for (const Instance& instance : instances_) handles.insert(instance.handle);
  return handles.size();
}

size_t Handles::WatchCount() const {
  return std::count_if(watches_.begin(), watches_.end(), [](const Watch& watch) { return watch.event != nullptr; });
}

void Handles::ForgetWatches(EventHandle event) {
  // The registration stays a valid key; it only finds nothing more.
  for (Watch& watch : watches_) {
    if (watch.event != event) continue;
    watch.event = nullptr;
    watch.arrivals.clear();
  }
}

// The result points into a vector, so don't keep it across an install or a removal.
Handles::Instance* Handles::Find(Handle handle, const Guid& guid) {
  for (Instance& instance : instances_) {
    if (instance.handle == handle && instance.guid == guid) return &instance;
  }
  return nullptr;
}

bool Handles::Exists(Handle handle) const {
  return std::any_of(instances_.begin(), instances_.end(),
                     [handle](const Instance& instance) { return instance.handle == handle; });
}

Status Handles::Install(Handle* handle, const Guid* guid, void* interface) {
  // A null handle asks for a new one. Any other must already carry some protocol, but not this
  // one: a GUID is on a handle once at most, which lets Find stop at the first match.
  if (*handle != nullptr && (!Exists(*handle) || Find(*handle, *guid) != nullptr)) return EFI_INVALID_PARAMETER;
  // The counter is raised before use, so the first handle is 1 and none is null. It doesn't go
  // back when handles are removed, so an old value isn't given to a new handle before the next
  // power-on.
  if (*handle == nullptr) *handle = reinterpret_cast<Handle>(++created_);
  instances_.push_back({*handle, *guid, interface});
  Announce(*handle, *guid);
  return EFI_SUCCESS;
}

Status Handles::Uninstall(Handle handle, const Guid* guid, void* interface) {
  if (!Exists(handle)) return EFI_INVALID_PARAMETER;
  const Instance* instance = Find(handle, *guid);
  if (instance == nullptr || instance->interface != interface) return EFI_NOT_FOUND;
  // The distance from the start of the vector turns the pointer into an index, and `instance` is
  // no longer usable afterwards.
  instances_.erase(instances_.begin() + (instance - instances_.data()));
  std::erase_if(openings_, [&](const Opening& o) { return o.handle == handle && o.guid == *guid; });
  // An arrival nobody has fetched yet is withdrawn, or a watcher would be handed a handle without
  // the protocol.
  for (Watch& watch : watches_) {
    if (watch.guid == *guid) std::erase(watch.arrivals, handle);
  }
  return EFI_SUCCESS;
}

Status Handles::Get(Handle handle, const Guid* guid, void** interface) {
  const Instance* instance = Find(handle, *guid);
  // Callers can tell a live handle that lacks the protocol (unsupported) from one that isn't in
  // the database (invalid parameter).
  if (instance == nullptr) return Exists(handle) ? EFI_UNSUPPORTED : EFI_INVALID_PARAMETER;
  *interface = instance->interface;
  return EFI_SUCCESS;
}

void Handles::Announce(Handle handle, const Guid& guid) {
  installs_.push_back(guid);
  // Notification functions at TPL_NOTIFY or below wait until this scope ends. Otherwise one could
  // run in mid-loop and register a watch, which would invalidate the iteration over watches_.
  const RaisedTpl untilAllAreTold(TPL_NOTIFY);
  for (Watch& watch : watches_) {
    if (watch.guid != guid || watch.event == nullptr) continue;
    watch.arrivals.push_back(handle);
    Firmware::Current().events.Signal(watch.event);
  }
}

std::vector<Handle> Handles::Search(SearchType type, const Guid* guid, void* key) {
  std::vector<Handle> found;
  // Each search by registration takes one handle off the queue. After arrivals 3 and 5, two
  // searches give 3 and then 5, and a third finds nothing. The GUID isn't read here.
  if (type == SearchType::ByRegisterNotify) {
    std::deque<Handle>& arrivals = static_cast<Watch*>(key)->arrivals;
    if (arrivals.empty()) return found;
    found.push_back(arrivals.front());
    arrivals.pop_front();
    return found;
  }
  for (const Instance& instance : instances_) {
    const bool wanted = type == SearchType::AllHandles || instance.guid == *guid;
    // A handle turns up once per protocol when all are wanted, so repeats are left out. The order
    // is that of the oldest remaining instance.
    if (wanted && std::count(found.begin(), found.end(), instance.handle) == 0) found.push_back(instance.handle);
  }
  return found;
}

Status Handles::LocateHandle(SearchType type, const Guid* guid, void* key, size_t* size, Handle* buffer) {
  const std::vector<Handle> found = Search(type, guid, key);
  return found.empty() ? EFI_NOT_FOUND : AnswerSized(ElementBytes(found), size, buffer);
}

Status Handles::LocateHandleBuffer(SearchType type, const Guid* guid, void* key, size_t* count, Handle** buffer) {
  const std::vector<Handle> found = Search(type, guid, key);
  if (found.empty()) return EFI_NOT_FOUND;
  *buffer = reinterpret_cast<Handle*>(TRY(Bytes::Copy(ElementBytes(found))).Release());
  *count = found.size();
  return EFI_SUCCESS;
}

Status Handles::LocateProtocol(const Guid* guid, void* registration, void** interface) {
  // With a registration this uses up the next arrival, and the GUID then only selects which
  // interface of that handle to return.
  const auto found =
      Search(registration != nullptr ? SearchType::ByRegisterNotify : SearchType::ByProtocol, guid, registration);
  *interface = nullptr;
  return found.empty() ? EFI_NOT_FOUND : Get(found.front(), guid, interface);
}

Status Handles::LocateDevicePath(const Guid* guid, const DevicePathProtocol** path, Handle* device) {
  const DevicePath wanted = CloneDevicePath(*path);
  size_t longest = 0;
  for (const Handle handle : Search(SearchType::ByProtocol, guid, nullptr)) {
    const DevicePath own = DevicePathOf(handle);
    // The longest path that begins the wanted one wins; of two equally long, the first found
    // stays.
    if (own.empty() || !wanted.StartsWith(own) || own.View().size() <= longest) continue;
    longest = own.View().size();
    *device = handle;
  }
  // The size includes the end node, which the wanted path doesn't have at that point, so its
  // header size is taken off. A match of 30 bytes with a 4-byte end node moves the caller's path
  // on by 26, to the first node not matched.
  if (longest == 0) return EFI_NOT_FOUND;
  *path =
      reinterpret_cast<const DevicePathProtocol*>(reinterpret_cast<const uint8_t*>(*path) + longest - sizeof(**path));
  return EFI_SUCCESS;
}

Status Handles::InstallTable(const Guid* guid, void* table) {
  // Erasing first makes an install with a known GUID a replacement, and a null table a plain
  // removal, which fails if there was nothing to remove.
  const size_t removed =
      std::erase_if(tables_, [guid](const ConfigurationTable& entry) { return entry.guid == *guid; });
  if (table != nullptr) tables_.push_back({*guid, table});
  // Published after each change, since adding an entry may move the array and the count may
  // differ.
  System().tables = tables_.data();
  System().tableCount = tables_.size();
  return table != nullptr || removed != 0 ? EFI_SUCCESS : EFI_NOT_FOUND;
}

}  // namespace foyer::test
