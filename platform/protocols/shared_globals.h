#pragma once

#include "platform/uefi/system_table.h"

namespace foyer {

// Another driver's interface that may share the engine's globals and take over its dialogs. Foyer only calls it.
struct SharedGlobalsProtocol {
  static constexpr Guid kGuid = "113FD31A-BE8B-418B-B034-7EAFE5C60C99"_guid;

  // Which way ExchangeValue copies: the provider writes its value into the engine's variable.
  static constexpr uint8_t kProviderToEngine = 1;

  // Slots 0 to 11 take over the POST dialogs and the password box; the member that hands its dialog over gives the
  // slot its signature, as the dialog's own arguments.
  UnusedSlot dialogs[12];
  void(EFIAPI* Initialize)(Handle image, SystemTable* systemTable);
  UnusedSlot reserved13;
  Status(EFIAPI* ExchangeValue)(size_t id, uint8_t direction, void* first, void* second);
  // Mode 0 at POST, 1 at setup entry. Gives the access level: 0 refused, 1 restricted, 2 full.
  size_t(EFIAPI* CheckPassword)(size_t mode, size_t* attemptsAllowed, size_t reserved);
};
static_assert(sizeof(SharedGlobalsProtocol) == 16 * sizeof(void*));

}  // namespace foyer
