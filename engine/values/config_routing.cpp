#include "engine/values/config_routing.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/forms/ifr_walk.h"
#include "engine/strings/strings.h"
#include "engine/values/callbacks.h"
#include "engine/values/form_updates.h"
#include "platform/base/format.h"
#include "platform/base/hex.h"
#include "platform/services/device_path.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"

namespace foyer {

bool ConfigCallActive = false;

namespace {

constexpr size_t kIfrTypeValueSize = 22;
constexpr uint8_t kIfrTypeNumSize64 = 3;
constexpr size_t kMaxNumberWidth = 8;

constexpr StringView kValueKey = u"&VALUE=";

bool IsNameValue(const VariableRecord& variable) { return (variable.storageFlags & storage_flag::kNameValue) != 0; }

HiiHandle HandleOf(uint64_t handle) { return reinterpret_cast<HiiHandle>(handle); }

// Frees what another driver allocated for us.
struct PoolText {
  char16_t* text = nullptr;
  ~PoolText() { FreePool(text); }
  StringView View() const { return ViewOf(text); }
};

Result<HiiConfigRoutingProtocol*> Routing() { return RequireProtocol<HiiConfigRoutingProtocol>(); }

Result<HiiConfigAccessProtocol*> ConfigAccessOf(HiiHandle handle) {
  const Handle driver = TRY(GetPackageListDriver(handle));
  auto* access = HandleProtocol<HiiConfigAccessProtocol>(driver);
  if (access == nullptr) return EFI_UNSUPPORTED;
  return access;
}

Result<Bytes> ExactBytes(ByteSpan decoded, uint32_t width) {
  Bytes bytes = TRY(Bytes::Allocate(width));
  CopyBytes(MutableByteSpan(bytes.data(), width), decoded);
  return bytes;
}

// Where the PATH field's digits end, or npos.
size_t EndOfPath(StringView text) {
  const size_t path = text.find(u"&PATH=");
  if (path == StringView::npos) return path;
  const size_t digits = path + StringView(u"&PATH=").size();
  return digits + CountHexDigits(text.substr(digits));
}

// The header of the one section of a driver's whole configuration that has this store's GUID and path and is as
// wide as the store, or EFI_NOT_FOUND when no section or more than one fits.
Result<String> FindOwnHeader(StringView answer, StringView ours, uint16_t size) {
  const size_t nameAt = ours.find(u"&NAME="), pathAt = ours.find(u"&PATH=");
  if (nameAt == StringView::npos || pathAt == StringView::npos) return EFI_NOT_FOUND;
  const StringView guidPart = ours.substr(0, nameAt + StringView(u"&NAME=").size());
  const StringView pathPart = ours.substr(pathAt);
  std::optional<String> found;
  for (size_t at = 0; at < answer.size();) {
    size_t next = answer.find(u"&GUID=", at);
    if (next == StringView::npos) next = answer.size();
    const StringView section = answer.substr(at, next - at);
    at = next + 1;
    if (!section.starts_with(guidPart)) continue;
    const size_t path = section.find(u"&PATH=", guidPart.size());
    const size_t pathEnd = EndOfPath(section);
    if (path == StringView::npos || section.substr(path, pathEnd - path) != pathPart) continue;
    const size_t width = section.find(u"&WIDTH=", pathEnd);
    if (width == StringView::npos) continue;
    const ByteVector digits = HexTextToBytesLE(section.substr(width + StringView(u"&WIDTH=").size()));
    if (LoadLittleEndian(ByteSpan(digits.data(), std::min(digits.size(), sizeof(uint64_t)))) != size) continue;
    if (found) return EFI_NOT_FOUND;
    found = String(section.substr(0, pathEnd));
  }
  if (!found || *found == ours) return EFI_NOT_FOUND;
  return std::move(*found);
}

// Some drivers answer for a buffer store only under a name of their own, not the one their form declares, and
// configuration routing then finds no taker. Such a driver is asked for its whole configuration, and the header
// it uses there for this store is used with it directly.
struct DirectRoute {
  HiiConfigAccessProtocol* access;
  String header;
};

Result<DirectRoute> DriverOwnRoute(const VariableRecord& variable) {
  HiiConfigAccessProtocol* access = TRY(ConfigAccessOf(HandleOf(variable.handle)));
  const String ours = TRY(GetConfigHeader(variable));
  PoolText answer;
  const char16_t* progress = nullptr;
  {
    const ConfigCallScope call;
    TRY(access->ExtractConfig(access, nullptr, &progress, &answer.text));
  }
  if (answer.text == nullptr) return EFI_NOT_FOUND;
  return DirectRoute{access, TRY(FindOwnHeader(answer.View(), ours, variable.size))};
}

}  // namespace

String FormatConfigHeader(const Guid& guid, StringView name, ByteSpan devicePath) {
  return u"GUID=" + BytesToHexConfig(BytesOf(guid)) + u"&NAME=" + StringToHexConfig(name) + u"&PATH=" +
         BytesToHexConfig(devicePath);
}

Result<Handle> GetPackageListDriver(HiiHandle handle) {
  auto* database = TRY(RequireProtocol<HiiDatabaseProtocol>());
  Handle driver = nullptr;
  TRY(database->GetPackageListHandle(database, handle, &driver));
  return driver;
}

Result<String> BuildConfigHeader(const VariableRecord& variable, StringView name, Handle driver) {
  const auto* path = static_cast<const DevicePathProtocol*>(TRY(HandleInterface(driver, DevicePathProtocol::kGuid)));
  if (path == nullptr || Failed(ValidateDevicePath(path))) return EFI_NOT_FOUND;
  return FormatConfigHeader(variable.guid, name, BytesAt(path, MeasureDevicePath(path)));
}

Result<String> GetConfigHeader(const VariableRecord& variable) {
  const Handle driver = TRY(GetPackageListDriver(HandleOf(variable.handle)));
  return BuildConfigHeader(variable, variable.Name(), driver);
}

void AppendOffsetWidth(String& text, uint32_t offset, uint64_t width) {
  text += FormatStringUnbounded(u"&OFFSET=%x&WIDTH=%x", offset, width);
}

Status ValidateConfigResult(StringView result, bool nameValue) {
  static constexpr StringView kHeaderKeys[] = {u"GUID=", u"&NAME=", u"&PATH="};
  static constexpr StringView kBlockKeys[] = {u"&OFFSET=", u"&WIDTH=", kValueKey};
  size_t at = 0;
  const auto find = [&](StringView key) {
    at = result.find(key, at);
    return at != StringView::npos;
  };
  for (const StringView key : kHeaderKeys) {
    if (!find(key)) return EFI_NOT_FOUND;
  }
  if (nameValue) return EFI_SUCCESS;
  for (const StringView key : kBlockKeys) {
    if (!find(key)) return EFI_NOT_FOUND;
  }
  return EFI_SUCCESS;
}

Result<Bytes> DecodeNameValueAnswer(StringView answer, StringView name, uint32_t width) {
  const size_t pathEnd = EndOfPath(answer);
  if (pathEnd == StringView::npos) return EFI_NOT_FOUND;
  const String key = u"&" + String(name) + u"=";
  const size_t found = answer.find(key, pathEnd);
  if (found == StringView::npos) return EFI_NOT_FOUND;
  return DecodeNameValueText(answer.substr(found + key.size()), width);
}

Result<Bytes> DecodeNameValueText(StringView digits, uint32_t width) {
  if (width <= kMaxNumberWidth) return ExactBytes(HexTextToBytesLE(digits), width);
  const String text = HexTextToUnicode(digits);
  return ExactBytes(ElementBytes(text), width);
}

Result<Bytes> ExtractVarStoreData(const VariableRecord& variable, uint32_t offset, uint32_t width) {
  String request = TRY(GetConfigHeader(variable));
  const bool nameValue = IsNameValue(variable);
  if (nameValue) {
    request += u"&" + variable.Name();
  } else {
    AppendOffsetWidth(request, offset, width);
  }

  PoolText result;
  const char16_t* progress = nullptr;
  Status status;
  // A driver that calls the browser from its ExtractConfig is answered for its own form set.
  const CallbackContextScope context(HandleOf(variable.handle), 0);
  {
    const ConfigCallScope call;
    if (nameValue) {
      HiiConfigAccessProtocol* access = TRY(ConfigAccessOf(HandleOf(variable.handle)));
      status = access->ExtractConfig(access, request.c_str(), &progress, &result.text);
    } else {
      HiiConfigRoutingProtocol* routing = TRY(Routing());
      status = routing->ExtractConfig(routing, request.c_str(), &progress, &result.text);
    }
  }
  if (status == EFI_NOT_FOUND && !nameValue) {
    if (Result<DirectRoute> direct = DriverOwnRoute(variable)) {
      FreePool(std::exchange(result.text, nullptr));
      String own = direct->header;
      AppendOffsetWidth(own, offset, width);
      const ConfigCallScope call;
      status = direct->access->ExtractConfig(direct->access, own.c_str(), &progress, &result.text);
    }
  }
  // The debug log tells what was asked of whom, not the bytes, which may hold secrets.
  DebugPrint(u"setup extract of %s %s -> %r", variable.Name(), request.substr(EndOfPath(request)), status);
  TRY(status);
  if (result.text == nullptr) return EFI_NOT_FOUND;
  TRY(ValidateConfigResult(result.View(), nameValue));
  if (nameValue) return DecodeNameValueAnswer(result.View(), variable.Name(), width);
  const StringView answer = result.View();
  return ExactBytes(HexTextToBytesLE(answer.substr(answer.find(kValueKey) + kValueKey.size())), width);
}

Status RouteVarStoreData(const VariableRecord& variable, ByteSpan data, uint32_t offset) {
  String configuration = TRY(GetConfigHeader(variable));
  if (IsNameValue(variable)) {
    configuration += u"&" + variable.Name() + u"=" + BufferToHexString(data) + u"&";
  } else {
    AppendOffsetWidth(configuration, offset, data.size());
    configuration += String(kValueKey) + BytesToHexText(data);
  }
  HiiConfigRoutingProtocol* routing = TRY(Routing());
  const char16_t* progress = nullptr;
  Status status;
  {
    const ConfigCallScope call;
    status = routing->RouteConfig(routing, configuration.c_str(), &progress);
  }
  DebugPrint(u"setup route of %s at %d, %d bytes -> %r", variable.Name(), offset, data.size(), status);
  if (status != EFI_NOT_FOUND || IsNameValue(variable)) return status;
  Result<DirectRoute> direct = DriverOwnRoute(variable);
  if (!direct) return status;
  const String own = direct->header + configuration.substr(EndOfPath(configuration));
  const ConfigCallScope call;
  return direct->access->RouteConfig(direct->access, own.c_str(), &progress);
}

Status ApplyRefConfigString(const ControlRecord& control) {
  const uint8_t* opcode = control.Opcode();
  if (opcode == nullptr) return EFI_UNSUPPORTED;
  if (ReadAt<IfrOpHeader>(ByteSpan(opcode, sizeof(IfrOpHeader)), 0).ValueOr(IfrOpHeader{}).Length() !=
      sizeof(IfrActionOp))
    return EFI_SUCCESS;
  const StringId id = OpcodeFields<IfrActionOp>(OpcodeOf(control)).questionConfig;
  if (id == 0 || id == kInvalidStringId) return EFI_SUCCESS;
  const String configuration = GetHiiString(HandleOf(control.handle), id).ValueOr({});
  if (configuration.empty()) return EFI_SUCCESS;
  HiiConfigRoutingProtocol* routing = TRY(Routing());
  const char16_t* progress = nullptr;
  const ConfigCallScope call;
  return routing->RouteConfig(routing, configuration.c_str(), &progress);
}

Status InvokeConfigAccessCallback(HiiHandle handle, uint16_t questionId, uint64_t value) {
  HiiConfigAccessProtocol* access = TRY(ConfigAccessOf(handle));
  uint8_t typed[kIfrTypeValueSize] = {};
  StoreLittleEndian(typed, value);
  BrowserActionRequest request = BrowserActionRequest::None;
  // The driver's answer and its action request are not looked at.
  {
    const ConfigCallScope call;
    access->Callback(access, BrowserAction::Changed, questionId, kIfrTypeNumSize64,
                     reinterpret_cast<IfrTypeValue*>(typed), &request);
  }
  // The driver may have rebuilt its forms; inside an event that waits for the setup loop.
  if (HiiNotificationsPending() && CurrentTpl() == TPL_APPLICATION) ProcessHiiNotifications();
  return EFI_SUCCESS;
}

}  // namespace foyer
