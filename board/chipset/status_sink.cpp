#include "board/chipset/status_sink.h"

#include "platform/hardware/clock.h"
#include "platform/hardware/cpu.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"

namespace foyer::board {
namespace {

constexpr uint16_t kDebugPort = 0x402;

StatusCodeRouterProtocol* router = nullptr;
Event exitEvent;

// Codes arrive at any task priority, so nothing here allocates.
void Put(std::string_view text) {
  for (const char c : text) cpu::Out(kDebugPort, 1, static_cast<uint8_t>(c));
}

void PutNumber(uint64_t value, unsigned base, int minimumDigits) {
  if (value >= base || minimumDigits > 1) PutNumber(value / base, base, minimumDigits - 1);
  Put(std::string_view("0123456789ABCDEF").substr(value % base, 1));
}

Status EFIAPI WriteStatusCode(uint32_t type, uint32_t value, uint32_t, const Guid*, const StatusCodeData* data) {
  const uint32_t kind = type & EFI_STATUS_CODE_TYPE_MASK;
  const bool hasText = data != nullptr && data->type == StatusCodeStringData::kGuid;
  if (kind == EFI_DEBUG_CODE && !hasText) return EFI_SUCCESS;

  PutNumber(NowMicroseconds(), 10, 1);
  if (kind == EFI_DEBUG_CODE) {
    Put(" debug ");
    Put(reinterpret_cast<const StatusCodeStringData*>(data)->text);
  } else {
    Put(kind == EFI_ERROR_CODE ? " error " : " progress ");
    PutNumber(value, 16, 2 * sizeof(value));
  }
  Put("\n");
  return EFI_SUCCESS;
}

}  // namespace

Status StartStatusSink() {
  CalibrateTimeStampCounter();
  router = TRY(RequireProtocol<StatusCodeRouterProtocol>());
  const EventNotify stop = Efi([](EventHandle, void*) { router->Unregister(WriteStatusCode); });
  exitEvent = TRY(Event::InGroup(kExitBootServicesEventGroup, stop, nullptr, TPL_NOTIFY));
  return router->Register(WriteStatusCode, TPL_HIGH_LEVEL);
}

}  // namespace foyer::board
