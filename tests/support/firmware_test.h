#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/strings/strings.h"
#include "platform/base/text.h"
#include "platform/services/variable.h"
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

  // The machine started again in that language, written as setup writes it, so that the board keeps it over one
  // that a discard wrote before, and taken as the language in use.
  void RebootIn(const char* language) {
    firmware.runtime.Set(kPlatformLangVariable, kPersistentRuntime, TerminatedBytes(std::string(language)));
    Reboot();
    ASSERT_EQ(WriteVariable(kPlatformLangVariable, kPersistentRuntime, TerminatedBytes(std::string(language))),
              EFI_SUCCESS);
    SetCachedPlatformLang(language);
  }
};

}  // namespace foyer::test
