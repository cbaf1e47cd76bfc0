#pragma once

// The platform's ACPI table protocol, through which a driver publishes a table of its own.

#include "platform/uefi/types.h"

namespace foyer {

struct AcpiTableProtocol {
  static constexpr Guid kGuid = "FFE06BDD-6107-46A6-7BB2-5A9C7EC5275C"_guid;
  // The protocol copies the table; the key names the copy.
  Status(EFIAPI* InstallAcpiTable)(AcpiTableProtocol* self, const void* table, size_t size, size_t* key);
  Status(EFIAPI* UninstallAcpiTable)(AcpiTableProtocol* self, size_t key);
};

}  // namespace foyer
