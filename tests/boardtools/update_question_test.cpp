/*
 * Checks the question asked before a BIOS update, whose details come from the flash driver carried
 * in the image. The test packs a fake driver into a capsule, passes it to RunUpdateSequence,
 * answers No and compares the one recorded box with what the driver describes.
 */
#include "boardtools/update/update_sequence.h"
#include "engine/strings/strings.h"
#include "platform/services/protocol.h"
#include "strings/foyer.h"
#include "tests/boardtools/firmware_builder.h"
#include "tests/boardtools/flash_driver.h"
#include "tests/boardtools/quiet_page.h"
#include "tests/engine/values/values_fixture.h"

namespace foyer::test {
namespace {

using namespace bios;

// A flash driver, started from the image, that accepts it and describes BIOS 3101.
struct DescribingDriver {
  // Zero means accepted. Accept fills the last entry of the protocol and Refuse the one before it,
  // so an image judged through the earlier entry would be turned down.
  static uint64_t EFIAPI Accept(const void*, FlashProgressFunction, uint64_t, BoardFlashProtocol*) { return 0; }
  static uint64_t EFIAPI Refuse(const void*, FlashProgressFunction, uint64_t) { return 1; }
  FlashImageInfo info{};
  uint32_t control = 0, remaining = 0;
  // The protocol holds the address of info in this same object, so the object must stay where it
  // is while the protocol is installed.
  BoardFlashProtocol protocol{0, &info, Refuse, Accept};
  DescribingDriver() { info = BoardBiosInfo("03/01/2025", &control, &remaining); }
};

class UpdateQuestionTest : public ValuesTest {
 protected:
  UpdateQuestionTest() {
    LoadAssets(firmware);
    EngineHiiHandle = *AddHiiPackageList(str::PackageList());
    LanguageList = {{"en-US"}};
    RecordMessageBoxes();
    // No flash driver runs: the image's own is the one that judges it.
    for (const Handle handle : LocateHandles<BoardFlashProtocol>()) {
      (void)UninstallInterface(handle, BoardFlashProtocol::kGuid,
                               HandleInterface(handle, BoardFlashProtocol::kGuid).ValueOr(nullptr));
    }
  }
  DescribingDriver driver;
  QuietPage page;
};

TEST_F(UpdateQuestionTest, TheQuestionNamesTheImageAsItsDriverDescribesIt) {
  // This body runs when the image's program is started, and publishes the fake protocol on a new
  // handle.
  const ByteVector program = firmware.images.Define("flash driver", [this](Handle) {
    Handle handle = nullptr;
    return InstallProtocol(handle, driver.protocol);
  });
  // From the inside out: the program in a PE32 section, in a driver file with the flash driver's
  // GUID, in a volume, in a capsule.
  const ByteVector image = Capsule(VolumeOf(
      {File(kFlashDriverFileGuid, FirmwareFileType::Driver, Sections({Section(SectionType::Pe32, program)}))}));
  answer = 1;  // No
  UpdateRequest request;
  request.image = image;
  EXPECT_EQ(RunUpdateSequence(request, page), EFI_ABORTED);
  ASSERT_EQ(shownBoxes.size(), 1u);
  EXPECT_EQ(shownBoxes[0].title, u"Do you really want to update BIOS?");
  EXPECT_EQ(shownBoxes[0].text, u"BIOS information:\n  Model: Lumen-K90-STX\n  Ver. 3101\n  Date: 03/01/2025");
}

}  // namespace
}  // namespace foyer::test
