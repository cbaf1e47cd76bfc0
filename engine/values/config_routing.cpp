#include "engine/values/config_routing.h"

#include "engine/strings/strings.h"
#include "engine/values/form_updates.h"
#include "platform/base/format.h"
#include "platform/base/hex.h"
#include "platform/services/device_path.h"
#include "platform/services/protocol.h"

namespace foyer {

bool ConfigCallActive = false;

namespace {

constexpr size_t kIfrTypeValueSize = 22;
constexpr uint8_t kIfrTypeNumSize64 = 3;
constexpr size_t kMaxNumberWidth = 8;

// An ACTION opcode with its QuestionConfig string id.
constexpr size_t kActionWithConfigLength = 15;
constexpr size_t kActionConfigOffset = 13;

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

Result<String> GetConfigHeader(const VariableRecord& variable) {
  const Handle driver = TRY(GetPackageListDriver(HandleOf(variable.handle)));
  const auto* path = static_cast<const DevicePathProtocol*>(TRY(HandleInterface(driver, DevicePathProtocol::kGuid)));
  if (path == nullptr || Failed(ValidateDevicePath(path))) return EFI_NOT_FOUND;
  return FormatConfigHeader(variable.guid, variable.Name(), BytesAt(path, MeasureDevicePath(path)));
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
  const StringView digits = answer.substr(found + key.size());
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
    request += FormatStringUnbounded(u"&OFFSET=%x&WIDTH=%x", offset, width);
  }

  PoolText result;
  const char16_t* progress = nullptr;
  Status status;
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
    configuration +=
        FormatStringUnbounded(u"&OFFSET=%x&WIDTH=%x", offset, data.size()) + String(kValueKey) + BytesToHexText(data);
  }
  HiiConfigRoutingProtocol* routing = TRY(Routing());
  const char16_t* progress = nullptr;
  const ConfigCallScope call;
  return routing->RouteConfig(routing, configuration.c_str(), &progress);
}

Status ApplyActionConfigString(const ControlRecord& control) {
  const uint8_t* opcode = control.Opcode();
  if (opcode == nullptr) return EFI_UNSUPPORTED;
  if ((opcode[1] & 0x7F) != kActionWithConfigLength) return EFI_SUCCESS;
  const StringId id = static_cast<StringId>(opcode[kActionConfigOffset] | opcode[kActionConfigOffset + 1] << 8);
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
  // The driver may have rebuilt its forms.
  if (HiiNotificationsPending()) ProcessHiiNotifications();
  return EFI_SUCCESS;
}

}  // namespace foyer
