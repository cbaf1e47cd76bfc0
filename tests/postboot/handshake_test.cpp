#include "postboot/handshake/handshake.h"

#include "postboot/boot/boot_flow.h"
#include "postboot/handshake/boot_flows.h"
#include "postboot/post/post_protocol.h"
#include "tests/postboot/boot_fixture.h"

namespace foyer::test {
namespace {

using testing::ElementsAre;

class HandshakeTest : public BootFixture {
 protected:
  void SetUp() override {
    BootFixture::SetUp();
    PutProgram(*nvme, u"\\one.efi", u"one");
    PutProgram(*nvme, u"\\two.efi", u"two", EFI_LOAD_ERROR);
    PutProgram(*sata, u"\\three.efi", u"three");
    PutOption(1, FileOn(*nvme, u"\\one.efi"), 1, u"first");
    PutOption(2, FileOn(*nvme, u"\\two.efi"));
    PutOption(3, FileOn(*sata, u"\\three.efi"));
  }

  void Handshake() {
    firmware.Start([this] { result = PostHandshake(); });
  }

  Status result = EFI_ABORTED;
};

TEST_F(HandshakeTest, BootNextGoesFirstOnceThenEveryActiveOptionInOrder) {
  PutOption(4, FileOn(*sata, u"\\three.efi"), 0);
  PutOrder({2, 1, 4, 3});
  firmware.runtime.Set(kBootNext, kPersistentRuntime, BytesOf(uint16_t{3}));
  Handshake();

  EXPECT_THAT(Programs(), ElementsAre(u"three", u"two", u"one", u"three"));
  EXPECT_EQ(launches[0].bootCurrent, 3);
  EXPECT_EQ(launches[2].bootCurrent, 1);
  EXPECT_EQ(launches[2].loadOptions, u"first");
  EXPECT_FALSE(firmware.runtime.Find(kBootNext));
  EXPECT_FALSE(firmware.runtime.Find(kBootCurrent));
  EXPECT_EQ(firmware.events.WatchdogSeconds(), 0u);

  // Setup cannot be shown in this image, so the machine waits for a key, then tries the order again.
  EXPECT_TRUE(firmware.Running());
  firmware.Press(Key(u'x'));
  EXPECT_THAT(Programs(), ElementsAre(u"three", u"two", u"one", u"three", u"two", u"one", u"three"));
}

TEST_F(HandshakeTest, ABootNextOfAnotherSizeStaysUnused) {
  PutOrder({1});
  firmware.runtime.Set(kBootNext, kPersistentRuntime, BytesOf(uint32_t{3}));
  Handshake();
  EXPECT_THAT(Programs(), ElementsAre(u"one"));
  EXPECT_TRUE(firmware.runtime.Find(kBootNext));
}

TEST_F(HandshakeTest, TheTimeoutWaitsForItsTimeAndASetupKeyEndsItWithoutBooting) {
  PutOrder({3});
  firmware.runtime.Set(kTimeout, kPersistentRuntime, BytesOf(uint16_t{2}));
  Handshake();
  EXPECT_TRUE(launches.empty());
  firmware.RunFor(Seconds(2));
  EXPECT_THAT(Programs(), ElementsAre(u"three"));

  launches.clear();
  Reboot();
  firmware.runtime.Set(kTimeout, kPersistentRuntime, BytesOf(uint16_t{0xFFFF}));
  PutOrder({3});
  Handshake();
  firmware.RunFor(Seconds(30));
  EXPECT_TRUE(launches.empty());
  firmware.Press(Key::Del);
  EXPECT_TRUE(launches.empty());
  EXPECT_EQ(GetPostStatus(), PostStatus::kSetup);
}

TEST_F(HandshakeTest, WithNothingToBootTheMessageRepeatsUntilASetupKey) {
  PutOrder({});
  WriteBootFlowVariable(5);
  Handshake();
  EXPECT_EQ(GetPostStatus(), PostStatus::kNoBootOption);
  firmware.Press(Key(u'x'));
  firmware.Press(Key::Del);
  EXPECT_EQ(GetPostStatus(), PostStatus::kSetup);
  EXPECT_TRUE(launches.empty());
}

TEST_F(HandshakeTest, HandingTheBootBackWithASetupKeyEndsTheHandshake) {
  PutOrder({1});
  WriteBootFlowVariable(kBootFlowHandBack);
  firmware.keyboard.Queue(Key::Del);
  Handshake();
  EXPECT_FALSE(firmware.Running());
  EXPECT_EQ(result, EFI_UNSUPPORTED);
  EXPECT_EQ(ReadBootFlowVariable(), 0u);
  EXPECT_TRUE(launches.empty());
}

TEST_F(HandshakeTest, AFirmwareUiRequestOpensSetupOnItsPageAndAStayFlowNeverBoots) {
  PutOrder({1});
  WriteBootFlowVariable(kBootFlowFirmwareUi);
  Handshake();
  EXPECT_NE(SetupStartPage, kNoStartPage);
  EXPECT_EQ(GetPostStatus(), PostStatus::kSetup);
  EXPECT_TRUE(launches.empty());

  Reboot();
  launches.clear();
  SetupStartPage = kNoStartPage;
  PutOrder({1});
  WriteBootFlowVariable(1);
  Handshake();
  firmware.Press(Key(u'x'));
  firmware.Press(Key(u'y'));
  EXPECT_TRUE(StayInSetup);
  EXPECT_TRUE(launches.empty());
}

TEST_F(HandshakeTest, ANestedCallOnlyAsksForSetupAndARestrictedOneIsRefused) {
  Status nested = EFI_ABORTED;
  sata->Put(u"\\nest.efi", firmware.images.Define("nest", [&nested](Handle) {
    nested = PostHandshake();
    return EFI_SUCCESS;
  }));
  PutOption(5, FileOn(*sata, u"\\nest.efi"));
  PutOrder({5, 1});
  SystemAccessLevel = AccessLevel::kRestricted;
  Handshake();
  EXPECT_EQ(nested, EFI_UNSUPPORTED);
  // The outer handshake goes on with the next option.
  EXPECT_THAT(Programs(), ElementsAre(u"one"));
}

}  // namespace
}  // namespace foyer::test
