// Arranges the boot variables for one emulator test before the boot manager runs. The test passes its steps with
// -fw_cfg name=opt/foyer/scenario, one a line:
//   next NNNN            BootNext, two bytes        next4 NNNN   BootNext, four bytes
//   options NNNN TEXT    Boot#### gets TEXT as its load options
//   attributes NNNN A    Boot#### gets those attributes
//   damage NNNN          Boot#### loses its last bytes
//   file NNNN PATH       Boot#### becomes a file-path-only option
//   usb NNNN             Boot#### becomes a USB class short form for any mass-storage device
//   uri NNNN URI         Boot#### becomes a URI short form
//   key NNNN SCAN        Key0100 boots Boot#### when the key with that scan code is pressed
//   order NNNN+NNNN      BootOrder
//   timeout SECONDS      Timeout
// Numbers are hexadecimal.

#include "board/chipset/emulator_files.h"
#include "platform/base/format.h"
#include "platform/services/device_path.h"
#include "platform/services/load_option.h"
#include "platform/services/status_code.h"
#include "platform/services/system.h"
#include "platform/uefi/image.h"

namespace foyer {
namespace {

constexpr VariableName kBootNext{u"BootNext", kGlobalVariableGuid};
constexpr VariableName kBootOrder{u"BootOrder", kGlobalVariableGuid};
constexpr VariableName kTimeout{u"Timeout", kGlobalVariableGuid};
constexpr uint16_t kScenarioKey = 0x100;

uint32_t Number(std::string_view text, unsigned base = 16) {
  uint32_t value = 0;
  for (const char c : text) {
    const int digit = HexDigitValue(static_cast<char16_t>(c));
    if (digit < 0 || static_cast<unsigned>(digit) >= base) break;
    value = value * base + static_cast<uint32_t>(digit);
  }
  return value;
}

std::string_view Word(std::string_view& line) {
  while (line.starts_with(' ')) line.remove_prefix(1);
  const size_t end = std::min(line.find(' '), line.size());
  const std::string_view word = line.substr(0, end);
  line.remove_prefix(end);
  while (line.starts_with(' ')) line.remove_prefix(1);
  return word;
}

Result<LoadOption> ReadOption(uint16_t number) {
  const Bytes value = TRY(ReadVariableAlloc(GlobalVariable(LoadOptionName(u"Boot", number))));
  return ParseLoadOption(value);
}

Status WriteOption(uint16_t number, const LoadOption& option, ByteSpan data) {
  return WriteVariable(GlobalVariable(LoadOptionName(u"Boot", number)), kPersistentRuntime,
                       BuildLoadOption(option.attributes, option.description, option.path, data));
}

Status Apply(std::string_view line) {
  const std::string_view verb = Word(line);
  if (verb == "timeout") return WriteVariableAs(kTimeout, kPersistentRuntime, static_cast<uint16_t>(Number(line, 10)));
  const std::string_view first = Word(line);
  const auto number = static_cast<uint16_t>(Number(first));
  const String name = LoadOptionName(u"Boot", number);
  if (verb == "next") return WriteVariableAs(kBootNext, kPersistentRuntime, number);
  if (verb == "next4") return WriteVariableAs(kBootNext, kPersistentRuntime, uint32_t{number});
  if (verb == "order") {
    std::vector<uint16_t> order;
    for (std::string_view rest = first; !rest.empty();) {
      const size_t plus = std::min(rest.find('+'), rest.size());
      if (plus > 0) order.push_back(static_cast<uint16_t>(Number(rest.substr(0, plus))));
      rest.remove_prefix(std::min(plus + 1, rest.size()));
    }
    return WriteVariable(kBootOrder, kPersistentRuntime, ElementBytes(order));
  }
  if (verb == "key") {
    const Bytes option = TRY(ReadVariableAlloc(GlobalVariable(name)));
    uint32_t crc = 0;
    TRY(Boot().CalculateCrc32(option.data(), option.size(), &crc));
    ByteWriter out;
    out.Write(KeyOptionHeader{1u << KeyOptionHeader::kKeyCountShift, crc, number})
        .Write(InputKey{static_cast<uint16_t>(Number(line)), 0});
    return WriteVariable(GlobalVariable(LoadOptionName(u"Key", kScenarioKey)), kPersistentRuntime, out.View());
  }
  if (verb == "damage") {
    Bytes option = TRY(ReadVariableAlloc(GlobalVariable(name)));
    return WriteVariable(GlobalVariable(name), kPersistentRuntime, ByteSpan(option.data(), option.size() - 6));
  }
  LoadOption option;
  if (verb == "file" || verb == "usb" || verb == "uri") {
    option.attributes = 1;
    option.description = ToUcs2(verb);
    if (verb == "file") {
      option.path = BuildFileDevicePath(nullptr, ToUcs2(line));
    } else if (verb == "uri") {
      option.path.Append(kUriNode, BytesAt(line.data(), line.size()));
    } else {
      option.path.Append(UsbClassNode{UsbClassNode::kAnyId, UsbClassNode::kAnyId, 8, 0xFF, 0xFF});
    }
    return WriteOption(number, option, {});
  }
  option = TRY(ReadOption(number));
  if (verb == "attributes") {
    option.attributes = Number(line);
    return WriteOption(number, option, option.optionalData);
  }
  if (verb == "options") {
    const String text = ToUcs2(line);
    return WriteOption(number, option, TerminatedBytes(text));
  }
  return EFI_INVALID_PARAMETER;
}

}  // namespace

Status ImageMain(Handle, SystemTable*) {
  const Bytes scenario = TRY(board::ReadEmulatorFile("opt/foyer/scenario"));
  std::string_view text(reinterpret_cast<const char*>(scenario.data()), scenario.size());
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.empty()) continue;
    DebugPrint(u"scenario: %a: %r", std::string(line), Apply(line));
  }
  return EFI_SUCCESS;
}

}  // namespace foyer
