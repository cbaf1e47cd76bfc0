#include "board/post/post_messages.h"

#include <memory>
#include <string>
#include <vector>

#include "board/chipset/bus.h"
#include "board/chipset/emulator_files.h"
#include "board/console/console.h"
#include "platform/protocols/post_messages.h"
#include "platform/services/protocol.h"
#include "platform/services/system.h"
#include "platform/uefi/console.h"
#include "platform/uefi/usb.h"

namespace foyer::board {
namespace {

// Prompts, the class 2 pause, halts, the class 4 pause and the F1/F2 prompts; no timed power-off.
constexpr uint32_t kErrorPolicy = 0x5F;
// The emulated processor's ratio: 36 times the 100 MHz base clock.
constexpr uint64_t kPerfStatus = 36u << 8;
constexpr uint8_t kMassStorageClass = 8, kHubClass = 9, kKeyboardProtocol = 1, kMouseProtocol = 2;

size_t Columns = 80, Rows = 25, Row = 0;
std::vector<std::unique_ptr<PostErrorRecord>>* Errors = nullptr;

Status EFIAPI Refresh() { return EFI_SUCCESS; }

Status EFIAPI PrintLine(const char16_t* text) {
  SimpleTextOutputProtocol* console = System().conOut;
  if (console == nullptr || text == nullptr) return EFI_NOT_READY;
  if (Row < Rows) {
    console->SetCursorPosition(console, 0, Row++);
    console->OutputString(console, text);
  }
  return EFI_SUCCESS;
}

Status EFIAPI NewLine() { return PrintLine(u""); }

Status EFIAPI SetFirstTextRow(size_t row) {
  Row = row;
  return EFI_SUCCESS;
}

Status EFIAPI SetTextGeometry(size_t columns, size_t rows) {
  Columns = columns, Rows = rows, Row = 0;
  return EFI_SUCCESS;
}

Status EFIAPI GetTextGeometry(size_t* columns, size_t* rows) {
  if (columns == nullptr || rows == nullptr) return EFI_INVALID_PARAMETER;
  *columns = Columns, *rows = Rows;
  return EFI_SUCCESS;
}

PostErrorRecord* EFIAPI GetErrorList() {
  return Errors != nullptr && !Errors->empty() ? Errors->front().get() : nullptr;
}

PostMessageProtocol Messages{0,
                             0,
                             0,
                             {},
                             Refresh,
                             PrintLine,
                             NewLine,
                             nullptr,
                             SetFirstTextRow,
                             SetTextGeometry,
                             GetTextGeometry,
                             nullptr,
                             GetErrorList};

// The summary shows when someone left the logo for the text screen, and whenever there are errors to show.
PostScreenPrepareProtocol Prepare{Efi([]() -> Status {
  Messages.summaryRequested = TextShownAfterLogo() || Messages.showErrors != 0 ? 1 : 0;
  return EFI_SUCCESS;
})};

UsbCountProtocol UsbCounts{nullptr, Efi([](UsbDeviceCounts* counts) -> Status {
                             if (counts == nullptr) return EFI_INVALID_PARAMETER;
                             *counts = {};
                             for (const Handle handle : LocateHandles<UsbIoProtocol>()) {
                               auto* usb = HandleProtocol<UsbIoProtocol>(handle);
                               UsbInterfaceDescriptor interface {};
                               if (usb == nullptr || Failed(usb->GetInterfaceDescriptor(usb, &interface))) continue;
                               if (interface.interfaceClass == UsbIoProtocol::kHidClass) {
                                 if (interface.interfaceProtocol == kKeyboardProtocol) ++counts->keyboards;
                                 if (interface.interfaceProtocol == kMouseProtocol) ++counts->mice;
                               } else if (interface.interfaceClass == kMassStorageClass) {
                                 ++counts->drives;
                               } else if (interface.interfaceClass == kHubClass) {
                                 ++counts->hubs;
                               }
                             }
                             return EFI_SUCCESS;
                           })};

uint32_t Number(std::string_view& line) {
  while (line.starts_with(' ')) line.remove_prefix(1);
  uint32_t value = 0;
  while (!line.empty() && line[0] >= '0' && line[0] <= '9') {
    value = value * 10 + static_cast<uint32_t>(line[0] - '0');
    line.remove_prefix(1);
  }
  return value;
}

void ReadErrors() {
  const Result<Bytes> file = ReadEmulatorFile("opt/foyer/post-errors");
  if (!file) return;
  std::string_view text(reinterpret_cast<const char*>(file->data()), file->size());
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.empty()) continue;
    auto record = std::make_unique<PostErrorRecord>();
    record->errorClass = Number(line);
    record->type = Number(line);
    record->beep = static_cast<uint8_t>(Number(line));
    record->beepPattern = Number(line);
    while (line.starts_with(' ')) line.remove_prefix(1);
    line = line.substr(0, sizeof(record->message) - 1);
    std::copy(line.begin(), line.end(), record->message);
    if (!Errors->empty()) Errors->back()->next = record.get();
    Errors->push_back(std::move(record));
  }
  Messages.showErrors = Errors->empty() ? 0 : 1;
}

}  // namespace

Status InstallPostMessages() {
  AttachDevice({AddressSpace::Pcd, kPostErrorPolicyPcd, 1, [](uint64_t, size_t) -> uint64_t { return kErrorPolicy; }});
  AttachDevice({AddressSpace::Msr, kPerfStatusMsr, 1, [](uint64_t, size_t) -> uint64_t { return kPerfStatus; }});
  if (Errors == nullptr) Errors = new std::vector<std::unique_ptr<PostErrorRecord>>();
  Errors->clear();
  Messages.showErrors = 0;
  ReadErrors();
  TRY(InstallProtocol(Messages));
  TRY(InstallProtocol(Prepare));
  return InstallProtocol(UsbCounts);
}

}  // namespace foyer::board
