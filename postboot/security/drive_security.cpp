#include "postboot/security/drive_security.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "engine/forms/records.h"
#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "engine/strings/text_width.h"
#include "engine/values/variable_cache.h"
#include "platform/base/format.h"
#include "platform/protocols/board_settings.h"
#include "platform/services/device_path.h"
#include "platform/services/event.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "platform/uefi/device_path.h"
#include "platform/uefi/storage.h"
#include "postboot/boot/boot_flow.h"
#include "postboot/boot/boot_menu.h"
#include "postboot/handshake/handshake.h"
#include "postboot/post/post_screen.h"
#include "postboot/post/post_summary.h"
#include "postboot/security/password_box.h"
#include "strings/foyer/security.h"
#include "strings/foyer/textconsole.h"
#include "textui/dialogs/post_dialogs.h"
#include "textui/screen/graphics.h"
#include "textui/screen/screen.h"

namespace foyer {
namespace {

constexpr size_t kBoxCells = 32;
constexpr size_t kUserAttempts = 3;
constexpr size_t kAllAttempts = 5;
constexpr size_t kDisplayNameCharacters = 60;
constexpr size_t kDrivePageStatusBytes = offsetof(HddSecurityPageData, passwords);
constexpr uint32_t kDriveLockedCode = 0x03051004;
constexpr Guid kDriveHandled = "1FD29BE6-70D0-42A4-A6E7-E5D10E6AC376"_guid;
constexpr Guid kDrivesReady = "6DE538E4-E391-4881-806C-C8F966FBEE35"_guid;
constexpr VariableName kIdeSecurityDevices{u"IDESecDev", "3DD0DE67-02D7-4129-914A-9F377CC34B0D"_guid};
// Tells the drive drivers that the boot device came from the boot menu, so they unlock it without asking again.
constexpr VariableName kBootMenuChoiceMarker{u"BbsPopupCalled", "B540A530-6978-4DA7-91CB-7207D764D262"_guid};
constexpr uint32_t kBootMenuChoiceValue = 0x55AA55AA;

struct {
  HddSecurityDevice* table = nullptr;  // pool memory: the storage driver reads it through its slots
  uint16_t count = 0;
  std::vector<Handle> handles;
  size_t current = 0;
  bool ahciPortsKnown = false;
  bool frozen = false;
  bool firstCall = false;
  Event arrival;
  Handle readyHandle = nullptr;
} State;

void WipeRecord(HddSecurityDevice& record) { Wipe(MutableByteSpan(record.password, sizeof(record.password))); }

void FreeTable(HddSecurityDevice* table, size_t count) {
  if (table == nullptr) return;
  for (size_t i = 0; i < count; ++i) WipeRecord(table[i]);
  FreePool(table);
}

// At most 32 characters, each its low byte, always terminated.
std::array<uint8_t, kDrivePasswordBytes> AsciiPassword(StringView text) {
  std::array<uint8_t, kDrivePasswordBytes> bytes{};
  for (size_t i = 0; i < text.size() && i + 1 < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(text[i]);
  return bytes;
}

void WriteDriveCount() {
  std::array<uint8_t, sizeof(HddSecurityPageData)> value{};
  std::memcpy(value.data(), &State.count, sizeof(State.count));
  WriteVariable(kIdeSecurityDevices, kVolatileBoot, ByteSpan(value.data(), value.size()));
}

bool HasPciNode(Handle handle) { return static_cast<bool>(DevicePathOf(handle).Find<PciNode>()); }

// A message in the box that stays until Enter.
void ShowAndWait(StringId text, size_t width) {
  const CellPosition at = OpenPasswordBox(kInvalidStringId, width);
  ShowPasswordBoxMessage(width, text, at, true);
}

}  // namespace

namespace {

constexpr uint32_t kRaidSignature = 0x54535224;  // "$RST"
constexpr size_t kRaidControllerOffset = 80;

// What an unlocked drive's drivers attach to: the drive, or for a RAID volume the controller its record names.
Handle ControllerToConnect(const HddSecurityDevice& record) {
  const HddSecurityProtocol* security = record.security;
  if (security == nullptr || security->busType != HddSecurityProtocol::kRaid || security->deviceRecord == nullptr) {
    return record.drive;
  }
  const auto* bytes = static_cast<const uint8_t*>(security->deviceRecord);
  uint32_t signature = 0;
  std::memcpy(&signature, bytes, sizeof(signature));
  if (signature != kRaidSignature) return record.drive;
  Handle controller = nullptr;
  std::memcpy(&controller, bytes + kRaidControllerOffset, sizeof(controller));
  return controller;
}

}  // namespace

bool GetHddModelName(Handle drive, String& model) {
  auto* security = HandleProtocol<HddSecurityProtocol>(drive);
  if (security == nullptr || security->busType > HddSecurityProtocol::kRaid) return false;
  const auto* record = static_cast<const uint8_t*>(security->deviceRecord);
  if (record == nullptr || security->busType == HddSecurityProtocol::kIde) return false;
  size_t blockAt = kModelBlockOffset;
  if (security->busType == HddSecurityProtocol::kRaid) {
    uint32_t signature = 0;
    std::memcpy(&signature, record, sizeof(signature));
    blockAt = signature == kRaidSignature ? 0x40 : 0x170;
  }
  const uint8_t* block = nullptr;
  std::memcpy(&block, record + blockAt, sizeof(block));
  if (block == nullptr) return false;
  const char16_t* text = nullptr;
  std::memcpy(&text, block + kModelTextOffset, sizeof(text));
  if (text == nullptr) return false;
  String name(text, std::find(text, text + kModelCharacters, u'\0'));
  while (name.size() > 1 && name.back() == u' ') name.pop_back();
  model = name;
  return true;
}

uint16_t EnumerateHddSecurityDevices() {
  const std::vector<Handle> handles = LocateHandles<HddSecurityProtocol>();
  if (State.table != nullptr && handles == State.handles) return State.count;

  auto* table =
      static_cast<HddSecurityDevice*>(AllocZeroPool(std::max<size_t>(handles.size(), 1) * sizeof(HddSecurityDevice)));
  if (table == nullptr) return State.count;
  uint16_t count = 0;
  for (const Handle handle : handles) {
    HddSecurityDevice& record = table[count];
    // A drive seen before keeps its record: prompted, unlocked and its names.
    const HddSecurityDevice* old = nullptr;
    for (size_t i = 0; State.table != nullptr && i < State.count; ++i) {
      if (State.table[i].drive == handle) old = &State.table[i];
    }
    auto* security = HandleProtocol<HddSecurityProtocol>(handle);
    if (security == nullptr) continue;
    if (old != nullptr) {
      record = *old;
      ++count;
      continue;
    }
    uint32_t port = 0;
    if (security->busType < HddSecurityProtocol::kRaid) {
      auto* info = HandleProtocol<DiskInfoProtocol>(handle);
      if (info == nullptr || !HasPciNode(handle)) continue;
      if (security->busType == HddSecurityProtocol::kAhci) {
        uint32_t device = 0;
        info->WhichIde(info, &port, &device);
        State.ahciPortsKnown = true;
      }
    }
    uint16_t status = 0;
    if (Failed(security->ReadStatus(security, &status))) continue;
    record.security = security;
    record.locked = (status & HddSecurityProtocol::kLocked) != 0 ? 1 : 0;
    String model;
    if (GetHddModelName(handle, model) || security->busType == HddSecurityProtocol::kIde) {
      if (!model.empty()) record.modelName = NewStringAllLanguages(EngineHiiHandle, model);
      String display;
      if (security->busType == HddSecurityProtocol::kRaid) {
        display = model;
      } else if (State.ahciPortsKnown) {
        display = Format(u"P%d:%s", port, model);
      } else {
        display = Format(u"%s%d:%s", OwnText(str::kHddName), count, model);
      }
      if (display.size() > kDisplayNameCharacters) display.resize(kDisplayNameCharacters);
      record.displayName = NewStringAllLanguages(EngineHiiHandle, display);
    }
    record.prompted = 0;
    record.hii = EngineHiiHandle;
    record.drive = handle;
    ++count;
  }
  FreeTable(State.table, State.count);
  State.handles = handles;
  State.count = count;
  State.table = count != 0 ? table : nullptr;
  if (count == 0) FreePool(table);
  // Every drive's driver sees the table where it now is.
  for (size_t i = 0; i < count; ++i) {
    table[i].security->deviceCount = &State.count;
    table[i].security->deviceTable = table;
  }
  return count;
}

HddSecurityDevice* GetHddSecurityDevice(size_t index) {
  if (State.table == nullptr) EnumerateHddSecurityDevices();
  return index < State.count ? &State.table[index] : nullptr;
}

Status SendHddPassword(StringView text, HddSecurityDevice& record, bool user) {
  std::array<uint8_t, kDrivePasswordBytes> bytes = AsciiPassword(text);
  const Status status = record.security->Unlock(record.security, user ? 0 : 1, bytes.data());
  if (Succeeded(status)) {
    std::memcpy(record.password, bytes.data(), bytes.size());
    record.locked = 0;
    if (!user) record.unlockedWithMaster = 1;
  }
  Wipe(MutableByteSpan(bytes.data(), bytes.size()));
  return Succeeded(status) ? EFI_SUCCESS : EFI_ACCESS_DENIED;
}

void UnlockHddPrompt(HddSecurityDevice& record) {
  RunHook(HOOK_POLL_POST_KEYS, nullptr, nullptr);
  if (SimpleTextInputProtocol* input = System().conIn) input->Reset(input, false);
  HddSecurityProtocol* security = record.security;
  const StringId title = record.displayName != 0 ? record.displayName : kInvalidStringId;
  const String userPrompt = ConsoleText(str::kEnterUserDrivePassword);
  const String masterPrompt = ConsoleText(str::kEnterMasterDrivePassword);
  const String escHint = ConsoleText(str::kPressEscForMasterPassword);
  const String powerCycle = ConsoleText(str::kPowerCycleToUnlock);
  const auto expired = [security] {
    uint16_t status = 0;
    return Succeeded(security->ReadStatus(security, &status)) && (status & HddSecurityProtocol::kCountExpired) != 0;
  };

  size_t width = std::max(kBoxCells, MeasureCells(userPrompt));
  uint32_t flags = 0;
  const bool masterOffered =
      Succeeded(security->ReadPasswordFlags(security, &flags)) && (flags & HddSecurityProtocol::kMasterUnlocks) != 0;
  if (masterOffered) width = std::max(width, MeasureCells(escHint));
  SignalNamedEvent(kDrivePromptStarted);
  CellPosition at = OpenPasswordBox(title, width);

  String typed;
  Status result = EFI_ACCESS_DENIED;
  size_t attempts = 0;
  bool escaped = false, powerCycleShown = false;
  while (attempts < kUserAttempts) {
    if (expired()) {
      ShowAndWait(str::kPowerCycleToUnlock, MeasureCells(powerCycle));
      powerCycleShown = true;
      break;
    }
    ShowPasswordBoxMessage(width, str::kEnterUserDrivePassword, {at.column, at.row - 1}, false);
    if (masterOffered) ShowPasswordBoxMessage(width, str::kPressEscForMasterPassword, {at.column, at.row + 1}, false);
    const Status read = ReadMaskedPassword(typed, kDrivePasswordBytes - 1, at);
    if (read == EFI_ABORTED) {
      escaped = true;
      break;
    }
    result = Succeeded(read) ? SendHddPassword(typed, record, true) : EFI_ACCESS_DENIED;
    WipeText(typed);
    if (Succeeded(result)) break;
    if (attempts + 1 < kUserAttempts)
      ShowPasswordBoxMessage(width, str::kInvalidPassword, at, System().conIn != nullptr);
    ++attempts;
  }
  if (Failed(result) && !powerCycleShown) {
    if (!escaped) ShowPasswordBoxMessage(width, str::kInvalidPassword, at, System().conIn != nullptr);
    if (masterOffered) {
      const size_t masterWidth = std::max(kBoxCells, MeasureCells(masterPrompt));
      at = OpenPasswordBox(title, masterWidth);
      while (attempts < kAllAttempts) {
        if (expired()) {
          ShowAndWait(str::kPowerCycleToUnlock, MeasureCells(powerCycle));
          powerCycleShown = true;
          break;
        }
        ShowPasswordBoxMessage(masterWidth, str::kEnterMasterDrivePassword, {at.column, at.row - 1}, false);
        const Status read = ReadMaskedPassword(typed, kDrivePasswordBytes - 1, at);
        if (read == EFI_ABORTED) break;
        result = Succeeded(read) ? SendHddPassword(typed, record, false) : EFI_ACCESS_DENIED;
        WipeText(typed);
        if (Succeeded(result)) break;
        if (attempts + 1 < kAllAttempts)
          ShowPasswordBoxMessage(masterWidth, str::kInvalidPassword, at, System().conIn != nullptr);
        ++attempts;
      }
    } else {
      result = EFI_ABORTED;
    }
  }
  WipeText(typed);
  if ((Failed(result) || attempts >= kAllAttempts) && !powerCycleShown) {
    const String locked = ConsoleText(str::kHddLocked);
    ShowAndWait(str::kHddLocked, std::max(kBoxCells, MeasureCells(locked)));
    ReportStatusCodeSimple(EFI_ERROR_CODE | EFI_ERROR_MAJOR, kDriveLockedCode);
  }
  SignalNamedEvent(kDrivePromptEnded);
  if (SimpleTextOutputProtocol* console = System().conOut) {
    console->EnableCursor(console, false);
    console->SetAttribute(console, 0x0F);
    console->ClearScreen(console);
  }
}

void PromptLockedHddDevices() {
  const SavedScreen screen = QuietBoot != 0 ? CaptureGraphicsScreen() : SavedScreen{};
  ScreenBuffer* saved = SaveScreenSnapshot();
  EnumerateHddSecurityDevices();
  for (size_t i = 0; i < State.count && !State.frozen; ++i) {
    HddSecurityDevice& record = State.table[i];
    if (record.locked == 0 || record.prompted != 0) continue;
    record.prompted = 1;
    UnlockHddPrompt(record);
  }
  WriteDriveCount();
  if (saved != nullptr) {
    CopySnapshotToActive(saved);
    FreeScreenSnapshot(saved);
  }
  RestoreGraphicsScreenOrText(screen);
}

void EFIAPI OnHddSecurityProtocol(EventHandle, void*) {
  if (!ReadVariableAlloc(kIdeSecurityDevices)) WriteDriveCount();
  State.firstCall = false;
  const std::vector<Handle> arrived = LocateHandles(kHddSecurityArrival);
  if (arrived.empty()) return;
  EnumerateHddSecurityDevices();
  bool waiting = false;
  for (size_t i = 0; i < State.count; ++i) waiting |= State.table[i].locked != 0 && State.table[i].prompted == 0;
  if (waiting) {
    PromptLockedHddDevices();
  } else {
    WriteDriveCount();
  }
  for (size_t i = 0; i < State.count; ++i) {
    const HddSecurityDevice& record = State.table[i];
    if (record.locked == 0 && record.prompted != 0) {
      if (const Handle controller = ControllerToConnect(record))
        Boot().ConnectController(controller, nullptr, nullptr, true);
    }
  }
  MarkDrivesHandled(arrived, kDrivesReady, State.readyHandle);
}

void MarkDrivesHandled(std::span<const Handle> drives, const Guid& ready, Handle& readyHandle) {
  for (const Handle handle : drives) {
    if (!HandleInterface(handle, kDriveHandled)) {
      Handle target = handle;
      InstallInterface(target, kDriveHandled, nullptr);
    }
  }
  if (readyHandle != nullptr) {
    Boot().ReinstallProtocolInterface(readyHandle, &ready, nullptr, nullptr);
  } else {
    InstallInterface(readyHandle, ready, nullptr);
  }
}

uint8_t RegisterHddSecurityNotify() {
  Result<Event> arrival = Event::OnProtocol(kHddSecurityArrival, OnHddSecurityProtocol);
  if (!arrival) return 0;
  State.arrival = std::move(*arrival);
  State.firstCall = true;
  OnHddSecurityProtocol(nullptr, nullptr);
  return 0;
}

void FreezeHddSecurityDevices() {
  if (State.frozen) return;
  for (const Handle handle : LocateHandles<HddSecurityProtocol>()) {
    auto* security = HandleProtocol<HddSecurityProtocol>(handle);
    if (security != nullptr && Succeeded(security->FreezeLock(security))) State.frozen = true;
  }
  // Nothing that unlocked a drive stays in memory once the drives are frozen for the boot.
  for (size_t i = 0; i < State.count; ++i) WipeRecord(State.table[i]);
}

bool SetHddPassword(size_t index, StringView text, bool user) {
  HddSecurityDevice* record = GetHddSecurityDevice(index);
  if (record == nullptr) {
    uint8_t answer = 0;
    const String title = ConsoleOwnText(str::kWarningTitle);
    const String text = ConsoleOwnText(str::kDrivePasswordUnsupported);
    TextMessageBox(title.c_str(), text.c_str(), 1, &answer);
    return false;
  }
  uint16_t status = 0;
  if (Failed(record->security->ReadStatus(record->security, &status)) || (status & HddSecurityProtocol::kLocked) != 0) {
    return false;
  }
  Status result;
  if (text.empty()) {
    result = record->security->DisablePassword(record->security, user ? 0 : 1, record->password);
  } else {
    std::array<uint8_t, kDrivePasswordBytes> bytes = AsciiPassword(text);
    result = record->security->SetPassword(record->security, user ? 0 : 1, bytes.data(), 0);
    Wipe(MutableByteSpan(bytes.data(), bytes.size()));
  }
  return Succeeded(result);
}

void ReadHddSecurityStatus(MutableByteSpan page, size_t index) {
  State.current = index;
  HddSecurityDevice* record = GetHddSecurityDevice(index);
  // A page too short for the status fields is left alone.
  if (record == nullptr || page.size() < kDrivePageStatusBytes) return;
  const auto put = [&page](size_t offset, bool value) {
    const uint16_t word = value ? 1 : 0;
    std::memcpy(page.data() + offset, &word, sizeof(word));
  };
  const auto bit = [record](uint16_t mask) {
    uint16_t status = 0;
    return Succeeded(record->security->ReadStatus(record->security, &status)) && (status & mask) != 0;
  };
  put(offsetof(HddSecurityPageData, supported), bit(HddSecurityProtocol::kSupported));
  put(offsetof(HddSecurityPageData, enabled), bit(HddSecurityProtocol::kEnabled));
  put(offsetof(HddSecurityPageData, locked), bit(HddSecurityProtocol::kLocked));
  put(offsetof(HddSecurityPageData, frozen), bit(HddSecurityProtocol::kFrozen));
  uint32_t flags = 0;
  if (Failed(record->security->ReadPasswordFlags(record->security, &flags))) return;
  const bool shown = (flags & HddSecurityProtocol::kShownOnPage) != 0;
  const bool masterUnlocks = (flags & HddSecurityProtocol::kMasterUnlocks) != 0;
  put(offsetof(HddSecurityPageData, passwordShown), shown);
  put(offsetof(HddSecurityPageData, masterUnlocks), masterUnlocks);
  put(offsetof(HddSecurityPageData, masterPasswordOffered),
      (bit(HddSecurityProtocol::kLocked) && masterUnlocks) || record->unlockedWithMaster != 0 || !shown);
  if (const Result<Bytes> items = ReadVariableAlloc(kBoardItemControl);
      items && items->size() >= kBoardItemControlSize && (*items)[kBoardItemMasterOnPage] == 1) {
    put(offsetof(HddSecurityPageData, masterOnPage), masterUnlocks);
  }
}

StringId SaveHddSecurityDevice(size_t index) {
  uint32_t attributes = 0;
  Result<Bytes> page = ReadVariableAlloc(kIdeSecurityDevices, &attributes);
  if (!page) return 0;
  ReadHddSecurityStatus(MutableByteSpan(page->data(), page->size()), index);
  WriteVariable(kIdeSecurityDevices, kVolatileBoot, ByteSpan(page->data(), page->size()));
  const HddSecurityDevice* record = GetHddSecurityDevice(index);
  return record != nullptr ? record->displayName : 0;
}

namespace {

constexpr uint16_t kUserPasswordOffset = 18;
constexpr size_t kEnabledField = 4, kMasterUnlocksField = 12;

// The drive page as setup holds it now; empty outside setup.
ByteSpan CachedDrivePage() {
  const VariableCache* current = CurrentValues();
  if (current == nullptr || Forms().variables.Count() <= kDriveSecurityVariable) return {};
  return current->Value(kDriveSecurityVariable);
}

bool PageField(ByteSpan page, size_t offset) { return ReadAt<uint16_t>(page, offset).ValueOr(0) != 0; }

}  // namespace

void RefreshHddSecurityPage(size_t drive) {
  const ByteSpan cached = CachedDrivePage();
  if (cached.empty()) return;
  ByteVector page(cached.begin(), cached.end());
  ReadHddSecurityStatus(page, drive);
  SetVariableValue(kDriveSecurityVariable, 0, static_cast<uint32_t>(page.size()), page.data());
}

void RefreshHddSecurityPage() { RefreshHddSecurityPage(State.current); }

Status HddPasswordControlCallback(uint16_t offset, StringView text, bool send) {
  const ByteSpan page = CachedDrivePage();
  if (page.empty()) return EFI_NOT_FOUND;
  HddSecurityDevice* record = GetHddSecurityDevice(State.current);
  if (record == nullptr || !PageField(page, kEnabledField)) return EFI_UNSUPPORTED;
  const bool user = offset == kUserPasswordOffset;
  if (!user && !PageField(page, kMasterUnlocksField)) return EFI_UNSUPPORTED;
  if (!send) return EFI_SUCCESS;
  return Succeeded(SendHddPassword(text, *record, user)) ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

Status HddPasswordValueCallback(uint16_t variable, uint16_t offset, StringView text) {
  if (variable != kDriveSecurityVariable) return EFI_UNSUPPORTED;
  // Only a drive that took the password may have the text kept as its page value.
  return SetHddPassword(State.current, text, offset == kUserPasswordOffset) ? EFI_SUCCESS : EFI_ACCESS_DENIED;
}

void ResetDriveSecurityState() {
  State.table = nullptr;
  State.count = 0;
  State.handles.clear();
  State.current = 0;
  State.ahciPortsKnown = State.frozen = State.firstCall = false;
  State.arrival = Event();
  State.readyHandle = nullptr;
}

}  // namespace foyer

namespace foyer {
namespace {

struct PostControlProtocol {
  static constexpr Guid kGuid = "42544F90-B0C2-42F2-884D-2769AE6599C5"_guid;
  Status(EFIAPI* PollSetupRequest)(uint8_t* setupRequested, uint32_t* bootFlow);
  void(EFIAPI* StopPostKeyTimer)();
  void(EFIAPI* FreezeHddSecurityDevices)();
};

PostControlProtocol PostControl{
    Efi([](uint8_t* setupRequested, uint32_t* bootFlow) -> Status {
      if (setupRequested == nullptr || bootFlow == nullptr) return EFI_INVALID_PARAMETER;
      RunHook(HOOK_POLL_POST_KEYS, nullptr, nullptr);
      *setupRequested = SetupRequested ? 1 : 0;
      *bootFlow = BootFlowValue;
      return *setupRequested == 0 && *bootFlow == 0 ? EFI_NOT_READY : EFI_SUCCESS;
    }),
    Efi([]() { StopKeyPollTimer(); }),
    Efi([]() { FreezeHddSecurityDevices(); }),
};

}  // namespace

namespace {
Handle postControlHandle = nullptr;
}  // namespace

void InstallPostControlProtocol() { InstallProtocol(postControlHandle, PostControl); }

void UninstallPostControlProtocol() {
  if (postControlHandle != nullptr) UninstallProtocol(std::exchange(postControlHandle, nullptr), PostControl);
}

void BootPopupSelectedHook() {
  WriteVariableAs(kBootMenuChoiceMarker, kVolatileBoot, kBootMenuChoiceValue);
  BootSelectedPopupEntry();
}

}  // namespace foyer
