#pragma once

// Varstores that are not UEFI variables (buffer and name/value stores) are read and written through configuration
// strings: GUID, NAME and PATH in lower-case hex, values in upper-case hex with the last byte first.

#include "engine/forms/records.h"
#include "platform/uefi/hii.h"

namespace foyer {

// 1 while the engine is inside another driver's ExtractConfig, RouteConfig or Callback.
extern bool ConfigCallActive;

// Sets ConfigCallActive for one call and clears it afterwards only when it was clear before, so that it stays set
// through nested calls.
class ConfigCallScope {
 public:
  ConfigCallScope() : wasActive_(ConfigCallActive) { ConfigCallActive = true; }
  ~ConfigCallScope() {
    if (!wasActive_) ConfigCallActive = false;
  }
  ConfigCallScope(const ConfigCallScope&) = delete;
  ConfigCallScope& operator=(const ConfigCallScope&) = delete;

 private:
  bool wasActive_;
};

// "GUID=...&NAME=...&PATH=..." for a store; the path includes its end node.
String FormatConfigHeader(const Guid& guid, StringView name, ByteSpan devicePath);

// The header for a record under a name, from the device path of the driver that registered its form set.
Result<String> BuildConfigHeader(const VariableRecord& variable, StringView name, Handle driver);
// The header for a record under its own name, the driver found through the HII database.
Result<String> GetConfigHeader(const VariableRecord& variable);
// Appends a buffer store's range, "&OFFSET=...&WIDTH=...", to a request or a configuration.
void AppendOffsetWidth(String& text, uint32_t offset, uint64_t width);

// The driver handle behind a form set's package list.
Result<Handle> GetPackageListDriver(HiiHandle handle);

// Success when the result carries GUID, NAME and PATH in this order, and a buffer store's OFFSET, WIDTH and VALUE
// after them; EFI_NOT_FOUND otherwise.
Status ValidateConfigResult(StringView result, bool nameValue);

// The stored bytes of one range of a buffer store, or of the item of a name/value store: exactly `width` bytes, a
// shorter answer zero-extended.
Result<Bytes> ExtractVarStoreData(const VariableRecord& variable, uint32_t offset, uint32_t width);

// Stores the bytes through configuration routing.
Status RouteVarStoreData(const VariableRecord& variable, ByteSpan data, uint32_t offset);

// The value that follows "&<name>=" after the PATH field of a name/value answer, decoded into `width` bytes.
Result<Bytes> DecodeNameValueAnswer(StringView answer, StringView name, uint32_t width);
// A name/value store's hex value in `width` bytes: a number for 8 bytes or less, else the characters of a text.
Result<Bytes> DecodeNameValueText(StringView digits, uint32_t width);

// Sends an ACTION question's configuration string, when it has one, to configuration routing.
Status ApplyRefConfigString(const ControlRecord& control);

// Calls a form set's driver with CHANGED and a plain 64-bit value.
Status InvokeConfigAccessCallback(HiiHandle handle, uint16_t questionId, uint64_t value);

}  // namespace foyer
