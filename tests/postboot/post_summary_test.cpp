#include "postboot/post/post_summary.h"

#include <cstring>
#include <vector>

#include "engine/hooks/hooks.h"
#include "platform/protocols/post_messages.h"
#include "platform/protocols/setup_stores.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "postboot/handshake/handshake.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

// A type 17 record of `length` bytes with a size, an extended size, a memory type and a speed.
std::vector<uint8_t> MemoryDevice(uint8_t length, uint16_t size, uint32_t extended, uint8_t type, uint16_t speed) {
  std::vector<uint8_t> record(std::max<size_t>(length, 34));
  record[0] = 17;
  record[1] = length;
  std::memcpy(&record[12], &size, 2);
  record[18] = type;
  std::memcpy(&record[28], &extended, 4);
  std::memcpy(&record[32], &speed, 2);
  return record;
}

TEST(PostSummaryTest, MemorySizesCountInMegabytesWhateverTheirForm) {
  const std::vector<std::vector<uint8_t>> devices = {
      MemoryDevice(40, 8192, 0, 26, 2400),        // 8 GiB of DDR4
      MemoryDevice(40, 0x7FFF, 40960, 24, 0),     // extended size; no speed keeps the last one
      MemoryDevice(40, 0xFFFF, 999, 26, 0),       // unknown size
      MemoryDevice(40, 0x8000 | 2048, 0, 1, 0),   // 2048 KiB
      MemoryDevice(21, 0x7FFF, 77777, 30, 3200),  // too short to hold the extended size or the speed
  };
  std::vector<ByteSpan> records;
  for (const auto& device : devices) records.emplace_back(device.data(), device.size());
  const MemorySummary summary = SumMemoryDevices(records);
  EXPECT_EQ(summary.megabytes, 8192u + 40960 + 2);
  EXPECT_EQ(summary.speed, 2400);
  EXPECT_EQ(MemoryTypeName(summary.type), u"LPDDR4");
  EXPECT_EQ(MemoryTypeName(7), u"Unknown");
}

TEST(PostSummaryTest, OneDeviceIsSingularAndMoreArePlural) {
  EXPECT_EQ(UsbCountText({.keyboards = 2, .mice = 1, .reserved = 0, .drives = 0, .hubs = 3, .reserved2 = {}}),
            u"USB Devices total: 0 Drive, 2 Keyboards, 1 Mouse, 3 Hubs");
}

// The board's message printer with one error of our choosing in its list.
PostErrorRecord Error{};
std::u16string Printed;
PostMessageProtocol Messages{
    .reserved0 = 0,
    .summaryRequested = 0,
    .showErrors = 1,
    .reserved1 = {},
    .Refresh = Efi([]() -> Status { return EFI_SUCCESS; }),
    .PrintLine = Efi([](const char16_t* text) -> Status {
      Printed += text;
      Printed += u"\n";
      return EFI_SUCCESS;
    }),
    .NewLine = Efi([]() -> Status { return EFI_SUCCESS; }),
    .reserved2 = nullptr,
    .SetFirstTextRow = Efi([](size_t) -> Status { return EFI_SUCCESS; }),
    .SetTextGeometry = Efi([](size_t, size_t) -> Status { return EFI_SUCCESS; }),
    .GetTextGeometry = Efi([](size_t* columns, size_t* rows) -> Status {
      *columns = 100;
      *rows = 31;
      return EFI_SUCCESS;
    }),
    .reserved3 = nullptr,
    .GetErrorList = Efi([]() -> PostErrorRecord* { return &Error; }),
};

class PostErrorsTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    for (const Handle handle : LocateHandles<PostMessageProtocol>()) {
      UninstallInterface(handle, PostMessageProtocol::kGuid, HandleProtocol<PostMessageProtocol>(handle));
    }
    Handle handle = nullptr;
    ASSERT_EQ(InstallProtocol(handle, Messages), EFI_SUCCESS);
    // The F1 and F2 prompts are asked for.
    Result<Bytes> setup = ReadVariableAlloc({kSetupStore.name.data(), kSetupStore.guid});
    ASSERT_TRUE(setup && setup->size() > 2017);
    (*setup)[2017] = 1;
    ASSERT_EQ(WriteVariable({kSetupStore.name.data(), kSetupStore.guid}, kPersistentBoot,
                            ByteSpan(setup->data(), setup->size())),
              EFI_SUCCESS);
    Printed.clear();
  }
};

TEST_F(PostErrorsTest, WithoutAKeyboardAnErrorThatAsksForAKeyPrintsItsPromptAndBootsOn) {
  constexpr VariableName kOverclock{u"VARSTORE_OCMR_SETTINGS_NAME", "A3A3B874-7636-4182-BA1E-F52C584494E3"_guid};
  static int shown = 0;
  shown = 0;
  Result<Event> listener =
      Event::OnProtocol("7026D6F4-44D6-4339-895D-CD5657CFF318"_guid, Efi([](EventHandle, void*) { ++shown; }));
  ASSERT_TRUE(listener);
  const int registered = shown;  // a protocol notify is signalled once when it is made
  const struct {
    uint32_t type;
    const char16_t* prompt;
  } cases[] = {
      {1, u"Press F3 to unlock limits for increased performance."},  // CPU power limits
      {5, u"Press F1 to Run SETUP"},                                 // SATA mode
  };
  System().conIn = nullptr;
  for (const auto& c : cases) {
    Error = {};
    Error.errorClass = 5;
    Error.type = c.type;
    std::memcpy(Error.message, "Drive mode", 11);
    std::vector<uint8_t> overclock(32, 7);
    ASSERT_EQ(WriteVariable(kOverclock, kPersistentBoot, ByteSpan(overclock.data(), overclock.size())), EFI_SUCCESS);
    SetupRequested = false;
    Printed.clear();
    RunHook(HOOK_HANDSHAKE_START);
    EXPECT_NE(Printed.find(c.prompt), std::u16string::npos) << c.type;
    EXPECT_FALSE(SetupRequested) << c.type;
    const Result<Bytes> after = ReadVariableAlloc(kOverclock);
    ASSERT_TRUE(after);
    EXPECT_EQ((*after)[16], 7) << "nobody chose the limits";
  }
  EXPECT_EQ(shown - registered, 2) << "the summary tells its listeners each time";
}

}  // namespace
}  // namespace foyer::test
