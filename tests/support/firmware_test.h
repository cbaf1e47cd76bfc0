#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/machine.h"
#include "tests/support/printers.h"

namespace foyer::test {

// A machine with nothing of ours started on it, and an empty volume.
class FirmwareTest : public testing::Test {
 protected:
  Firmware firmware;
};

// A machine with our volume, on which the board and Foyer have started.
class DriverTest : public FirmwareTest {
 protected:
  void SetUp() override {
    LoadAssets(firmware);
    ASSERT_EQ(StartDrivers(firmware), EFI_SUCCESS);
  }

  void Reboot() {
    firmware.Reboot();
    ASSERT_EQ(StartDrivers(firmware), EFI_SUCCESS);
  }
};

}  // namespace foyer::test
