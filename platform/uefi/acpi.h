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

// The common header of every ACPI system description table.
struct [[gnu::packed]] AcpiTableHeader {
  char signature[4];
  uint32_t length;
  uint8_t revision;
  uint8_t checksum;
  char oemId[6];
  char oemTableId[8];
  uint32_t oemRevision;
  char creatorId[4];
  uint32_t creatorRevision;
};
static_assert(sizeof(AcpiTableHeader) == 36);

// The platform's view of the installed tables, each with the key that AcpiTableProtocol uninstalls it by. Only
// the first member is used here.
struct AcpiSdtProtocol {
  static constexpr Guid kGuid = "EB97088E-CFDF-49C6-BE4B-D906A5B20E86"_guid;
  uint32_t acpiVersion;
  // The index-th installed table; EFI_NOT_FOUND past the last.
  Status(EFIAPI* GetAcpiTable)(size_t index, const AcpiTableHeader** table, uint32_t* version, size_t* key);
};

}  // namespace foyer
