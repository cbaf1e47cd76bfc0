#include "postboot/post/post_summary.h"

#include <cpuid.h>

#include <algorithm>
#include <cstring>

#include "engine/strings/strings.h"
#include "platform/base/format.h"
#include "platform/hardware/access.h"
#include "platform/hardware/clock.h"
#include "platform/protocols/console.h"
#include "platform/protocols/post_messages.h"
#include "platform/protocols/setup_stores.h"
#include "platform/services/event.h"
#include "platform/services/firmware_volume.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "platform/uefi/smbios.h"
#include "platform/uefi/storage.h"
#include "postboot/boot/boot_flow.h"
#include "postboot/boot/option_names.h"
#include "postboot/handshake/handshake.h"
#include "postboot/post/logo.h"
#include "postboot/post/post_screen.h"
#include "postboot/upcalls.h"
#include "strings/foyer/boot.h"
#include "strings/foyer/engine.h"
#include "textui/objects/action_source.h"
#include "textui/screen/graphics.h"
#include "textui/screen/print.h"
#include "textui/screen/screen.h"
#include "textui/screen/text.h"

namespace foyer {
namespace {

constexpr uint32_t kEnterSetup = 0x88000001;
constexpr size_t kPostDelayByte = 2016;
constexpr size_t kWaitForF1Byte = 2017;
constexpr uint8_t kWaitForEscAbove = 10;
constexpr uint64_t kExtraSeconds = 5;
constexpr size_t kCellWidth = 8, kCellHeight = 19;
constexpr size_t kMostBlockDevices = 255;
constexpr Guid kSummaryShownGroup = "7026D6F4-44D6-4339-895D-CD5657CFF318"_guid;
constexpr Guid kErrorCollectors = "E537B269-7454-444B-89C3-1785C61FCE56"_guid;
constexpr VariableName kCmosFailFlag{u"CMOSfailflag", "C89DC9C7-5105-472C-A743-B1621E142B41"_guid};
constexpr VariableName kOverclockSettings{u"VARSTORE_OCMR_SETTINGS_NAME", "A3A3B874-7636-4182-BA1E-F52C584494E3"_guid};
constexpr size_t kBaseClockOffset = 21;
constexpr uint32_t kDefaultBaseClock = 1'000'000;  // 100 MHz in 100 Hz units
constexpr char16_t kBoardLine[] = u"ZELO Lumen K90-STX ACPI BIOS Revision 3001";
constexpr char16_t kBuildSignOn[] = u"Foyer firmware setup (C) 2026";
constexpr std::string_view kEnglish = "en-US";
// The version and board lines and the two key hints.
constexpr size_t kBannerRows = 4;
constexpr uint16_t kPostCodePort = 0x80;
constexpr uint8_t kFatalPostCode = 0x78, kShutdownPostCode = 0x55;

// Policy bits.
constexpr uint32_t kPrompt = 1u << 0, kPauseClass2 = 1u << 1, kHalt = 1u << 2, kPauseClass4 = 1u << 3,
                   kKeyPrompts = 1u << 4, kTimedPowerOff = 1u << 6;

struct CallFirst {
  Status(EFIAPI* First)();
};
struct PostMessageListener {
  static constexpr Guid kGuid = "E9B69347-0A01-43BE-99C1-85C0E146D4E0"_guid;
  Status(EFIAPI* Take)(PostMessageProtocol* messages);
};

Status Print(PostMessageProtocol* messages, StringView text) {
  const String line(text);
  return messages->PrintLine(line.c_str());
}

Result<Bytes> ReadSetup() {
  Bytes setup = TRY(ReadVariableAlloc({kSetupStore.name.data(), kSetupStore.guid}));
  if (setup.size() <= kWaitForF1Byte) return EFI_BAD_BUFFER_SIZE;
  return setup;
}

uint8_t SetupByte(size_t offset) {
  const Result<Bytes> setup = ReadSetup();
  return setup ? (*setup)[offset] : 0;
}

bool HasConsoleInput() { return System().conIn != nullptr; }

// Reads keys until one is wanted; without a keyboard nobody can answer, and the wait ends at once.
KeyRecord WaitForKeys(std::initializer_list<uint16_t> scanCodes) {
  if (!HasConsoleInput()) return {};
  const ApplicationTpl lowered;
  for (;;) {
    KeyRecord key{};
    if (Failed(ReadDialogKey(key))) continue;
    if (std::find(scanCodes.begin(), scanCodes.end(), key.scanCode) != scanCodes.end()) return key;
  }
}

[[noreturn]] void SpinWithPostCode(uint8_t code) {
  for (;;) hw::Write(AddressSpace::Port, kPostCodePort, 1, code);
}

void EFIAPI ShutdownTimerNotify(EventHandle, void*) {
  Runtime().ResetSystem(ResetType::Shutdown, EFI_SUCCESS, 0, nullptr);
}

uint8_t ChooseCpuPowerLimits() {
  const KeyRecord key = WaitForKeys({SCAN_F1, SCAN_F3});
  uint32_t attributes = 0;
  Result<Bytes> settings = ReadVariableAlloc(kOverclockSettings, &attributes);
  constexpr size_t kUnlockByte = 16;
  // Written back only after a good read that holds the byte, at the size it was read.
  if (settings && settings->size() > kUnlockByte) {
    (*settings)[kUnlockByte] = key.scanCode == SCAN_F3 ? 1 : 0;
    WriteVariable(kOverclockSettings, attributes, ByteSpan(settings->data(), settings->size()));
  }
  return 0;
}

}  // namespace

void PlayBeepPattern(uint32_t pattern) {
  constexpr uint32_t kBeepType = 0x4300, kLong = 0x4300, kShort = 0x4301, kEnd = 0x4302;
  // Long tones first, then short ones.
  static constexpr struct {
    uint8_t longs, shorts;
  } kPatterns[] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}};
  auto* codes = LocateProtocol<StatusCodeProtocol>();
  if (codes == nullptr) return;
  const auto tone = [codes](uint32_t value) { codes->ReportStatusCode(kBeepType, value, 0, nullptr, nullptr); };
  if (pattern < std::size(kPatterns)) {
    for (uint8_t i = 0; i < kPatterns[pattern].longs; ++i) tone(kLong);
    for (uint8_t i = 0; i < kPatterns[pattern].shorts; ++i) tone(kShort);
  }
  tone(kEnd);
}

Status ShowSummaryImage(PostMessageProtocol* messages) {
  FindGraphicsOutput();
  const Result<Resolution> screen = GetGraphicsResolution();
  if (!screen) return EFI_UNSUPPORTED;
  size_t columns = 0, rows = 0;
  TRY(messages->GetTextGeometry(&columns, &rows));
  const Bytes image = TRY(ReadFirmwareSection(kSummaryImageFile));
  const size_t left = screen->width > columns * kCellWidth ? (screen->width - columns * kCellWidth) / 2 : 0;
  const size_t top = screen->height > rows * kCellHeight ? (screen->height - rows * kCellHeight) / 2 : 0;
  size_t width = 0, height = 0;
  TRY(DisplayLogoImage(ByteSpan(image.data(), image.size()), 0, left, top, false, &width, &height));
  return messages->SetFirstTextRow((height + kCellHeight - 1) / kCellHeight + 1);
}

Status ShowFirmwareSignOnLine(PostMessageProtocol* messages) {
  String line = kBuildSignOn;
  if (auto* info = LocateProtocol<BoardInfoStringProtocol>()) {
    const void* data = nullptr;
    uint8_t length = 0;
    if (Succeeded(info->GetItem(BoardInfoItem::kBoardRevision, &data, &length)) && data != nullptr) {
      line = ToUcs2(std::string_view(static_cast<const char*>(data), length)) + u" ";
    }
  }
  TRY(Print(messages, line));
  return messages->NewLine();
}

String BoardBiosLine() {
  String board;
  if (auto* info = LocateProtocol<BoardInfoStringProtocol>()) {
    const void* data = nullptr;
    uint8_t length = 0;
    if (Succeeded(info->GetItem(BoardInfoItem::kBoardName, &data, &length)) && data != nullptr) {
      board = String(static_cast<const char16_t*>(data), length / sizeof(char16_t));
      board.erase(std::find(board.begin(), board.end(), u'\0'), board.end());
    }
  }
  return Format(u"%s %s", kBoardLine, board);
}

Status ShowBoardBiosLine(PostMessageProtocol* messages) { return Print(messages, BoardBiosLine()); }

Status ShowCpuSummary(PostMessageProtocol* messages) {
  uint32_t brand[12] = {};
  for (uint32_t leaf = 0; leaf < 3; ++leaf) {
    __cpuid(0x80000002 + leaf, brand[leaf * 4], brand[leaf * 4 + 1], brand[leaf * 4 + 2], brand[leaf * 4 + 3]);
  }
  std::string name(reinterpret_cast<const char*>(brand), sizeof(brand));
  name.erase(std::find(name.begin(), name.end(), '\0'), name.end());
  name.erase(0, name.find_first_not_of(' '));
  TRY(Print(messages, Format(u"CPU: %a", name)));
  const uint64_t ratio = (hw::Read(AddressSpace::Msr, kPerfStatusMsr, 8) >> 8) & 0xFF;
  uint32_t baseClock = kDefaultBaseClock;
  if (const Result<Bytes> settings = ReadVariableAlloc(kOverclockSettings);
      settings && settings->size() >= kBaseClockOffset + 4 && ((*settings)[0] | (*settings)[1]) != 0) {
    uint32_t value = 0;
    std::memcpy(&value, settings->data() + kBaseClockOffset, sizeof(value));
    if (value != 0) baseClock = value;
  }
  return Print(messages, Format(u"  Speed: %dMHz", static_cast<uint32_t>(uint64_t{baseClock} * ratio / 10000)));
}

String MemoryTypeName(uint8_t type) {
  switch (type) {
    case 1: return u"Other";
    case 15: return u"SDRAM";
    case 18: return u"DDR";
    case 19: return u"DDR2";
    case 24: return u"DDR3";
    case 26: return u"DDR4";
    case 27: return u"LPDDR";
    case 28: return u"LPDDR2";
    case 29: return u"LPDDR3";
    case 30: return u"LPDDR4";
    case 31: return u"NVDIMM";
    default: return u"Unknown";
  }
}

MemorySummary SumMemoryDevices(std::span<const ByteSpan> records) {
  constexpr uint16_t kUnknownSize = 0xFFFF, kExtendedSize = 0x7FFF, kKilobytes = 0x8000;
  constexpr size_t kSizeAt = 12, kTypeAt = 18, kExtendedAt = 28, kSpeedAt = 32;
  MemorySummary summary;
  for (const ByteSpan record : records) {
    if (record.size() < 2) continue;
    const size_t length = std::min<size_t>(record[1], record.size());
    const auto field = [&](size_t at, size_t size) -> std::optional<uint32_t> {
      if (at + size > length) return std::nullopt;  // not in a record this short
      uint32_t value = 0;
      std::memcpy(&value, record.data() + at, size);
      return value;
    };
    if (const auto size = field(kSizeAt, 2); size && *size != kUnknownSize && *size != 0) {
      if (*size == kExtendedSize) {
        summary.megabytes += field(kExtendedAt, 4).value_or(0);
      } else if ((*size & kKilobytes) != 0) {
        summary.megabytes += (*size & ~kKilobytes) / 1024;
      } else {
        summary.megabytes += *size;
      }
    }
    if (const auto type = field(kTypeAt, 1)) summary.type = std::max(summary.type, static_cast<uint8_t>(*type));
    if (const auto speed = field(kSpeedAt, 2); speed && *speed != 0) summary.speed = static_cast<uint16_t>(*speed);
  }
  return summary;
}

Status ShowMemorySummary(PostMessageProtocol* messages) {
  auto* smbios = TRY(RequireProtocol<SmbiosProtocol>());
  std::vector<ByteSpan> records;
  uint16_t handle = SmbiosProtocol::kStartHandle;
  uint8_t type = SmbiosProtocol::kMemoryDevice;
  for (;;) {
    SmbiosHeader* record = nullptr;
    if (Failed(smbios->GetNext(smbios, &handle, &type, &record, nullptr)) || record == nullptr) break;
    // The formatted part only; the strings after it are not read.
    records.emplace_back(reinterpret_cast<const uint8_t*>(record), record->length);
  }
  const MemorySummary summary = SumMemoryDevices(records);
  return Print(messages,
               Format(u"Total Memory: %dMB (%s-%d)", summary.megabytes, MemoryTypeName(summary.type), summary.speed));
}

String UsbCountText(const UsbDeviceCounts& counts) {
  const auto word = [](uint8_t count, const char16_t* one, const char16_t* many) {
    return Format(u"%d %s", count, count > 1 ? many : one);
  };
  return u"USB Devices total: " + word(counts.drives, u"Drive", u"Drives") + u", " +
         word(counts.keyboards, u"Keyboard", u"Keyboards") + u", " + word(counts.mice, u"Mouse", u"Mice") + u", " +
         word(counts.hubs, u"Hub", u"Hubs");
}

Status ShowUsbSummary(PostMessageProtocol* messages) {
  auto* usb = TRY(RequireProtocol<UsbCountProtocol>());
  UsbDeviceCounts counts{};
  TRY(usb->CountDevices(&counts));
  return Print(messages, UsbCountText(counts));
}

Status ShowDetectedDevices(PostMessageProtocol* messages) {
  TRY(Print(messages, u"Detected Devices..."));
  std::vector<Handle> handles = LocateHandles<BlockIoProtocol>();
  if (handles.size() > kMostBlockDevices) handles.resize(kMostBlockDevices);
  for (const Handle handle : handles) {
    auto* block = HandleProtocol<BlockIoProtocol>(handle);
    if (block == nullptr || block->media == nullptr || block->media->logicalPartition) continue;
    Result<String> name = GetDeviceNameFromDrivers(handle);
    if (!name) continue;
    while (!name->empty() && name->back() >= 1 && name->back() <= 5) name->pop_back();
    // Drivers pad their fields with blanks; one blank between words reads better on a line of its own.
    String tidy;
    for (const char16_t c : *name) {
      if (c != u' ' || (!tidy.empty() && tidy.back() != u' ')) tidy.push_back(c);
    }
    while (!tidy.empty() && tidy.back() == u' ') tidy.pop_back();
    *name = tidy;
    String line = *name;
    if (PortLabelsKnown()) {
      char16_t label[64] = {};
      PortKind kind{};
      if (Succeeded(GetDevicePortLabel(handle, label, &kind)) && label[0] != 0) {
        line = Format(u"%s %s", String(label) + u":", *name);
      }
    }
    if (DevicePathOf(handle).Find<UsbNode>()) line = u"USB: " + *name;
    TRY(Print(messages, line));
  }
  return EFI_SUCCESS;
}

uint32_t ShowPostErrors() {
  const uint32_t policy = hw::ReadPcd<uint32_t>(kPostErrorPolicyPcd);
  for (const Handle handle : LocateHandles(kErrorCollectors)) {
    if (auto* collector = static_cast<CallFirst*>(HandleInterface(handle, kErrorCollectors).ValueOr(nullptr))) {
      collector->First();
    }
  }
  auto* messages = LocateProtocol<PostMessageProtocol>();
  if (messages == nullptr) return static_cast<uint32_t>(EFI_NOT_FOUND);
  for (int i = 0; i < 3; ++i) messages->NewLine();
  const PostErrorRecord* record = messages->GetErrorList();
  if (record == nullptr) return 0;

  uint32_t classes = 0;
  bool caseOpen = false, cpuLimits = false, raid = false, sataMode = false;
  for (; record != nullptr; record = record->next) {
    if (record->type == 2) {
      caseOpen = true;
    } else {
      const std::string_view whole(record->message, sizeof(record->message));
      const std::string message(whole.substr(0, whole.find('\0')));
      Print(messages, Format(u"%a", message));
      messages->Refresh();
    }
    if (record->beep != 0) PlayBeepPattern(record->beepPattern);
    if (record->errorClass < 32) classes |= 1u << record->errorClass;
    cpuLimits = cpuLimits || record->type == 0 || record->type == 1 || record->type == 4;
    raid = raid || record->type == 0 || record->type == 4;
    sataMode = sataMode || record->type == 5;
  }
  const auto has = [classes](uint32_t errorClass) { return (classes & (1u << errorClass)) != 0; };
  const bool waitForF1 = SetupByte(kWaitForF1Byte) == 1;
  if (has(8)) messages->Refresh();

  if (has(7) && (policy & kHalt) != 0) {
    Print(messages, u"System Will Shut Down After 15 Seconds.");
    if ((policy & kTimedPowerOff) != 0) {
      // The timer's notify runs above the spinning loop.
      static Result<Event> shutdown = EFI_NOT_READY;
      shutdown = CreateTimerEvent(TimerType::Relative, Seconds(15), ShutdownTimerNotify, nullptr, TPL_NOTIFY);
      SpinWithPostCode(kShutdownPostCode);
    }
  }
  if (has(3) && (policy & kHalt) != 0) {
    if (caseOpen) {
      Print(messages, u"The computer case is open. Please make sure the computer case is closed properly,");
      Print(messages, u"then press CTRL + ALT + DEL to continue.");
    }
    Print(messages, u"Fatal Error");
    SpinWithPostCode(kFatalPostCode);
  }
  if (has(5) && (policy & kPrompt) != 0) {
    if (raid) {
      Print(messages, u"After setting up Intel(R) Optane Memory or the RAID configuration was built,");
      Print(messages, u"SATA Mode Selection must be changed to RAID mode to avoid unknown issues.");
    } else if (sataMode) {
      Print(messages, u"To use a SATA device, please go to BIOS/Advanced/Onboard Device Configuration and");
      Print(messages, u"switch to SATA Mode.");
    }
    if (waitForF1 && (policy & kKeyPrompts) != 0) {
      if (cpuLimits) {
        Print(messages, u"Press F1 for Intel default CPU settings (Stock power limits).");
        Print(messages, u"Press F3 to unlock limits for increased performance.");
        Print(messages, u"You will proceed to the UEFI menu after this.");
      } else {
        Print(messages, u"Press F1 to Run SETUP");
      }
      // Without a keyboard nobody chose: the settings stay as they are and the boot goes on.
      if (!HasConsoleInput()) return 0;
      if (cpuLimits) {
        ChooseCpuPowerLimits();
      } else {
        WaitForKeys({SCAN_F1});
      }
      return kEnterSetup;
    }
  }
  if (has(6) && (policy & kPrompt) != 0 && waitForF1 && (policy & kKeyPrompts) != 0) {
    Print(messages, u"Press F1 to Run SETUP");
    Print(messages, u"Press F2 to Continue");
    if (!HasConsoleInput()) return 0;
    return WaitForKeys({SCAN_F1, SCAN_F2}).scanCode == SCAN_F1 ? kEnterSetup : 0;
  }
  if (has(1) && (policy & kPrompt) != 0 && waitForF1 && (policy & kKeyPrompts) != 0) {
    Print(messages, u"Press F1 to Continue");
    WaitForKeys({SCAN_F1});
  }
  if (has(2) && (policy & kPrompt) != 0) {
    Print(messages, u"Press F1 to Continue...");
    if ((policy & kPauseClass2) != 0) Stall(Seconds(2));
  }
  if (has(4) && (policy & kPauseClass4) != 0) Stall(Seconds(3));
  return 0;
}

uint32_t RunPostSummaryScreen(bool& setupKeyPressed) {
  SimpleTextOutputProtocol* console = System().conOut;
  auto* messages = LocateProtocol<PostMessageProtocol>();
  if (console == nullptr || messages == nullptr || console->mode == nullptr) return 0;
  const int32_t before = console->mode->mode;
  console->Reset(console, false);
  size_t columns = kDefaultScreenColumns, rows = kDefaultScreenRows;
  Result<size_t> mode = FindTextMode(columns, rows);
  if (!mode) {
    columns = 80, rows = 25;
    mode = FindTextMode(columns, rows);
  }
  messages->SetTextGeometry(columns, rows);
  if (mode && static_cast<int32_t>(*mode) != console->mode->mode) console->SetMode(console, *mode);
  console->EnableCursor(console, false);
  console->SetAttribute(console, kDefaultTextAttribute);
  console->ClearScreen(console);

  ShowSummaryImage(messages);
  ShowFirmwareSignOnLine(messages);
  ShowBoardBiosLine(messages);
  ShowCpuSummary(messages);
  ShowMemorySummary(messages);
  ShowUsbSummary(messages);
  ShowDetectedDevices(messages);
  messages->Refresh();

  uint32_t result = messages->showErrors != 0 ? ShowPostErrors() : 0;
  if (const Result<Bytes> setup = ReadSetup(); setup && result != kEnterSetup) {
    const uint8_t delay = (*setup)[kPostDelayByte];
    const uint64_t seconds = (*setup)[kWaitForF1Byte] != 0 ? delay : delay + kExtraSeconds;
    if (HasConsoleInput()) {
      if (delay > kWaitForEscAbove) {
        messages->NewLine();
        Print(messages, u"Press <ESC> Key to continue POST");
        WaitForKeys({SCAN_ESC});
      } else {
        const ApplicationTpl lowered;
        const uint64_t end = NowMilliseconds() + seconds * 1000;
        while (NowMilliseconds() < end) {
          KeyRecord key{};
          if (Failed(ReadDialogKey(key))) continue;
          if (key.scanCode == SCAN_DELETE || (key.scanCode == SCAN_NULL && key.character == u'.')) {
            setupKeyPressed = true;
            break;
          }
        }
      }
    }
  }
  // The summary stays on the screen until the boot draws over it, unless the console has to change its mode back.
  if (console->mode->mode != before) {
    console->SetMode(console, before);
    console->ClearScreen(console);
  }
  if (ShadowScreen != nullptr) std::memset(static_cast<void*>(ShadowScreen), 0, sizeof(ScreenBuffer));
  return result;
}

void ResetTextPostConsole() {
  SimpleTextOutputProtocol* out = System().conOut;
  if (out == nullptr) return;
  const int32_t chosen = out->mode != nullptr ? out->mode->mode : -1;
  out->ClearScreen(out);
  out->Reset(out, false);
  // A reset goes back to the first mode; the POST screen keeps the one that was chosen for it.
  if (chosen >= 0 && out->mode != nullptr && out->mode->mode != chosen) out->SetMode(out, static_cast<size_t>(chosen));
}

namespace {

// The language stored now, read afresh: POST comes before anyone settles the language that setup will use.
std::string StoredLanguage() {
  const Result<Bytes> stored = ReadVariableAlloc(kPlatformLangVariable);
  return stored ? AsciiFromBytes(*stored) : std::string(kEnglish);
}

}  // namespace

String ConsoleText(StringId id) {
  return InConsoleFont(EngineHiiHandle, id, GetHiiString(EngineHiiHandle, id, StoredLanguage()).ValueOr({}));
}

void ShowTextPostBanner() {
  if (System().conOut == nullptr || ScreenRows < kBannerRows || !PostScreenShown) return;
  PrintAtCursor(FormatVersionLine(ConsoleText(str::kVersionLine)), true);
  PrintAtCursor(BoardBiosLine(), true);
  const size_t lastRow = ScreenRows - 1;
  WriteStringAt(0, lastRow - 1, ConsoleText(str::kSetupKeyHint), kDefaultTextAttribute);
  WriteStringAt(0, lastRow, ConsoleText(str::kBootMenuKeyHint), kDefaultTextAttribute);
  DirtyRows.Widen(lastRow - 1, lastRow);
  FlushScreen();
}

void RunPostScreenHook() {
  auto* messages = LocateProtocol<PostMessageProtocol>();
  if (messages == nullptr || !ReadSetup()) return;
  SignalNamedEvent(kSummaryShownGroup);
  for (const Handle handle : LocateHandles<PostScreenPrepareProtocol>()) {
    if (auto* prepare = HandleProtocol<PostScreenPrepareProtocol>(handle)) prepare->Prepare();
  }
  if (auto* listener = LocateProtocol<PostMessageListener>()) listener->Take(messages);
  if (messages->summaryRequested == 0 && messages->showErrors == 0) return;
  bool setupKey = false;
  if (RunPostSummaryScreen(setupKey) == kEnterSetup || setupKey) {
    SetupRequested = true;
    WriteBootFlowVariable(kBootFlowNone);
  }
  uint32_t attributes = 0;
  if (Result<Bytes> flag = ReadVariableAlloc(kCmosFailFlag, &attributes);
      flag && flag->size() == 2 && (*flag)[1] == 1) {
    (*flag)[1] = 0;
    WriteVariable(kCmosFailFlag, kPersistentRuntime, ByteSpan(flag->data(), flag->size()));
  }
}

}  // namespace foyer
