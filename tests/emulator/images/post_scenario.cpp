// Arranges the POST screen's settings for one emulator test, and reports what the POST left for the operating
// system. The test passes its steps with -fw_cfg name=opt/foyer/post, one a line:
//   quiet N                 the quiet-boot byte of the password variable (0 text, 1 logo, 2 scaled logo)
//   password first|second TEXT   a setup password, stored encoded
//   drive TEXT              at ReadyToBoot, the secure drive gets TEXT as its user password
//   setup N V               byte N of "Setup" becomes V
// At ReadyToBoot it prints the boot logo table it finds among the ACPI tables:
//   post: bgrt status=S x=X y=Y bmp=WxH   or   post: bgrt none
// and just before a boot option starts, the secure drive's security status word:
//   post: drive status=0xNNNN

#include <cstring>

#include "board/chipset/emulator_files.h"
#include "platform/base/format.h"
#include "platform/protocols/board_settings.h"
#include "platform/protocols/boot_events.h"
#include "platform/protocols/drive_security.h"
#include "platform/protocols/setup_stores.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "textui/passwords/password_variable.h"

namespace foyer {
namespace {

constexpr Guid kAcpi20Table = "8868E871-E4F1-11D3-BC22-0080C73C8881"_guid;
constexpr Guid kReadyToBootGroup = "7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B"_guid;

std::string_view Word(std::string_view& line) {
  while (line.starts_with(' ')) line.remove_prefix(1);
  const size_t end = std::min(line.find(' '), line.size());
  const std::string_view word = line.substr(0, end);
  line.remove_prefix(end);
  while (line.starts_with(' ')) line.remove_prefix(1);
  return word;
}

size_t Decimal(std::string_view text) {
  size_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<size_t>(c - '0');
  }
  return value;
}

std::string DrivePassword;

Status Apply(std::string_view line) {
  const std::string_view verb = Word(line);
  if (verb == "drive") {
    DrivePassword = std::string(line);
    return EFI_SUCCESS;
  }
  if (verb == "language") {
    return WriteVariable(kPlatformLangVariable, kPersistentRuntime, TerminatedBytes(std::string(line)));
  }
  if (verb == "setup") {
    const VariableName setup{kSetupStore.name.data(), kSetupStore.guid};
    Bytes bytes = TRY(ReadVariableAlloc(setup));
    const size_t at = Decimal(Word(line));
    if (at >= bytes.size()) return EFI_INVALID_PARAMETER;
    bytes[at] = static_cast<uint8_t>(Decimal(line));
    return WriteVariable(setup, kPersistentBoot, ByteSpan(bytes.data(), bytes.size()));
  }
  Bytes stored = TRY(ReadVariableAlloc(kPasswordVariableName));
  if (stored.size() != kPasswordVariableSize) return EFI_BAD_BUFFER_SIZE;
  if (verb == "quiet") {
    stored[kQuietBootOffset] = static_cast<uint8_t>(line.empty() ? 0 : line[0] - '0');
  } else if (verb == "password") {
    const std::string_view which = Word(line);
    const size_t offset = which == "second" ? kSecondPasswordOffset : kFirstPasswordOffset;
    auto* field = reinterpret_cast<char16_t*>(stored.data() + offset);
    std::memset(field, 0, kPasswordFieldSize);
    for (size_t i = 0; i < line.size() && i < kPasswordCharacters; ++i) field[i] = static_cast<char16_t>(line[i]);
    EncodePasswordDefault(std::span<char16_t>(field, kPasswordCharacters));
  } else {
    return EFI_INVALID_PARAMETER;
  }
  return WriteVariable(kPasswordVariableName, kPersistentBoot, ByteSpan(stored.data(), stored.size()));
}

template <typename T>
T At(const uint8_t* bytes, size_t offset) {
  T value{};
  std::memcpy(&value, bytes + offset, sizeof(T));
  return value;
}

void EFIAPI ReportDriveStatus(EventHandle, void*) {
  auto* drive = LocateProtocol<HddSecurityProtocol>();
  uint16_t status = 0;
  if (drive == nullptr || Failed(drive->ReadStatus(drive, &status))) return DebugPrint(u"post: drive none");
  DebugPrint(u"post: drive status=0x%04x", status);
}

void EFIAPI ReportBootLogoTable(EventHandle event, void*) {
  Boot().CloseEvent(event);
  if (!DrivePassword.empty()) {
    auto* drive = LocateProtocol<HddSecurityProtocol>();
    uint8_t bytes[kDrivePasswordBytes] = {};
    for (size_t i = 0; i < DrivePassword.size() && i + 1 < sizeof(bytes); ++i) bytes[i] = DrivePassword[i];
    DebugPrint(u"post: drive password %r", drive != nullptr ? drive->SetPassword(drive, 0, bytes, 0) : EFI_NOT_FOUND);
  }
  const uint8_t* rsdp = nullptr;
  for (size_t i = 0; i < System().tableCount; ++i) {
    if (System().tables[i].guid == kAcpi20Table) {
      rsdp = static_cast<const uint8_t*>(System().tables[i].table);
    }
  }
  if (rsdp == nullptr) return DebugPrint(u"post: bgrt no acpi");
  const auto* xsdt = reinterpret_cast<const uint8_t*>(At<uint64_t>(rsdp, 24));
  const uint32_t length = At<uint32_t>(xsdt, 4);
  size_t found = 0;
  for (uint32_t at = 36; at + 8 <= length; at += 8) {
    const auto* table = reinterpret_cast<const uint8_t*>(At<uint64_t>(xsdt, at));
    if (std::memcmp(table, "BGRT", 4) != 0) continue;
    ++found;
    uint8_t sum = 0;
    for (uint32_t i = 0; i < At<uint32_t>(table, 4); ++i) sum = static_cast<uint8_t>(sum + table[i]);
    const auto* bmp = reinterpret_cast<const uint8_t*>(At<uint64_t>(table, 40));
    DebugPrint(u"post: bgrt status=%d x=%d y=%d bmp=%c%c%dx%d sum=%d", table[38], At<uint32_t>(table, 48),
               At<uint32_t>(table, 52), bmp[0], bmp[1], At<uint32_t>(bmp, 18), At<uint32_t>(bmp, 22), sum);
  }
  if (found == 0) DebugPrint(u"post: bgrt none");
}

}  // namespace

Status ImageMain(Handle, SystemTable*) {
  EventHandle ready = nullptr;
  Boot().CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, ReportBootLogoTable, nullptr, &kReadyToBootGroup, &ready);
  static Result<Event> beforeStart = Event::OnProtocol(BeforeStartImageEventGuid, ReportDriveStatus);
  const Result<Bytes> scenario = board::ReadEmulatorFile("opt/foyer/post");
  if (!scenario) return EFI_SUCCESS;
  std::string_view text(reinterpret_cast<const char*>(scenario->data()), scenario->size());
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.empty()) continue;
    DebugPrint(u"post: %a: %r", std::string(line), Apply(line));
  }
  return EFI_SUCCESS;
}

}  // namespace foyer
