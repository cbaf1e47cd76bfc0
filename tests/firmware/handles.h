#pragma once

#include <deque>
#include <vector>

#include "platform/services/device_path.h"
#include "platform/uefi/system_table.h"

namespace foyer::test {

// The handle database and the configuration table.
class Handles {
 public:
  void PowerOn(SystemTable& table);
  void PowerOff();

  // A new handle with a copy of the path.
  Handle AddDevice(const DevicePath& path);

  // Takes every instance of a protocol away, for a machine that lacks it.
  void RemoveAll(const Guid& guid);

  // Takes the handle away with everything on it, as a driver does when its device goes.
  void RemoveHandle(Handle handle);

  // How often the GUID was installed since power-on, which counts named events.
  size_t InstallCount(const Guid& guid) const;

  // Handles that carry a protocol, and protocol notifications whose event is still open: what a driver that
  // forgets to take its own away leaves behind.
  size_t HandleCount() const;
  size_t WatchCount() const;

  // As on the real firmware, closing an event ends the protocol notifications it was registered for.
  void ForgetWatches(EventHandle event);

  // RegisterProtocolNotify fails for this GUID.
  Guid refusedNotification{};

  // The controllers that ConnectController and DisconnectController were called for.
  std::vector<Handle> connected, disconnected;

 private:
  struct Instance {
    Handle handle;
    Guid guid;
    void* interface;
  };
  // What OpenProtocolInformation reports: every opening but a test.
  struct Opening {
    Handle handle;
    Guid guid;
    Handle agent, controller;
    OpenAttribute how;
  };
  struct Watch {
    Guid guid;
    EventHandle event;
    std::deque<Handle> arrivals;
  };

  Instance* Find(Handle handle, const Guid& guid);
  bool Exists(Handle handle) const;
  Status Install(Handle* handle, const Guid* guid, void* interface);
  Status Uninstall(Handle handle, const Guid* guid, void* interface);
  Status Get(Handle handle, const Guid* guid, void** interface);
  void Announce(Handle handle, const Guid& guid);
  std::vector<Handle> Search(SearchType type, const Guid* guid, void* key);
  Status LocateHandle(SearchType type, const Guid* guid, void* key, size_t* size, Handle* buffer);
  Status LocateHandleBuffer(SearchType type, const Guid* guid, void* key, size_t* count, Handle** buffer);
  Status LocateProtocol(const Guid* guid, void* registration, void** interface);
  Status LocateDevicePath(const Guid* guid, const DevicePathProtocol** path, Handle* device);
  Status InstallTable(const Guid* guid, void* table);

  std::vector<Instance> instances_;
  std::vector<Opening> openings_;
  std::deque<Watch> watches_;
  std::deque<DevicePath> paths_;
  std::vector<Guid> installs_;
  std::vector<ConfigurationTable> tables_;
  uintptr_t created_ = 0;
};

}  // namespace foyer::test
