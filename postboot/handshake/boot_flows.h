#pragma once

// The boot flows: what the handshake does for each flow id before the boot-timeout wait, and when the boot order
// gives nothing.

#include <span>

#include "platform/base/status.h"
#include "platform/uefi/types.h"

namespace foyer {

struct [[gnu::packed]] BootFlowEntry;
using BootFlowFunction = Status (*)(BootFlowEntry& entry);

// One row of the flow table.
struct [[gnu::packed]] BootFlowEntry {
  static constexpr uint32_t kEndOfTable = 0xFFFFFFFF;
  uint32_t flow;
  uint16_t startClass, startSubclass, startForm;  // class 0: no start page
  uint8_t zero1[6];
  uint16_t message, messageSeconds;  // message 0: none
  uint8_t selectStartPage;
  uint8_t passStatusOn;        // 0: the entry answers EFI_UNSUPPORTED, which keeps the handshake in setup
  uint8_t fallbackNotStarted;  // the fallback answers EFI_NOT_STARTED instead of EFI_UNSUPPORTED
  uint8_t fallbackRemovable;   // the fallback boots removable media and, without secure boot, the shell
  uint8_t skipWait;            // skip the boot-timeout wait and cancel a setup request
  uint8_t zero2[7];
  BootFlowFunction function;
};
static_assert(sizeof(BootFlowEntry) == 40);

// A flow's entry of the table, which ends in kEndOfTable. Writable: a board key's function is filled in when it
// matches.
BootFlowEntry* FindBootFlowEntry(uint32_t flow);

// The page setup opens on, or kNoStartPage.
inline constexpr uint16_t kNoStartPage = 0xFFFF;
extern uint16_t SetupStartPage;

// The hot-key option that a Key#### match recorded, or kNoHotkeyOption.
inline constexpr uint16_t kNoHotkeyOption = 0xFFFF;
extern uint16_t HotkeyBootOption;

Status RunBootFlowEntry();
Status BootFlowBootRemovable();
void SelectBootFlowStartPage(const BootFlowEntry& entry);

// A flow's message, in a box that stays until its time-out or a key answers it.
void ShowBootFlowMessage(const BootFlowEntry& entry);
// The time-out's notify: it only ends the wait, and the box goes where it was shown.
void EFIAPI CloseBootFlowMessage(EventHandle event, void* showing);

// Another driver's: its second member hands over a BMP and the place for it, its first does the work whose progress
// the bar under the picture shows.
struct FlowImageProviderProtocol {
  static constexpr Guid kGuid = "8FE545E5-DCA9-4D52-BFCD-8F13E717015F"_guid;
  Status(EFIAPI* Run)(FlowImageProviderProtocol* self);
  Status(EFIAPI* GetImage)(FlowImageProviderProtocol* self, size_t* x, size_t* y, const uint8_t** image);
};
Status ShowFlowImageWithProgress(BootFlowEntry& entry);

}  // namespace foyer
