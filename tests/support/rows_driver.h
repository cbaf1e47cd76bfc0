#pragma once

// A driver whose one form holds a page of fifty choices, each a byte of an EFI variable of its own: the page that
// the setup's speed is measured on.

#include "platform/services/device_path.h"
#include "platform/uefi/hii.h"

namespace foyer::test {

class RowsDriver {
 public:
  static constexpr Guid kFormSet = "3C1D7E2A-5B60-4F84-9A1E-7D2C3B4A5F61"_guid;
  static constexpr Guid kStoreGuid = "3C1D7E2A-5B60-4F84-9A1E-7D2C3B4A5F62"_guid;
  static constexpr uint16_t kRows = 50;

  // Installs the driver's handle and registers its forms.
  RowsDriver();

  HiiHandle Forms() const { return hii_; }

 private:
  Handle handle_ = nullptr;
  DevicePath path_;
  HiiHandle hii_ = nullptr;
};

}  // namespace foyer::test
