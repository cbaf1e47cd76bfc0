#pragma once

// The screen of the graphical setup on a machine on which the board has started, with a variable list that the
// test chooses: popups are opened by a program that runs beside the test, which answers them with keys.

#include "platform/services/variable.h"
#include "tests/engine/values/values_fixture.h"
#include "tests/support/screen.h"

namespace foyer::test {

class PopupsTest : public ValuesTest {
 protected:
  static constexpr Guid kBoardGuid = "6A2F4E81-0C3B-4D5A-9E7F-1B2C3D4E5F60"_guid;
  static constexpr uint32_t kPlainPassword = 58;  // a password question of a board variable
  static constexpr uint32_t kSettings = 59;       // four bytes of settings
  static constexpr size_t kPasswordSize = 40;

  PopupsTest();
  ~PopupsTest() override;

  ByteVector Stored(StringView name, const Guid& guid = kBoardGuid) const {
    return firmware.runtime.Get({String(name).c_str(), guid});
  }

  // Runs the program beside the test and gives it the keys; false when it has not finished after them.
  template <typename... Keys>
  bool Answer(std::function<void()> program, Keys... keys) {
    firmware.Start(std::move(program));
    (firmware.Press(keys), ...);
    return !firmware.Running();
  }
};

}  // namespace foyer::test
