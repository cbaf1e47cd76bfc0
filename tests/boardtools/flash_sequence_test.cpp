#include "boardtools/update/flash_sequence.h"

#include "platform/services/protocol.h"
#include "tests/boardtools/firmware_builder.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

using namespace bios;

// A flash driver that programs in three stages and counts its work down from 30.
struct FakeFlashDriver {
  static inline FakeFlashDriver* self = nullptr;

  BoardFlashProtocol protocol{0, &info, Update, Validate};
  FlashImageInfo info{};
  uint32_t control = 0;
  uint32_t remaining = 30;
  bool accepts = true;
  bool programs = true;
  bool rises = false;
  int validations = 0;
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

  static uint64_t EFIAPI Validate(const void*, FlashProgressFunction, uint64_t argument, BoardFlashProtocol* protocol) {
    ++self->validations;
    EXPECT_EQ(self->control, BoardFlashProtocol::kControlWord);
    EXPECT_EQ(argument, BoardFlashProtocol::kCallArgument);
    EXPECT_EQ(protocol, &self->protocol);
    return self->accepts ? 0 : 1;
  }

  static uint64_t EFIAPI Update(const void*, FlashProgressFunction progress, uint64_t) {
    EXPECT_EQ(self->control, BoardFlashProtocol::kControlWord);
    for (const uint8_t stage : {0xF1, 0xF2, 0x42}) {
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
  void Pass() override { ++passes; }
  std::vector<FlashStageText> stages;
  std::vector<std::pair<uint64_t, uint64_t>> bars;
  int passes = 0;
};

class FlashSequenceTest : public FirmwareTest {
 protected:
  void Install() { ASSERT_EQ(InstallProtocol(handle, driver.protocol), EFI_SUCCESS); }

  FakeFlashDriver driver;
  Handle handle = nullptr;
  Recorder recorder;
  String error;
  const ByteVector image = ByteVector(64, 0xA5);
};

TEST_F(FlashSequenceTest, AnAcceptedImageIsProgrammedWithItsStagesAndBar) {
  Install();
  EXPECT_EQ(VerifyImageWithFlashProtocol(image, EFI_SUCCESS, driver.protocol), EFI_SUCCESS);
  EXPECT_EQ(UpdateBiosImage(image, recorder, error), EFI_SUCCESS);
  EXPECT_EQ(recorder.stages, (std::vector{FlashStageText::Area1, FlashStageText::Area2}));
  const std::vector<std::pair<uint64_t, uint64_t>> bars = {{0, 30}, {10, 30}, {20, 30}, {30, 30}};
  EXPECT_EQ(recorder.bars, bars);
  const FlashImageFacts facts = ReadFlashImageFacts(driver.protocol);
  EXPECT_EQ(facts.model + " " + facts.versionMajor + facts.versionMinor + " " + facts.date, "B1 3101 02/19/2024");
}

TEST_F(FlashSequenceTest, ARisingCounterMovesNoBarAndAFailureKeepsTheDriversText) {
  Install();
  driver.rises = true;
  driver.programs = false;
  driver.error = std::string(300, 'e');
  driver.info.errorText = driver.error.c_str();
  EXPECT_EQ(UpdateBiosImage(image, recorder, error), EFI_UNSUPPORTED);
  EXPECT_EQ(recorder.bars.size(), 1u);  // only the empty bar shown before the driver ran
  EXPECT_EQ(recorder.stages.size(), 2u);
  EXPECT_EQ(error.size(), kFlashErrorTextLength - 1);

  (void)UninstallProtocol(handle, driver.protocol);
  EXPECT_EQ(UpdateBiosImage(image, recorder, error), EFI_NOT_FOUND);
  EXPECT_EQ(error, u"Updating failed!");
}

TEST_F(FlashSequenceTest, ARefusedOrTruncatedImageIsNeitherLoadedNorProgrammed) {
  driver.accepts = false;
  EXPECT_EQ(VerifyImageWithFlashProtocol(image, EFI_SUCCESS, driver.protocol), EFI_UNSUPPORTED);
  driver.accepts = true;

  // A capsule whose image size is larger than the file never reaches the driver.
  ByteWriter capsule;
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
  EXPECT_EQ(CheckBiosImage(bios), EFI_SECURITY_VIOLATION);
  EXPECT_EQ(LocateProtocol<BoardFlashProtocol>(), &driver.protocol);

  // Accepted, but its driver does not load: the running one is back in place for the next file.
  driver.accepts = true;
  EXPECT_TRUE(Failed(CheckBiosImage(bios)));
  EXPECT_EQ(LocateProtocol<BoardFlashProtocol>(), &driver.protocol);
  EXPECT_EQ(driver.validations, 2);
}

TEST(FlashStageTest, StagesMapToTheirTexts) {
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
