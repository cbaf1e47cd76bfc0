#pragma once

// What board code and other drivers may do with the engine while setup runs. Installed each time the graphical
// setup prepares its pages; what it hands out is valid until the engine frees its setup data.

#include "platform/uefi/types.h"

namespace foyer {

// The current values (a table of {buffer, u64 size} per variable index) and the variable list, read in place.
struct EngineTables {
  void* values;
  const void* variables;
};

// What a driver hands ServiceLaunchUserProfile: it makes and applies the contents of profile files. Load gets the
// file's size and bytes and answers a UserProfileAnswer; save answers, through both pointers, a pool buffer with a new
// profile (the caller frees it) and its size, or a null buffer when it has none.
enum UserProfileAction : uint64_t { kUserProfileLoad = 0, kUserProfileSave = 1 };
enum UserProfileAnswer : int64_t {
  kUserProfileLoaded = 0,
  kUserProfileDamaged = -1,
  kUserProfileOtherPlatform = -2,
  kUserProfileOtherCpu = -3,
};
using UserProfileCallback = int64_t(EFIAPI*)(uint64_t action, uint64_t* size, void** buffer);

struct EngineServiceProtocol {
  static constexpr Guid kGuid = "451175CF-377B-4BBC-B0C3-F592C4920871"_guid;
  // Signalled right after each installation.
  static constexpr Guid kReadyEvent = "56A12F31-1AE8-47E8-AB28-4AAF6BDAA834"_guid;

  Status(EFIAPI* ServiceGetEngineTables)(EngineTables* tables);
  Status(EFIAPI* WriteVariableByIndex)(uint32_t index, const void* buffer, size_t size);
  void*(EFIAPI* ReadVariableByIndex)(uint32_t index, size_t* size);  // pool memory the caller frees, or null
  uint8_t(EFIAPI* ServiceShowMessageBox)(const void* descriptor, uint8_t boxType);  // 255 on failure
  Status(EFIAPI* ServiceFindVariable)(const char16_t* name, const Guid* guid, void** value, size_t* size);
  uint64_t(EFIAPI* ServiceGetEditState)();
  uint64_t(EFIAPI* Reserved)();
  void*(EFIAPI* ServiceShowEditBox)(HiiHandle handle, StringId title, StringId prompt, char16_t* buffer,
                                    size_t maximum);
  Status(EFIAPI* ServiceLaunchUserProfile)(void* callback);
  uint64_t(EFIAPI* ServiceLoadDefaults)(void*, void*, void*);
};
static_assert(sizeof(EngineServiceProtocol) == 10 * sizeof(void*));

}  // namespace foyer
