#pragma once

#include "platform/uefi/types.h"

namespace foyer {

struct DevicePathProtocol;
struct SimpleTextInputProtocol;
struct SimpleTextOutputProtocol;

struct TableHeader {
  uint64_t signature;
  uint32_t revision, headerSize, crc32, reserved;
};

enum class MemoryType : uint32_t {
  Reserved,
  LoaderCode,
  LoaderData,
  BootServicesCode,
  BootServicesData,
  RuntimeServicesCode,
  RuntimeServicesData,
  Conventional,
  Unusable,
  AcpiReclaim,
  AcpiNvs,
  MappedIo,
  MappedIoPortSpace,
  PalCode,
  Persistent
};
enum class AllocateType : uint32_t { AnyPages, MaxAddress, Address };
inline constexpr size_t kPageSize = 4096;

struct MemoryDescriptor {
  MemoryType type;
  PhysicalAddress physicalStart;
  uint64_t virtualStart, pageCount, attributes;
};

inline constexpr uint32_t EVT_TIMER = 0x80000000;
inline constexpr uint32_t EVT_NOTIFY_WAIT = 0x100;
inline constexpr uint32_t EVT_NOTIFY_SIGNAL = 0x200;
enum class TimerType : uint32_t { Cancel, Periodic, Relative };
using EventNotify = void(EFIAPI*)(EventHandle event, void* context);

inline constexpr Guid kExitBootServicesEventGroup = "27ABF055-B1B8-4C26-8048-748F37BAA2DF"_guid;
inline constexpr Guid kReadyToBootEventGroup = "7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B"_guid;

enum class InterfaceType : uint32_t { Native };
enum class SearchType : uint32_t { AllHandles, ByRegisterNotify, ByProtocol };
enum class OpenAttribute : uint32_t {
  ByHandleProtocol = 1,
  GetProtocol = 2,
  TestProtocol = 4,
  ByChildController = 8,
  ByDriver = 0x10,
  Exclusive = 0x20
};

struct OpenProtocolInformationEntry {
  Handle agent, controller;
  uint32_t attributes, openCount;
};

struct BootServices {
  TableHeader header;
  Tpl(EFIAPI* RaiseTPL)(Tpl level);
  void(EFIAPI* RestoreTPL)(Tpl level);
  Status(EFIAPI* AllocatePages)(AllocateType, MemoryType, size_t pages, PhysicalAddress* memory);
  Status(EFIAPI* FreePages)(PhysicalAddress memory, size_t pages);
  Status(EFIAPI* GetMemoryMap)(size_t* size, MemoryDescriptor* map, size_t* key, size_t* descriptorSize,
                               uint32_t* version);
  Status(EFIAPI* AllocatePool)(MemoryType, size_t size, void** buffer);
  Status(EFIAPI* FreePool)(void* buffer);
  Status(EFIAPI* CreateEvent)(uint32_t type, Tpl, EventNotify, void* context, EventHandle* event);
  Status(EFIAPI* SetTimer)(EventHandle, TimerType, uint64_t hundredNanoseconds);
  Status(EFIAPI* WaitForEvent)(size_t count, EventHandle* events, size_t* index);
  Status(EFIAPI* SignalEvent)(EventHandle);
  Status(EFIAPI* CloseEvent)(EventHandle);
  Status(EFIAPI* CheckEvent)(EventHandle);
  Status(EFIAPI* InstallProtocolInterface)(Handle* handle, const Guid*, InterfaceType, void* interface);
  Status(EFIAPI* ReinstallProtocolInterface)(Handle, const Guid*, void* oldInterface, void* newInterface);
  Status(EFIAPI* UninstallProtocolInterface)(Handle, const Guid*, void* interface);
  Status(EFIAPI* HandleProtocol)(Handle, const Guid*, void** interface);
  UnusedSlot reserved;
  Status(EFIAPI* RegisterProtocolNotify)(const Guid*, EventHandle, void** registration);
  Status(EFIAPI* LocateHandle)(SearchType, const Guid*, void* key, size_t* size, Handle* buffer);
  Status(EFIAPI* LocateDevicePath)(const Guid*, const DevicePathProtocol** path, Handle* device);
  Status(EFIAPI* InstallConfigurationTable)(const Guid*, void* table);
  Status(EFIAPI* LoadImage)(bool bootPolicy, Handle parent, const DevicePathProtocol*, const void* source, size_t size,
                            Handle* image);
  Status(EFIAPI* StartImage)(Handle image, size_t* exitDataSize, char16_t** exitData);
  Status(EFIAPI* Exit)(Handle image, Status, size_t exitDataSize, char16_t* exitData);
  Status(EFIAPI* UnloadImage)(Handle image);
  Status(EFIAPI* ExitBootServices)(Handle image, size_t mapKey);
  Status(EFIAPI* GetNextMonotonicCount)(uint64_t* count);
  Status(EFIAPI* Stall)(size_t microseconds);
  Status(EFIAPI* SetWatchdogTimer)(size_t seconds, uint64_t code, size_t dataSize, const char16_t* data);
  Status(EFIAPI* ConnectController)(Handle controller, Handle* drivers, const DevicePathProtocol* remaining,
                                    bool recursive);
  Status(EFIAPI* DisconnectController)(Handle controller, Handle driver, Handle child);
  Status(EFIAPI* OpenProtocol)(Handle, const Guid*, void** interface, Handle agent, Handle controller, OpenAttribute);
  Status(EFIAPI* CloseProtocol)(Handle, const Guid*, Handle agent, Handle controller);
  Status(EFIAPI* OpenProtocolInformation)(Handle, const Guid*, OpenProtocolInformationEntry** entries, size_t* count);
  Status(EFIAPI* ProtocolsPerHandle)(Handle, Guid*** guids, size_t* count);
  Status(EFIAPI* LocateHandleBuffer)(SearchType, const Guid*, void* key, size_t* count, Handle** buffer);
  Status(EFIAPI* LocateProtocol)(const Guid*, void* registration, void** interface);
  Status(EFIAPI* InstallMultipleProtocolInterfaces)(Handle* handle, ...);
  Status(EFIAPI* UninstallMultipleProtocolInterfaces)(Handle, ...);
  Status(EFIAPI* CalculateCrc32)(const void* data, size_t size, uint32_t* crc);
  void(EFIAPI* CopyMem)(void* to, const void* from, size_t size);
  void(EFIAPI* SetMem)(void* buffer, size_t size, uint8_t value);
  Status(EFIAPI* CreateEventEx)(uint32_t type, Tpl, EventNotify, void* context, const Guid* group, EventHandle* event);
};
static_assert(sizeof(BootServices) == 376);

enum class ResetType : uint32_t { Cold, Warm, Shutdown, PlatformSpecific };

struct RuntimeServices {
  TableHeader header;
  Status(EFIAPI* GetTime)(Time* time, void* capabilities);
  Status(EFIAPI* SetTime)(const Time* time);
  Status(EFIAPI* GetWakeupTime)(Boolean* enabled, Boolean* pending, Time* time);
  Status(EFIAPI* SetWakeupTime)(bool enable, const Time* time);
  UnusedSlot SetVirtualAddressMap, ConvertPointer;
  Status(EFIAPI* GetVariable)(const char16_t* name, const Guid*, uint32_t* attributes, size_t* size, void* data);
  Status(EFIAPI* GetNextVariableName)(size_t* nameSize, char16_t* name, Guid* guid);
  Status(EFIAPI* SetVariable)(const char16_t* name, const Guid*, uint32_t attributes, size_t size, const void* data);
  UnusedSlot GetNextHighMonotonicCount;
  void(EFIAPI* ResetSystem)(ResetType, Status, size_t dataSize, const void* data);
  UnusedSlot UpdateCapsule, QueryCapsuleCapabilities;
  Status(EFIAPI* QueryVariableInfo)(uint32_t attributes, uint64_t* storageSize, uint64_t* remaining,
                                    uint64_t* largestVariable);
};
static_assert(sizeof(RuntimeServices) == 136);

struct ConfigurationTable {
  Guid guid;
  void* table;
};

struct SystemTable {
  TableHeader header;
  const char16_t* firmwareVendor;
  uint32_t firmwareRevision;
  Handle consoleInHandle;
  SimpleTextInputProtocol* conIn;
  Handle consoleOutHandle;
  SimpleTextOutputProtocol* conOut;
  Handle standardErrorHandle;
  SimpleTextOutputProtocol* stdErr;
  RuntimeServices* runtimeServices;
  BootServices* bootServices;
  size_t tableCount;
  ConfigurationTable* tables;
};
static_assert(sizeof(SystemTable) == 120);

}  // namespace foyer
