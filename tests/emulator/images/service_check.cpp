// Board code's view of setup through the engine's service protocol. Each time setup has its values ready, the
// driver reports the POST delay of the board's "Setup" store as the engine holds it, and then changes the engine's
// copy: on its first two entries it raises the delay, on the third it has the engine load its optimal defaults.
// The user's keys decide whether setup saves any of it.

#include "platform/protocols/engine_service.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/services/variable.h"
#include "platform/uefi/image.h"

namespace foyer {
namespace {

constexpr Guid kSetupGuid = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
constexpr size_t kPostDelay = 2016;
// How many entries this driver has seen, kept over the reboots.
constexpr VariableName kEntries{u"ServiceCheckEntries", "6A0E4C21-93D7-4B58-8F1A-2C6E9B7D0F31"_guid};
constexpr uint32_t kKept = 7;  // non-volatile, boot and runtime access
constexpr uint8_t kLoadDefaultsEntry = 2;

int Shown(const uint8_t* byte) { return byte != nullptr ? *byte : -1; }

void EFIAPI OnServiceReady(EventHandle, void*) {
  auto* service = LocateProtocol<EngineServiceProtocol>();
  if (service == nullptr) return;
  void* value = nullptr;
  size_t size = 0;
  uint8_t* delay = Succeeded(service->ServiceFindVariable(u"Setup", &kSetupGuid, &value, &size)) && size > kPostDelay
                       ? static_cast<uint8_t*>(value) + kPostDelay
                       : nullptr;
  const uint8_t entry = ReadVariableAs<uint8_t>(kEntries).ValueOr(0);
  WriteVariableAs(kEntries, kKept, static_cast<uint8_t>(entry + 1));
  DebugPrint(u"service entry=%d setup=%d", entry, Shown(delay));
  if (entry < kLoadDefaultsEntry) {
    if (delay != nullptr) *delay = static_cast<uint8_t>(*delay + 1);
  } else {
    service->ServiceLoadDefaults(nullptr, nullptr, nullptr);
  }
  DebugPrint(u"service changed setup=%d", Shown(delay));
}

Event ready;

}  // namespace

Status ImageMain(Handle, SystemTable*) {
  // The engine signals this each time setup has prepared its pages.
  auto watch = Event::OnProtocol(EngineServiceProtocol::kReadyEvent, OnServiceReady);
  if (!watch) return watch.status();
  ready = std::move(*watch);
  DebugPrint(u"service watching");
  return EFI_SUCCESS;
}

}  // namespace foyer
