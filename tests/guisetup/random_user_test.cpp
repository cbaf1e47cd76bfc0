#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>

#include "guisetup/core/gui_setup.h"
#include "platform/protocols/board_settings.h"
#include "platform/services/variable.h"
#include "tests/support/firmware_test.h"
#include "textui/passwords/password_variable.h"

namespace foyer::test {
namespace {

using namespace gui;

constexpr size_t kDefaultEvents = 300;
constexpr unsigned kDefaultSeed = 20261229;
constexpr Duration kAfterEachEvent = Milliseconds(40);
constexpr int kDragSteps = 4;
constexpr int kAnswersToLeave = 5;

// Keys a user may press anywhere in setup, saving and resetting among them.
const Key kKeys[] = {Key::Up,
                     Key::Down,
                     Key::Left,
                     Key::Right,
                     Key::Enter,
                     Key::Enter,
                     Key::Esc,
                     Key::Tab,
                     Key::PageUp,
                     Key::PageDown,
                     Key::Home,
                     Key::End,
                     Key::Space,
                     Key::Backspace,
                     u'+',
                     u'-',
                     u'a',
                     u'7',
                     Key::F1,
                     Key::F2,
                     Key::F3,
                     Key::F5,
                     Key::F6,
                     Key::F7,
                     Key::F8,
                     Key::F9,
                     Key::F10,
                     Key::F12,
                     Key::Tab.With(EFI_SHIFT_STATE_VALID | EFI_LEFT_SHIFT_PRESSED)};

size_t FromEnvironment(const char* name, size_t otherwise) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : otherwise;
}

// A user who presses, clicks, drags and scrolls at random, from one seed. FOYER_RANDOM_EVENTS and
// FOYER_RANDOM_SEED choose a longer or another walk.
class RandomUserTest : public DriverTest {
 protected:
  void SetUp() override {
    firmware.tablet.Plug();
    DriverTest::SetUp();
    firmware.settleTime = kAfterEachEvent;
  }

  void Enter() {
    firmware.Start([] { GuiStart(); });
    ASSERT_TRUE(firmware.RunUntil([] { return InsideRun() && CurrentRun().currentFormPage != nullptr; }));
  }

  // The size of every non-volatile store outside the global variables, whose lists and languages may grow: a store
  // that settings live in never changes its size.
  std::map<String, size_t> StoreSizes() const {
    std::map<String, size_t> sizes;
    for (const auto& variable : firmware.runtime.Variables()) {
      if ((variable.attributes & EFI_VARIABLE_NON_VOLATILE) != 0 && variable.guid != kGlobalVariableGuid)
        sizes[variable.name] = variable.value.size();
    }
    return sizes;
  }

  // The walk cannot answer the password prompt that a password it set brings at the next power-on, so it forgets
  // them before one; the store keeps its size and everything else in it.
  void ForgetPasswords() {
    ByteVector store = firmware.runtime.Get(kPasswordVariableName);
    if (store.size() < kSecondPasswordOffset + kPasswordFieldSize) return;
    std::fill_n(store.begin() + kFirstPasswordOffset, kSecondPasswordOffset + kPasswordFieldSize, 0);
    firmware.runtime.Set(kPasswordVariableName, firmware.runtime.Find(kPasswordVariableName)->attributes, store);
  }

  void Act(std::mt19937& random) {
    std::uniform_int_distribution<int32_t> x(0, static_cast<int32_t>(firmware.display.Width()) - 1);
    std::uniform_int_distribution<int32_t> y(0, static_cast<int32_t>(firmware.display.Height()) - 1);
    switch (std::uniform_int_distribution<int>(0, 9)(random)) {
      case 0:
      case 1: {  // a click
        const int32_t atX = x(random), atY = y(random);
        firmware.tablet.Press(atX, atY);
        firmware.RunFor(kAfterEachEvent);
        firmware.tablet.Release(atX, atY);
        firmware.RunFor(kAfterEachEvent);
        break;
      }
      case 2: {  // a drag
        int32_t atX = x(random), atY = y(random);
        const int32_t toX = x(random), toY = y(random);
        firmware.tablet.Press(atX, atY);
        for (int step = 1; step <= kDragSteps; ++step) {
          firmware.RunFor(kAfterEachEvent);
          firmware.tablet.Press(atX + (toX - atX) * step / kDragSteps, atY + (toY - atY) * step / kDragSteps);
        }
        firmware.RunFor(kAfterEachEvent);
        firmware.tablet.Release(toX, toY);
        firmware.RunFor(kAfterEachEvent);
        break;
      }
      case 3: {  // a wheel step where the pointer is
        const int8_t step = std::bernoulli_distribution(0.5)(random) ? 1 : -1;
        firmware.tablet.Report(x(random), y(random), 0, step);
        firmware.RunFor(kAfterEachEvent);
        break;
      }
      default: firmware.Press(kKeys[std::uniform_int_distribution<size_t>(0, std::size(kKeys) - 1)(random)]); break;
    }
  }
};

TEST_F(RandomUserTest, SetupSurvivesARandomUserAndKeepsEveryStoreWhole) {
  const size_t events = FromEnvironment("FOYER_RANDOM_EVENTS", kDefaultEvents);
  const auto seed = static_cast<unsigned>(FromEnvironment("FOYER_RANDOM_SEED", kDefaultSeed));
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  const auto sizes = StoreSizes();
  std::mt19937 random(seed);

  Enter();
  size_t resets = 0, entries = 1;
  for (size_t event = 0; event < events; ++event) {
    Act(random);
    if (firmware.WasReset()) {
      ++resets;
      ForgetPasswords();
      Reboot();
    }
    if (!firmware.Running()) {
      ++entries;
      Enter();
    }
    ASSERT_FALSE(HasFailure()) << "after event " << event;
  }
  // A message box of a board tool keeps its own loop until it is answered, as a user would.
  for (int attempt = 0; attempt < kAnswersToLeave && firmware.Running(); ++attempt) {
    if (InsideRun()) QuitSetup(false);
    firmware.RunFor(kAfterEachEvent);
    if (firmware.Running()) firmware.Press(Key::Enter);
  }
  ASSERT_FALSE(firmware.Running());

  for (const auto& [name, size] : StoreSizes()) {
    const auto before = sizes.find(name);
    if (before != sizes.end()) EXPECT_EQ(size, before->second) << testing::PrintToString(name);
  }
  RecordProperty("resets", static_cast<int>(resets));
  RecordProperty("entries", static_cast<int>(entries));
}

}  // namespace
}  // namespace foyer::test
