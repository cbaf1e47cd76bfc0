// Configuration routing: a string goes to the Config Access of the device that its PATH names, or straight to the
// variable when the device's forms declare that store as an EFI variable.

#include <algorithm>

#include "platform/base/hex.h"
#include "platform/services/protocol.h"
#include "tests/firmware/firmware.h"

namespace foyer::test {
namespace {

constexpr uint8_t kEfiVarStoreOpcode = 0x26;
// The top bit of an opcode's length byte is its scope flag, so only the low seven bits are the
// length: 0x9E means 30 bytes.
constexpr uint8_t kOpcodeLengthMask = 0x7F;

// Packed, because it is read straight from the form package and its size is also the offset at
// which the store's name begins.
struct [[gnu::packed]] EfiVarStore {
  uint8_t opcode, length;
  uint16_t id;
  Guid guid;
  uint32_t attributes;
  uint16_t size;
};

// FindTarget never returns this with both access and store empty. When both are set, the callers
// use the store.
struct Target {
  HiiConfigAccessProtocol* access = nullptr;
  std::optional<EfiVarStore> store;
  String name;
};

// Takes "<key><hex digits>" off the front of the text.
Result<StringView> TakeField(StringView& text, StringView key) {
  // A wrong key leaves the text as it was. Digits are not required: a key with none after it
  // succeeds with an empty view.
  if (!text.starts_with(key)) return EFI_INVALID_PARAMETER;
  const StringView digits = text.substr(key.size(), CountHexDigits(text.substr(key.size())));
  text.remove_prefix(key.size() + digits.size());
  return digits;
}

// The text has its most significant digit first, so "&OFFSET=0010" yields 16.
Result<size_t> TakeNumber(StringView& text, StringView key) {
  const StringView digits = TRY(TakeField(text, key));
  return LoadLittleEndian(HexTextToBytesLE(digits));
}

struct Header {
  StringView guid, name, path;
};

// Braces evaluate their elements from left to right, which makes GUID, NAME, PATH the required
// order. The three views point into the caller's text.
Result<Header> TakeHeader(StringView& text) {
  return Header{TRY(TakeField(text, u"GUID=")), TRY(TakeField(text, u"&NAME=")), TRY(TakeField(text, u"&PATH="))};
}

std::optional<EfiVarStore> FindEfiVarStore(ByteSpan forms, const Header& header) {
  ByteReader in(forms.subspan(sizeof(HiiPackageHeader)));
  while (in.Remaining() >= sizeof(EfiVarStore)) {
    // Takes one whole opcode. The minimum of 1 keeps the loop moving when a length is zero.
    const auto opcode = in.Take(std::max(in.Rest()[1] & kOpcodeLengthMask, 1));
    if (!opcode) break;
    const auto store = ReadAt<EfiVarStore>(*opcode, 0);
    if (!store || store->opcode != kEfiVarStoreOpcode ||
        !EqualsIgnoringCase(header.guid, BytesToHexConfig(BytesOf(store->guid))))
      continue;
    // The opcode holds its name as ASCII, the header as the hex digits of UCS-2 text, so both
    // become UCS-2 before they are compared.
    if (HexTextToUnicode(header.name) == ToUcs2(AsciiFromBytes(opcode->subspan(sizeof(EfiVarStore))))) return *store;
  }
  return std::nullopt;
}

// Finds the store in the packages of any list whose driver has the path, then the Config Access on
// any handle with that path. The first matching store is kept, but the last matching handle.
Result<Target> FindTarget(StringView text) {
  const Header header = TRY(TakeHeader(text));
  Target target{.name = HexTextToUnicode(header.name)};
  const auto isNamed = [&header](Handle handle) {
    return GetHandleDevicePath(handle) != nullptr &&
           EqualsIgnoringCase(header.path, BytesToHexConfig(DevicePathOf(handle).View()));
  };
  for (const auto& list : Firmware::Current().hii.Lists()) {
    if (!isNamed(list.driver)) continue;
    for (const ByteVector& package : list.packages) {
      if (!target.store && ReadAt<HiiPackageHeader>(package, 0)->type == HiiPackageType::Forms)
        target.store = FindEfiVarStore(package, header);
    }
  }
  for (const Handle handle : LocateHandles<HiiConfigAccessProtocol>()) {
    if (isNamed(handle)) target.access = HandleProtocol<HiiConfigAccessProtocol>(handle);
  }
  // Past this check, a target without a store has a Config Access, so callers use it without a
  // null test.
  if (!target.store && target.access == nullptr) return EFI_NOT_FOUND;
  return target;
}

// Repeats the request with a value behind each element. On failure, progress points at the start
// of the element that could not be answered.
Status BlockToConfig(const char16_t* request, ByteSpan block, char16_t** configuration, const char16_t** progress) {
  *progress = request;
  StringView rest = ViewOf(request);
  TRY(TakeHeader(rest));
  String answer(request, rest.data());
  while (!rest.empty()) {
    *progress = rest.data();
    const size_t offset = TRY(TakeNumber(rest, u"&OFFSET="));
    const size_t width = TRY(TakeNumber(rest, u"&WIDTH="));
    const auto value = Slice(block, offset, width);
    if (!value) return EFI_DEVICE_ERROR;
    String digits = BytesToHexText(*value);
    std::transform(digits.begin(), digits.end(), digits.begin(), ToLowerAscii);
    // With 0xAB at offset 2, "&OFFSET=2&WIDTH=1" becomes "&OFFSET=2&WIDTH=1&VALUE=ab". Progress
    // still marks the element's start here, so its own spelling is copied.
    answer += String(*progress, rest.data()) + u"&VALUE=" + digits;
  }
  *progress = rest.data();
  *configuration = AllocPoolString(answer);
  return *configuration != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

Status ConfigToBlock(const char16_t* configuration, uint8_t* block, size_t* size, const char16_t** progress) {
  *progress = configuration;
  StringView rest = ViewOf(configuration);
  TRY(TakeHeader(rest));
  size_t end = 0;
  // Text that does not start another element ends the loop without an error, and progress is left
  // pointing at it.
  while (rest.starts_with(u"&OFFSET=")) {
    *progress = rest.data();
    const size_t offset = TRY(TakeNumber(rest, u"&OFFSET="));
    const size_t width = TRY(TakeNumber(rest, u"&WIDTH="));
    ByteVector value = HexTextToBytesLE(TRY(TakeField(rest, u"&VALUE=")));
    // These limits keep offset + width from wrapping and bound the resize below.
    if (offset > UINT32_MAX || width > UINT16_MAX) return EFI_INVALID_PARAMETER;
    // Bytes are little-endian, so a short value gains zeros at its high end: VALUE=01 with WIDTH=2
    // gives 01 00.
    value.resize(width);
    end = std::max(end, offset + width);
    // An element that fits is written even if another one turns out to lie beyond the block.
    if (block != nullptr && offset + width <= *size) CopyBytes({block + offset, width}, value);
  }
  *progress = rest.data();
  if (block == nullptr || end > *size) {
    *size = end;
    return EFI_BUFFER_TOO_SMALL;
  }
  *size = end - 1;  // the last byte that was written
  return EFI_SUCCESS;
}

Status ExtractConfig(const char16_t* request, const char16_t** progress, char16_t** results) {
  *progress = request;
  const Target target = TRY(FindTarget(ViewOf(request)));
  if (!target.store) return target.access->ExtractConfig(target.access, request, progress, results);
  const Bytes value = TRY(ReadVariableAlloc({target.name.c_str(), target.store->guid}));
  return BlockToConfig(request, value, results, progress);
}

Status RouteConfig(const char16_t* configuration, const char16_t** progress) {
  *progress = configuration;
  const Target target = TRY(FindTarget(ViewOf(configuration)));
  if (!target.store) return target.access->RouteConfig(target.access, configuration, progress);
  const VariableName variable{target.name.c_str(), target.store->guid};
  // Reading the variable first keeps the bytes that the configuration does not mention.
  Bytes value = TRY(ReadVariableAlloc(variable));
  size_t size = value.size();
  // Needs its own size variable, since the call overwrites it. A failure returns before the
  // variable is written.
  TRY(ConfigToBlock(configuration, value.data(), &size, progress));
  return WriteVariable(variable, target.store->attributes, value);
}

}  // namespace

void HiiDatabase::InstallRouting() {
  routing_.ExtractConfig = Efi([](auto*, auto... arguments) { return ExtractConfig(arguments...); });
  routing_.RouteConfig = Efi([](auto*, auto... arguments) { return RouteConfig(arguments...); });
  routing_.ConfigToBlock = Efi([](auto*, auto... arguments) { return ConfigToBlock(arguments...); });
  routing_.BlockToConfig = Efi([](auto*, const char16_t* request, const uint8_t* block, size_t size,
                                  char16_t** configuration, const char16_t** progress) {
    return BlockToConfig(request, {block, size}, configuration, progress);
  });
  InstallProtocol(routing_);
}

}  // namespace foyer::test
