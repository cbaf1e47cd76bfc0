#include "postboot/security/tcg_drives.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "engine/values/callbacks.h"
#include "platform/base/format.h"
#include "platform/protocols/post_messages.h"
#include "platform/services/device_path.h"
#include "platform/services/event.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "platform/uefi/console.h"
#include "platform/uefi/device_path.h"
#include "platform/uefi/storage.h"
#include "platform/uefi/usb.h"
#include "postboot/post/post_protocol.h"
#include "postboot/security/drive_security.h"
#include "strings/foyer/security.h"
#include "strings/foyer/textconsole.h"

namespace foyer {
namespace {

constexpr size_t kAdminAttempts = 3;
constexpr size_t kAllAttempts = 6;
constexpr size_t kTextBufferCharacters = 33;
constexpr size_t kDisplayNameCharacters = 60;
constexpr uint32_t kDriveLockedCode = 0x03051004;
constexpr uint32_t kRaidSignature = 0x54535224;  // "$RST"
constexpr size_t kRaidControllerOffset = 80;
constexpr size_t kPortOffset = 8;
constexpr size_t kRecordBlockIoOffset = 0x360;
constexpr Guid kDrivesReady = "81231C9D-A817-4E2D-A45F-EA8C7CB13E63"_guid;
constexpr Guid kFrozenAtReadyToBoot = "38DC1092-FF7A-4336-A273-BFB519368A5F"_guid;
constexpr Guid kRaidVolume = "8F91B30F-622F-4B96-82E6-BBC0CED368A0"_guid;
constexpr Guid kTcg2 = "607F766C-7455-42BE-930B-E4D76DB2720F"_guid;
constexpr Guid kSmmControl2 = "843DC720-AB1E-42CB-9357-8A0078F3561B"_guid;
constexpr VariableName kTpmServFlags{u"TpmServFlags", "7D3DCEEE-CBCE-4EA7-8709-6E552F1EDBDE"_guid};
constexpr uint32_t kFreezeRequest = 0x60;
constexpr uint8_t kFreezeCommand = 0x35;

struct SmmControl2Protocol {
  Status(EFIAPI* Trigger)(SmmControl2Protocol* self, uint8_t* command, uint8_t* data, bool periodic, size_t interval);
};

struct {
  std::vector<HddSecurityDevice> table;  // the records keep the layout the storage driver expects
  uint16_t count = 0;
  bool readyToBoot = false;
  Event arrival;
  Event ready;
  Event reloaded;
  Handle readyHandle = nullptr;
} State;

constexpr Guid kSetupValuesReloaded = "7FFBE5B9-0311-422E-AA3C-A7A70E614CA5"_guid;

template <typename T>
T At(const void* record, size_t offset) {
  T value{};
  std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, sizeof(T));
  return value;
}

bool IsRaidRecord(const TcgSecurityProtocol& security) {
  return security.deviceRecord != nullptr && At<uint32_t>(security.deviceRecord, 0) == kRaidSignature;
}

// A drive on a PCI device, or a RAID volume that says so.
bool Handled(Handle handle) {
  const DevicePathProtocol* path = GetHandleDevicePath(handle);
  Handle device = nullptr;
  if (path != nullptr && Succeeded(Boot().LocateDevicePath(&PciIoProtocol::kGuid, &path, &device))) return true;
  auto* security = HandleProtocol<TcgSecurityProtocol>(handle);
  return security != nullptr && security->busType == TcgSecurityProtocol::kRaid && IsRaidRecord(*security) &&
         HandleInterface(handle, kRaidVolume);
}

void WipeTable() {
  for (HddSecurityDevice& record : State.table) Wipe(MutableByteSpan(record.password, sizeof(record.password)));
}

}  // namespace

bool ReadTcgLockState(Handle handle, TcgSecurityProtocol& security, uint8_t& locked) {
  locked = 0;
  uint16_t status = 0;
  if (Failed(security.ReadStatus(&security, &status))) return false;
  locked = (status & TcgSecurityProtocol::kLocked) != 0 ? 1 : 0;
  if (locked == 0) return true;
  auto* block = HandleProtocol<BlockIoProtocol>(handle);
  if (block == nullptr && security.busType == TcgSecurityProtocol::kAhci && security.deviceRecord != nullptr) {
    block = At<BlockIoProtocol*>(security.deviceRecord, kRecordBlockIoOffset);
  }
  if (block != nullptr && block->media != nullptr && block->media->blockSize != 0) {
    Result<Bytes> sector = Bytes::Allocate(block->media->blockSize);
    // A drive whose first block reads is open, whatever its status says.
    if (sector && Succeeded(block->ReadBlocks(block, block->media->mediaId, 0, sector->size(), sector->data()))) {
      locked = 0;
    }
  }
  return true;
}

bool GetTcgModelName(Handle handle, String& model) {
  auto* security = HandleProtocol<TcgSecurityProtocol>(handle);
  if (security == nullptr || security->deviceRecord == nullptr) return false;
  size_t blockAt = kModelBlockOffset;
  if (security->busType == TcgSecurityProtocol::kRaid) {
    blockAt = IsRaidRecord(*security) ? 0x40 : 0x170;
  } else if (security->busType != TcgSecurityProtocol::kAhci) {
    return false;
  }
  const auto* block = At<const uint8_t*>(security->deviceRecord, blockAt);
  if (block == nullptr) return false;
  const auto* text = At<const char16_t*>(block, kModelTextOffset);
  if (text == nullptr) return false;
  model.assign(text, std::find(text, text + kModelCharacters, u'\0'));
  return true;
}

uint16_t EnumerateSecuredDrives() {
  std::vector<Handle> handles = LocateHandles<TcgSecurityProtocol>();
  std::erase_if(handles, [](Handle handle) { return !Handled(handle); });
  // The records carry passwords: sized once, the new table never leaves a copy behind in a buffer it outgrew.
  std::vector<HddSecurityDevice> table;
  table.reserve(handles.size());
  for (const Handle handle : handles) {
    const auto old = std::find_if(State.table.begin(), State.table.end(),
                                  [handle](const HddSecurityDevice& record) { return record.drive == handle; });
    auto* security = HandleProtocol<TcgSecurityProtocol>(handle);
    if (security == nullptr) continue;
    if (old != State.table.end()) {
      table.push_back(*old);
      continue;
    }
    if (security->busType == TcgSecurityProtocol::kIde) continue;
    if (security->busType != TcgSecurityProtocol::kRaid && !DevicePathOf(handle).Find<PciNode>()) continue;
    HddSecurityDevice record{};
    if (!ReadTcgLockState(handle, *security, record.locked)) continue;
    record.security = reinterpret_cast<HddSecurityProtocol*>(security);
    String model;
    if (GetTcgModelName(handle, model)) {
      record.modelName = NewStringAllLanguages(EngineHiiHandle, model);
      String display;
      if (security->busType == TcgSecurityProtocol::kRaid) display = model;
      if (security->busType == TcgSecurityProtocol::kAhci) {
        display = Format(u"P%d:%s", At<uint8_t>(security->deviceRecord, kPortOffset), model);
      }
      if (display.size() > kDisplayNameCharacters) display.resize(kDisplayNameCharacters);
      if (!display.empty()) record.displayName = NewStringAllLanguages(EngineHiiHandle, display);
    }
    record.hii = EngineHiiHandle;
    record.drive = handle;
    table.push_back(record);
  }
  WipeTable();
  State.table = std::move(table);
  State.count = static_cast<uint16_t>(State.table.size());
  for (HddSecurityDevice& record : State.table) {
    auto* security = reinterpret_cast<TcgSecurityProtocol*>(record.security);
    security->driveCount = &State.count;
    security->driveTable = State.table.data();
  }
  return State.count;
}

HddSecurityDevice* GetSecuredDrive(size_t index) {
  if (State.table.empty()) EnumerateSecuredDrives();
  return index < State.table.size() ? &State.table[index] : nullptr;
}

Status SendTcgPassword(StringView text, HddSecurityDevice& record, bool user) {
  std::array<uint8_t, kDrivePasswordBytes> bytes{};
  for (size_t i = 0; i < text.size() && i + 1 < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(text[i]);
  auto* security = reinterpret_cast<TcgSecurityProtocol*>(record.security);
  const Status status = security->Unlock(security, user ? 0 : 1, bytes.data());
  if (Succeeded(status)) {
    std::memcpy(record.password, bytes.data(), bytes.size());
    record.locked = 0;
    if (!user) record.unlockedWithMaster = 1;
  }
  Wipe(MutableByteSpan(bytes.data(), bytes.size()));
  return Succeeded(status) ? EFI_SUCCESS : EFI_ACCESS_DENIED;
}

void UnlockTcgDrivePrompt(HddSecurityDevice& record) {
  RunHook(HOOK_POLL_POST_KEYS, nullptr, nullptr);
  if (SimpleTextInputProtocol* input = System().conIn) input->Reset(input, false);
  auto* post = LocateProtocol<PostInterface>();
  auto* screen = LocateProtocol<ScreenSaveInterface>();
  if (post == nullptr || screen == nullptr) return;
  std::array<char16_t, kTextBufferCharacters> buffer{};
  const String title = record.displayName != 0 ? OwnText(record.displayName) : String();
  SignalNamedEvent(kDrivePromptStarted);
  screen->SaveScreen();
  auto* security = reinterpret_cast<TcgSecurityProtocol*>(record.security);

  Status result = EFI_ACCESS_DENIED;
  size_t attempts = 0;
  const auto phase = [&](StringId prompt, bool user, size_t until) {
    const String invalid = ConsoleOwnText(str::kInvalidPassword);
    while (attempts < until) {
      screen->ClearScreenWithAttribute(0x07);
      buffer.fill(0);
      TextEntryField field{prompt, kDrivePasswordBytes - 1, EntryCharacterClass::kAny, 1, {}, buffer.data()};
      if (post->DisplayTextBox(EngineHiiHandle, record.displayName, &field, 1, nullptr) != EFI_SUCCESS) return;
      const StringView typed(buffer.data(), std::find(buffer.begin(), buffer.end(), u'\0') - buffer.begin());
      result = typed.empty() ? EFI_INVALID_PARAMETER : SendTcgPassword(typed, record, user);
      buffer.fill(0);
      if (Succeeded(result)) return;
      ++attempts;
      if (!user || attempts < until) {
        uint8_t answer = 0;
        post->MessageBox(title.c_str(), invalid.c_str(), kOkButton, &answer);
      }
    }
  };
  phase(str::kEnterAdminDrivePassword, false, kAdminAttempts);
  uint16_t status = 0;
  if (Failed(result) && Succeeded(security->ReadStatus(security, &status)) &&
      (status & TcgSecurityProtocol::kNoUserPhase) == 0) {
    phase(str::kEnterUserDrivePassword, true, kAllAttempts);
  }
  Wipe(MutableByteSpan(reinterpret_cast<uint8_t*>(buffer.data()), sizeof(buffer)));
  if (Failed(result)) {
    const String locked = ConsoleOwnText(str::kTcgDriveLocked);
    uint8_t answer = 0;
    post->MessageBox(title.c_str(), locked.c_str(), kOkButton, &answer);
    ReportStatusCodeSimple(EFI_ERROR_CODE | EFI_ERROR_MAJOR, kDriveLockedCode);
  }
  screen->RestoreScreen();
  SignalNamedEvent(kDrivePromptEnded);
}

void FreezeTcgDrives() {
  for (const Handle handle : LocateHandles<TcgSecurityProtocol>()) {
    if (auto* security = HandleProtocol<TcgSecurityProtocol>(handle)) security->FreezeLock(security);
  }
}

void EFIAPI OnReadyToBootFreezeTcgDrives(EventHandle, void*) {
  State.readyToBoot = true;
  State.ready = Event();
  Handle marker = nullptr;
  InstallInterface(marker, kFrozenAtReadyToBoot, nullptr);
  // The firmware may veto the freeze through its request record, but only through a variable that the operating
  // system cannot have written, of the right size, holding an address.
  uint32_t attributes = 0;
  const Result<Bytes> flags = ReadVariableAlloc(kTpmServFlags, &attributes);
  const uint64_t record = flags && flags->size() == sizeof(uint64_t) ? ReadAt<uint64_t>(*flags, 0).ValueOr(0) : 0;
  if (LocateInterface(kTcg2) && record != 0 && (attributes & EFI_VARIABLE_RUNTIME_ACCESS) == 0) {
    auto* request = reinterpret_cast<volatile uint32_t*>(static_cast<uintptr_t>(record));
    constexpr size_t kCode = 0, kLength = 3, kResponse = 6;  // u32 offsets 0x00, 0x0C, 0x18
    request[kResponse] = 0;
    request[kLength] = 8;
    request[kCode] = kFreezeRequest;
    if (auto* smm = static_cast<SmmControl2Protocol*>(LocateInterface(kSmmControl2).ValueOr(nullptr))) {
      uint8_t command = kFreezeCommand;
      smm->Trigger(smm, &command, nullptr, false, 0);
    }
    if (request[kResponse] != 0) {
      WipeTable();
      return;
    }
  }
  FreezeTcgDrives();
  WipeTable();
}

void EFIAPI OnTcgSecurityProtocol(EventHandle, void*) {
  const std::vector<Handle> arrived = LocateHandles(kHddSecurityArrival);
  if (arrived.empty()) return;
  if (EnumerateSecuredDrives() == 0) return;
  bool waiting = false;
  for (const HddSecurityDevice& record : State.table) waiting |= record.locked != 0 && record.prompted == 0;
  if (waiting) {
    EnumerateSecuredDrives();
    for (size_t i = 0; i < State.table.size() && !State.readyToBoot; ++i) {
      HddSecurityDevice& record = *GetSecuredDrive(i);
      if (record.locked == 0 || record.prompted != 0) continue;
      record.prompted = 1;
      UnlockTcgDrivePrompt(record);
    }
  }
  for (const HddSecurityDevice& record : State.table) {
    auto* security = reinterpret_cast<TcgSecurityProtocol*>(record.security);
    Handle controller = record.drive;
    if (security->busType == TcgSecurityProtocol::kRaid && IsRaidRecord(*security)) {
      controller = At<Handle>(security->deviceRecord, kRaidControllerOffset);
    }
    if (controller != nullptr) Boot().ConnectController(controller, nullptr, nullptr, true);
  }
  MarkDrivesHandled(arrived, kDrivesReady, State.readyHandle);
}

uint8_t RegisterTcgSecurityNotify() {
  constexpr uint32_t kRevision2 = 2u << 16;
  if (System().header.revision >= kRevision2) {
    if (Result<Event> ready = Event::InGroup(kReadyToBootEventGroup, OnReadyToBootFreezeTcgDrives)) {
      State.ready = std::move(*ready);
    }
  }
  Result<Event> arrival = Event::OnProtocol(kHddSecurityArrival, OnTcgSecurityProtocol);
  if (!arrival) return 0;
  State.arrival = std::move(*arrival);
  OnTcgSecurityProtocol(nullptr, nullptr);
  return 0;
}

Status SignalSetupValuesReloaded() {
  if (State.reloaded.handle() == nullptr) {
    Result<Event> member = Event::InGroup(kSetupValuesReloaded, Efi([](EventHandle, void*) {}));
    if (!member) return member.status();
    State.reloaded = std::move(*member);
  }
  // The group's other members run inside the signal and may call back into the browser.
  CallbackActive = true;
  const Status status = Boot().SignalEvent(State.reloaded.handle());
  CallbackActive = false;
  return status;
}

void ResetTcgDriveState() {
  State.reloaded = Event();
  WipeTable();
  State.table.clear();
  State.count = 0;
  State.readyToBoot = false;
  State.arrival = Event();
  State.ready = Event();
  State.readyHandle = nullptr;
}

}  // namespace foyer
