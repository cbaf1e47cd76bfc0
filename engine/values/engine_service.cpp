#include "engine/values/engine_service.h"

#include "engine/strings/strings.h"
#include "engine/upcalls.h"
#include "engine/values/save.h"
#include "engine/values/variable_storage.h"
#include "platform/services/protocol.h"
#include "platform/services/system.h"
#include "strings/foyer/values.h"

namespace foyer {
namespace {

EngineServiceProtocol service{};

Status EFIAPI ServiceGetEngineTables(EngineTables* tables) {
  if (tables == nullptr) return EFI_INVALID_PARAMETER;
  VariableCache* current = CurrentValues();
  tables->values = current != nullptr ? current->Table() : nullptr;
  tables->variables = Forms().variables.Block().data();
  return EFI_SUCCESS;
}

Status EFIAPI WriteByIndex(uint32_t index, const void* buffer, size_t size) {
  if (buffer == nullptr) return EFI_INVALID_PARAMETER;
  return WriteVariableByIndex(index, BytesAt(buffer, size));
}

void* EFIAPI ReadByIndex(uint32_t index, size_t* size) {
  Bytes value = ReadVariableByIndex(index);
  if (size != nullptr) *size = value.size();
  return value.empty() ? nullptr : value.Release();
}

// A message descriptor as callers lay it out: the title's string id at byte 2, the HII handle at 8 (all bits set for
// our own strings), the text's string id at 16.
constexpr size_t kDescriptorSize = 24, kDescriptorTitle = 2, kDescriptorHandle = 8, kDescriptorText = 16;

uint8_t EFIAPI ServiceShowMessageBox(const void* descriptor, uint8_t boxType) {
  if (descriptor == nullptr) return kNoAnswer;
  const ByteSpan bytes = BytesAt(descriptor, kDescriptorSize);
  const auto title = static_cast<StringId>(LoadLittleEndian(bytes.subspan(kDescriptorTitle, sizeof(StringId))));
  const auto text = static_cast<StringId>(LoadLittleEndian(bytes.subspan(kDescriptorText, sizeof(StringId))));
  const auto handle = reinterpret_cast<HiiHandle>(LoadLittleEndian(bytes.subspan(kDescriptorHandle, sizeof(uint64_t))));
  const Result<String> titleText = GetHiiString(handle, title);
  const Result<String> bodyText = GetHiiString(handle, text);
  if (!titleText || !bodyText) return kNoAnswer;
  return ShowEngineMessageBox(*titleText, *bodyText, boxType);
}

Status EFIAPI ServiceFindVariable(const char16_t* name, const Guid* guid, void** value, size_t* size) {
  if (name == nullptr || guid == nullptr || value == nullptr || size == nullptr) return EFI_INVALID_PARAMETER;
  VariableCache* current = CurrentValues();
  if (current == nullptr || !Forms().variables.Present()) return EFI_NOT_FOUND;
  for (uint32_t index = 0; index < VariableCount(); ++index) {
    const VariableRecord* variable = FindVariableRecord(index);
    if (variable == nullptr || variable->guid != *guid || !variable->HasName(name)) continue;
    if (!current->Contains(index) || current->Value(index).empty()) return EFI_NOT_FOUND;
    *value = current->Entry(index).data();  // the cache's own buffer: a write through it is the new value
    *size = current->Entry(index).size();
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

uint64_t EFIAPI ServiceGetEditState() { return &EditStateWord != nullptr ? EditStateWord : 0; }

uint64_t EFIAPI Reserved() { return 0; }

void* EFIAPI ServiceShowEditBox(HiiHandle handle, StringId title, StringId prompt, char16_t* buffer, size_t maximum) {
  if (ShowEditBox != nullptr) ShowEditBox(handle, title, prompt, buffer, maximum);
  return nullptr;
}

Status EFIAPI ServiceLaunchUserProfile(void* callback) {
  const bool listed = RefreshUsbVolumeList != nullptr && Succeeded(RefreshUsbVolumeList());
  if (!listed || CountUsbVolumes == nullptr || CountUsbVolumes() == 0) {
    if (FreeUsbVolumeList != nullptr) FreeUsbVolumeList();
    ShowEngineMessageBox(OwnText(str::kProfileUnavailableTitle), OwnText(str::kProfileUnavailableText), kOkButton);
    return EFI_LOAD_ERROR;
  }
  if (RunUserProfilePage == nullptr) return EFI_UNSUPPORTED;
  return RunUserProfilePage(callback);
}

uint64_t EFIAPI ServiceLoadDefaults(void*, void*, void*) {
  const VariableCache* defaults = OptimalDefaults();
  if (defaults == nullptr) return static_cast<uint64_t>(EFI_NOT_READY);
  return LoadDefaultsConfirmed(*defaults);
}

}  // namespace

EngineServiceProtocol& EngineService() {
  service = {ServiceGetEngineTables, WriteByIndex, ReadByIndex,        ServiceShowMessageBox,    ServiceFindVariable,
             ServiceGetEditState,    Reserved,     ServiceShowEditBox, ServiceLaunchUserProfile, ServiceLoadDefaults};
  return service;
}

void InstallEngineServiceProtocol() {
  Handle image = ImageHandle();
  // Already there from an earlier setup entry: nothing changes.
  InstallProtocol(image, EngineService());
  SignalNamedEvent(EngineServiceProtocol::kReadyEvent);
}

}  // namespace foyer
