/*
 * Runs the checking and programming of a BIOS image against a fake flash driver that records what
 * it is asked. The fixture owns the driver, and a test installs its protocol before the sequence
 * looks it up; flags such as `accepts` and `programs` choose the outcome. Programming reports
 * through the Recorder, while a check is judged by its status, by the protocol in place afterwards
 * and by the images that were started. The boot-mode tests hand an image over in a block list and
 * compare the pointer the driver received.
 */
#include "boardtools/update/flash_sequence.h"

#include "boardtools/update/update_sequence.h"
#include "platform/protocols/console.h"
#include "platform/protocols/platform_hooks.h"
#include "platform/services/protocol.h"
#include "platform/services/system.h"
#include "tests/boardtools/firmware_builder.h"
#include "tests/boardtools/quiet_page.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

using namespace bios;

// A flash driver that programs in three stages and counts its work down from 30.
struct FakeFlashDriver {
  // Validate and Update are plain functions that the protocol calls, so they find their object
  // here. The driver constructed last is the one they serve, which allows one at a time.
  static inline FakeFlashDriver* self = nullptr;

  // `info` is declared later, so nothing but its address may be used here; the constructor fills
  // it in. The protocol and `info` point into this object, so a copy would still refer to the
  // first one.
  BoardFlashProtocol protocol{0, &info, Update, Validate};
  FlashImageInfo info{};
  // The sequence has to store kControlWord here through info.control before it calls the driver;
  // both callbacks check it.
  uint32_t control = 0;
  uint32_t remaining = 30;
  bool accepts = true;
  bool programs = true;
  bool rises = false;
  int validations = 0;
  int updates = 0;
  const void* validated = nullptr;
  // info.errorText points into this string, so a test that assigns a new text has to set the
  // pointer again.
  std::string error = "Area 2 did not verify";

  FakeFlashDriver() {
    self = this;
    info.versionMajor = "31";
    info.versionMinor = "01";
    info.buildDate = "02/19/2024";
    info.control = &control;
    info.remaining = &remaining;
    info.model = "B1";
    info.errorText = error.c_str();
  }

  // Zero accepts the image. The pointer is kept as well as the count, so a test can tell which
  // bytes were judged and not just that some were.
  static uint64_t EFIAPI Validate(const void* image, FlashProgressFunction, uint64_t argument,
                                  BoardFlashProtocol* protocol) {
    ++self->validations;
    self->validated = image;
    EXPECT_EQ(self->control, BoardFlashProtocol::kControlWord);
    EXPECT_EQ(argument, BoardFlashProtocol::kCallArgument);
    EXPECT_EQ(protocol, &self->protocol);
    return self->accepts ? 0 : 1;
  }

  static uint64_t EFIAPI Update(const void*, FlashProgressFunction progress, uint64_t) {
    EXPECT_EQ(self->control, BoardFlashProtocol::kControlWord);
    ++self->updates;
    // The last stage, 0x42, has no text of its own: the observer gets two stage texts but three
    // steps of the bar.
    for (const uint8_t stage : {0xF1, 0xF2, 0x42}) {
      // The counter changes before the callback runs, because the sequence reads it from there:
      // 20, 10 and 0 in the normal case, or 40 at each stage when it rises.
      self->remaining = self->rises ? 40 : self->remaining - 10;
      FlashProgressRecord record{};
      record.stage = stage;
      progress(&record);
    }
    return self->programs ? 0 : 1;
  }
};

struct Recorder : FlashObserver {
  void ShowStage(FlashStageText text) override { stages.push_back(text); }
  void ShowProgress(uint64_t done, uint64_t total) override { bars.emplace_back(done, total); }
  void RunGuiLoopOnce() override { ++passes; }
  std::vector<FlashStageText> stages;
  std::vector<std::pair<uint64_t, uint64_t>> bars;
  int passes = 0;
};

class FlashSequenceTest : public FirmwareTest {
 protected:
  // Left to the tests, since some need a spell without a running driver or call the verification
  // on the protocol directly.
  void Install() { ASSERT_EQ(InstallProtocol(handle, driver.protocol), EFI_SUCCESS); }

  FakeFlashDriver driver;
  Handle handle = nullptr;
  Recorder recorder;
  String error;
  // These bytes hold no volume. The fake driver accepts them all the same, but a search for a
  // flash driver inside them finds nothing.
  const ByteVector image = ByteVector(64, 0xA5);
};

TEST_F(FlashSequenceTest, AnAcceptedImageIsProgrammedWithItsStagesAndBar) {
  Install();
  EXPECT_EQ(VerifyImageWithFlashProtocol(image, EFI_SUCCESS, driver.protocol), EFI_SUCCESS);
  EXPECT_EQ(UpdateBiosImage(image, recorder, error), EFI_SUCCESS);
  EXPECT_EQ(recorder.stages, (std::vector{FlashStageText::Area1, FlashStageText::Area2}));
  // The total is the counter's value before programming, 30, and the work done is 30 minus what
  // remains: 20 left shows as {10, 30}. The empty bar comes before the driver's first report.
  const std::vector<std::pair<uint64_t, uint64_t>> bars = {{0, 30}, {10, 30}, {20, 30}, {30, 30}};
  EXPECT_EQ(recorder.bars, bars);
  const FlashImageFacts facts = ReadFlashImageFacts(driver.protocol);
  EXPECT_EQ(facts.model + " " + facts.versionMajor + facts.versionMinor + " " + facts.date, "B1 3101 02/19/2024");
}

// A console whose input can be locked, which keeps the password it was locked with.
struct LockableConsole {
  // Static because the lock callback is a plain function; the value outlives a console object, so
  // the test clears it first.
  static inline std::u16string password;
  ConsoleControlProtocol protocol{nullptr, nullptr, Lock};
  static Status EFIAPI Lock(ConsoleControlProtocol*, const char16_t* with) {
    password = with;
    return EFI_SUCCESS;
  }
};

TEST_F(FlashSequenceTest, ProgrammingLocksTheConsolesInputFirst) {
  Install();
  LockableConsole console;
  LockableConsole::password.clear();
  Handle consoleHandle = nullptr;
  ASSERT_EQ(InstallProtocol(consoleHandle, console.protocol), EFI_SUCCESS);
  EXPECT_EQ(UpdateBiosImage(image, recorder, error), EFI_SUCCESS);
  EXPECT_EQ(LockableConsole::password.size(), 11u);
}

TEST_F(FlashSequenceTest, ARisingCounterMovesNoBarAndAFailureKeepsTheDriversText) {
  Install();
  driver.rises = true;
  driver.programs = false;
  driver.error = std::string(300, 'e');
  driver.info.errorText = driver.error.c_str();
  EXPECT_EQ(UpdateBiosImage(image, recorder, error), EFI_UNSUPPORTED);
  // A counter of 40 against a total of 30 would mean less than no work done, so those three
  // reports draw nothing.
  EXPECT_EQ(recorder.bars.size(), 1u);  // only the empty bar shown before the driver ran
  EXPECT_EQ(recorder.stages.size(), 2u);
  // The driver's 300 characters are cut to one less than kFlashErrorTextLength.
  EXPECT_EQ(error.size(), kFlashErrorTextLength - 1);

  (void)UninstallProtocol(handle, driver.protocol);
  EXPECT_EQ(UpdateBiosImage(image, recorder, error), EFI_NOT_FOUND);  // the utility tells of it in its own words
}

TEST_F(FlashSequenceTest, ARefusedOrTruncatedImageIsNeitherLoadedNorProgrammed) {
  driver.accepts = false;
  EXPECT_EQ(VerifyImageWithFlashProtocol(image, EFI_SUCCESS, driver.protocol), EFI_UNSUPPORTED);
  driver.accepts = true;

  // A capsule whose image size is larger than the file never reaches the driver.
  ByteWriter capsule;
  // The header claims 4096 bytes, but the capsule has 28 + 34 = 62.
  capsule.Write(kFirmwareCapsuleGuid).Write<uint32_t>(30).Write<uint32_t>(0).Write<uint32_t>(4096).Zeros(34);
  const int before = driver.validations;
  EXPECT_EQ(VerifyImageWithFlashProtocol(capsule.View(), EFI_SUCCESS, driver.protocol), EFI_UNSUPPORTED);
  EXPECT_EQ(driver.validations, before);

  // A file without a flash driver is not a BIOS; the running driver stays.
  Install();
  EXPECT_EQ(CheckBiosImage(image), EFI_NOT_FOUND);
  EXPECT_EQ(LocateProtocol<BoardFlashProtocol>(), &driver.protocol);
}

TEST_F(FlashSequenceTest, TheRunningDriverJudgesTheImageBeforeItsOwnDriverRuns) {
  const ByteVector bios = VolumeOf(
      {File(kFlashDriverFileGuid, FirmwareFileType::Driver, Sections({Section(SectionType::Pe32, Driver())}))});
  Install();
  driver.accepts = false;
  // The refusal comes back as EFI_SECURITY_VIOLATION here, while VerifyImageWithFlashProtocol
  // reports a refusal as EFI_UNSUPPORTED.
  EXPECT_EQ(CheckBiosImage(bios), EFI_SECURITY_VIOLATION);
  EXPECT_EQ(LocateProtocol<BoardFlashProtocol>(), &driver.protocol);

  // Accepted, but its driver does not load: the running one is back in place for the next file.
  driver.accepts = true;
  EXPECT_TRUE(Failed(CheckBiosImage(bios)));
  EXPECT_EQ(LocateProtocol<BoardFlashProtocol>(), &driver.protocol);
  // One call for the refused image and one for the accepted: the running driver judges both times.
  EXPECT_EQ(driver.validations, 2);
}

// The running driver here judges a capsule as the board's does, by the length its header claims; a driver file that
// runs says so.
TEST_F(FlashSequenceTest, OnlyTheBytesTheDriverJudgedAreWalkedAndADriverThatServesNothingGivesWayToTheOldOne) {
  int started = 0;
  // Loads and starts like a driver but installs nothing; `started` shows whether its code ever
  // ran.
  const ByteVector quiet = firmware.images.Define("serves nothing", [&](Handle) {
    ++started;
    return EFI_SUCCESS;
  });
  const auto volumeWith = [](const ByteVector& pe32) {
    return VolumeOf(
        {File(kFlashDriverFileGuid, FirmwareFileType::Driver, Sections({Section(SectionType::Pe32, pe32)}))});
  };
  const ByteVector good = Capsule(volumeWith(Driver()));
  ByteVector appended = good;
  // Rounds up to the next 4 KB boundary, where the image walk looks for volumes: the 144-byte
  // capsule grows to 4096 bytes and the foreign volume starts right there. Were the walk to go
  // past the claimed length, it would find that driver.
  appended.resize((good.size() + 4095) / 4096 * 4096);
  const ByteVector foreign = volumeWith(quiet);
  appended.insert(appended.end(), foreign.begin(), foreign.end());
  ByteVector trailing = good;
  trailing.push_back(0);
  Install();
  for (const ByteVector& misSized : {appended, trailing}) {
    EXPECT_EQ(CheckBiosImage(misSized), EFI_SECURITY_VIOLATION);
    // The wrong length alone refuses the file, before the running driver is asked.
    EXPECT_EQ(driver.validations, 0);
  }
  EXPECT_EQ(started, 0);

  // Accepted and started, but it installs no flash protocol: the running driver is back for the next file.
  EXPECT_EQ(CheckBiosImage(Capsule(foreign)), EFI_NOT_FOUND);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(LocateProtocol<BoardFlashProtocol>(), &driver.protocol);
  driver.accepts = false;
  EXPECT_EQ(CheckBiosImage(Capsule(foreign)), EFI_SECURITY_VIOLATION);
  // Still one: a refused image's driver is not started, although the same file was started a
  // moment ago.
  EXPECT_EQ(started, 1);

  // Refused by the platform's image verification, which hands back a handle all the same: it is unloaded.
  driver.accepts = true;
  // Taken before the check, so an image left loaded afterwards would show as a higher count.
  const size_t loadedBefore = firmware.images.LoadedCount();
  const auto start = [&](Handle) {
    ++started;
    return EFI_SUCCESS;
  };
  const ByteVector unverified = firmware.images.Define("unverified", start, EFI_SECURITY_VIOLATION);
  EXPECT_EQ(CheckBiosImage(Capsule(volumeWith(unverified))), EFI_SECURITY_VIOLATION);
  EXPECT_EQ(firmware.images.LoadedCount(), loadedBefore);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(LocateProtocol<BoardFlashProtocol>(), &driver.protocol);
}

constexpr uint16_t kHobHandoff = 0x0001, kHobGuidExtension = 0x0004, kHobCapsule = 0x000B, kHobEnd = 0xFFFF;
constexpr Guid kUpdateCapsule = "0C32D15E-7585-53EB-BAA1-1288531C39D9"_guid;
constexpr Guid kRecoveryHob = "B9BE87CA-1AA6-4AB4-92DD-068BAA8239A1"_guid;
// The outer header is a GUID and three 32-bit words, 16 + 12 = 28. The inner one adds a 16-bit
// offset and two zero bytes, which makes 32.
constexpr uint32_t kOuterHeader = 28, kInnerHeader = 32;

// The boot-mode path takes the image from the hand-off blocks; a refusing running driver shows which bytes it was
// given, and that nothing was programmed.
class BootModeUpdateTest : public FlashSequenceTest {
 protected:
  void SetUp() override {
    Install();
    // A refusal ends the path right after the judgement, so the tests see what was handed over
    // without anything being loaded or programmed.
    driver.accepts = false;
    const ByteVector volume = VolumeOf(
        {File(kFlashDriverFileGuid, FirmwareFileType::Driver, Sections({Section(SectionType::Pe32, Driver())}))});
    ByteWriter capsule;
    capsule.Write(kUpdateCapsule).Write<uint32_t>(kOuterHeader).Write<uint32_t>(0).Write<uint32_t>(0);
    capsule.Write(kFirmwareCapsuleGuid).Write<uint32_t>(kInnerHeader).Write<uint32_t>(0);
    // The inner length covers its own header and the volume, but not the 28 bytes of the outer
    // header before it.
    capsule.Write<uint32_t>(static_cast<uint32_t>(kInnerHeader + volume.size())).Write<uint16_t>(kInnerHeader);
    capsule.Zeros(2).Append(volume);
    update = capsule.Take();
  }

  // Boots in `mode` with these blocks after the hand-off one, and runs the path.
  void RunIn(uint32_t mode, ByteSpan blocks) {
    ByteWriter hobs;
    // A block's stated length has to equal its bytes, for the next block is found by it: 2 + 2 + 4
    // + 4 + 4 + 40 = 56 here, and 2 + 2 + 4 = 8 for the end block.
    hobs.Write(kHobHandoff).Write<uint16_t>(56).Write<uint32_t>(0).Write<uint32_t>(9).Write(mode).Zeros(40);
    hobs.Append(blocks).Write(kHobEnd).Write<uint16_t>(8).Write<uint32_t>(0);
    // The configuration table keeps a pointer and no copy, so the list lives in the fixture and
    // not in this function.
    list = hobs.Take();
    ASSERT_EQ(Boot().InstallConfigurationTable(&kHobListGuid, list.data()), EFI_SUCCESS);
    FlashFromBootModeImage(page);
  }

  // The block stores the capsule's address, so the capsule must outlive the run. The size is
  // passed separately to let a test claim another length than the capsule has.
  static ByteVector CapsuleBlock(const ByteVector& capsule, uint64_t size) {
    ByteWriter block;
    block.Write(kHobCapsule).Write<uint16_t>(24).Write<uint32_t>(0);
    block.Write<uint64_t>(reinterpret_cast<uintptr_t>(capsule.data())).Write<uint64_t>(size);
    return block.Take();
  }

  static ByteVector RecoveryBlock(const uint8_t* image, uint32_t size, bool taken) {
    ByteWriter block;
    // The 48 bytes are 8 of block header, 16 of GUID, 8 of address, the taken flag, 4 zeros, 4 of
    // size and 7 zeros.
    block.Write(kHobGuidExtension).Write<uint16_t>(48).Write<uint32_t>(0).Write(kRecoveryHob);
    block.Write<uint64_t>(reinterpret_cast<uintptr_t>(image)).Write<uint8_t>(taken ? 1 : 0).Zeros(4);
    block.Write(size).Zeros(7);
    return block.Take();
  }

  ByteVector update, list;
  QuietPage page;
};

TEST_F(BootModeUpdateTest, TheHandedOverCapsuleOrRecoveryImageIsWhatTheDriverJudges) {
  const uint8_t* inner = update.data() + kOuterHeader;
  const ByteSpan image(inner, update.size() - kOuterHeader);
  RunIn(kBootOnFlashUpdate, CapsuleBlock(update, update.size()));
  // Comparing pointers shows that the outer header was skipped and the image judged in place, not
  // in a copy.
  EXPECT_EQ(driver.validated, inner);
  EXPECT_EQ(driver.validations, 1);

  RunIn(kBootInRecoveryMode, RecoveryBlock(image.data(), static_cast<uint32_t>(image.size()), false));
  EXPECT_EQ(driver.validations, 2);
  EXPECT_EQ(driver.validated, inner);
  EXPECT_EQ(driver.updates, 0);
}

TEST_F(BootModeUpdateTest, ACapsuleWhoseHeadersLeaveItsLengthOrAnImageAlreadyTakenReachesNoDriver) {
  ByteVector shortInner = update;
  // Byte 26 is the third byte of the inner image size, so the claim grows to more than 8 million
  // bytes.
  shortInner[kOuterHeader + 26] = 0x7F;  // an image size past the capsule's end
  ByteVector longHeader = update;
  longHeader[16] = 0xF0;
  // With the byte before it, the outer header size becomes 0xFFF0, which is 65520.
  longHeader[17] = 0xFF;  // a header longer than the capsule
  ByteVector otherKind = update;
  otherKind[0] ^= 1;
  const uint8_t* inner = update.data() + kOuterHeader;
  // The vectors stay alive through the loop because the blocks hold their addresses. The size of
  // 20 is less than the 28-byte outer header. The last two cases pair a sound capsule block with
  // boot modes that do not take it.
  const std::pair<uint32_t, ByteVector> cases[] = {
      {kBootOnFlashUpdate, CapsuleBlock(shortInner, shortInner.size())},
      {kBootOnFlashUpdate, CapsuleBlock(longHeader, longHeader.size())},
      {kBootOnFlashUpdate, CapsuleBlock(otherKind, otherKind.size())},
      {kBootOnFlashUpdate, CapsuleBlock(update, 20)},
      {kBootInRecoveryMode, RecoveryBlock(inner, static_cast<uint32_t>(update.size() - kOuterHeader), true)},
      {kBootInRecoveryMode, CapsuleBlock(update, update.size())},
      {0, CapsuleBlock(update, update.size())},
  };
  for (const auto& [mode, block] : cases) {
    RunIn(mode, block);
    // One driver serves all the cases, so a call made in an earlier one would still be counted.
    EXPECT_EQ(driver.validations, 0) << "boot mode " << mode;
  }
  EXPECT_EQ(driver.updates, 0);
}

TEST(FlashStageTest, StagesMapToTheirTexts) {
  // Codes do not map by range: 0xF5 lies between mapped codes and has no text, while 0xE1 and 0xF4
  // share one.
  const std::pair<uint8_t, std::optional<FlashStageText>> cases[] = {{0xE1, FlashStageText::Processing},
                                                                     {0xF4, FlashStageText::Processing},
                                                                     {0xF1, FlashStageText::Area1},
                                                                     {0xF2, FlashStageText::Area2},
                                                                     {0xF3, FlashStageText::Area3},
                                                                     {0xF7, FlashStageText::Area4},
                                                                     {0xF8, FlashStageText::Area5},
                                                                     {0xFD, FlashStageText::ClearDatabase},
                                                                     {0x00, std::nullopt},
                                                                     {0xF5, std::nullopt}};
  for (const auto& [stage, text] : cases) EXPECT_EQ(StageText(stage), text) << int(stage);
}

}  // namespace
}  // namespace foyer::test
