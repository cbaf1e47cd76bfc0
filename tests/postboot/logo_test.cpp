#include "postboot/post/logo.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/strings/strings.h"
#include "engine/strings/text_width.h"
#include "platform/protocols/board_settings.h"
#include "platform/protocols/setup_stores.h"
#include "platform/protocols/shared_globals.h"
#include "platform/services/protocol.h"
#include "platform/uefi/acpi.h"
#include "platform/uefi/badging.h"
#include "postboot/hooks/board_logo.h"
#include "postboot/post/board_logo.h"
#include "postboot/post/post_members.h"
#include "postboot/post/post_protocol.h"
#include "postboot/post/post_screen.h"
#include "strings/foyer/boot.h"
#include "tests/support/firmware_test.h"
#include "tests/support/sample_pictures.h"
#include "tests/support/test_files.h"
#include "textui/screen/graphics.h"

namespace foyer::test {
namespace {

// A BMP whose pixel (x, y) from the top is colour(x, y) as 0xRRGGBB.
std::vector<uint8_t> MakeBmp(
    uint32_t width, uint32_t height, uint16_t bits = 24,
    uint32_t (*colour)(uint32_t, uint32_t) = [](uint32_t x, uint32_t y) {
      return (x * 40u) << 16 | (y * 30u) << 8 | 0x77u;
    }) {
  const uint32_t rowSize = ((width * bits + 31) / 32) * 4;
  const uint32_t mapSize = bits == 8 ? 1024 : 0;
  const uint32_t offset = 54 + mapSize;
  std::vector<uint8_t> bmp(offset + rowSize * height);
  const auto put32 = [&](size_t at, uint32_t value) { std::memcpy(&bmp[at], &value, 4); };
  bmp[0] = 'B', bmp[1] = 'M';
  put32(2, static_cast<uint32_t>(bmp.size()));
  put32(10, offset);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  bmp[26] = 1;
  bmp[28] = static_cast<uint8_t>(bits);
  for (uint32_t i = 0; i < 256 && mapSize != 0; ++i) bmp[54 + i * 4 + 2] = static_cast<uint8_t>(i);  // red ramp
  for (uint32_t row = 0; row < height; ++row) {
    uint8_t* out = &bmp[offset + row * rowSize];
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t c = colour(x, height - 1 - row);
      if (bits == 8) {
        out[x] = static_cast<uint8_t>(c >> 16);
      } else {
        const size_t at = x * (bits / 8);
        out[at] = static_cast<uint8_t>(c), out[at + 1] = static_cast<uint8_t>(c >> 8);
        out[at + 2] = static_cast<uint8_t>(c >> 16);
      }
    }
  }
  return bmp;
}

using Size = std::pair<size_t, size_t>;
using Point = std::pair<int64_t, int64_t>;

ByteSpan Span(const std::vector<uint8_t>& bytes) { return {bytes.data(), bytes.size()}; }

uint32_t Rgb(const BltPixel& pixel) { return uint32_t{pixel.red} << 16 | uint32_t{pixel.green} << 8 | pixel.blue; }

class LogoFileTest : public FirmwareTest {};

TEST_F(LogoFileTest, RowsComeOutTopDownAndMalformedFilesAreRefusedUnwritten) {
  // Width 3 at 24 bits: 9 bytes of pixels and 3 of fill a row.
  const std::vector<uint8_t> bmp = MakeBmp(3, 2);
  BltPixel* blt = nullptr;
  size_t size = 0, height = 0, width = 0;
  ASSERT_EQ(TranslateBmpToGopBlt(Span(bmp), &blt, &size, &height, &width), EFI_SUCCESS);
  EXPECT_EQ(bmp.size(), 54u + 2 * 12);
  EXPECT_EQ(size, 3u * 2 * 4);
  EXPECT_EQ(Rgb(blt[0]), 0x000077u);
  EXPECT_EQ(Rgb(blt[2]), 0x500077u);
  EXPECT_EQ(Rgb(blt[3]), 0x001E77u);
  FreePool(blt);

  // A caller's buffer one byte short learns the size it needs; a palette picture maps its indices.
  std::vector<BltPixel> mine(6);
  blt = mine.data();
  size = 6 * 4 - 1;
  EXPECT_EQ(TranslateBmpToGopBlt(Span(bmp), &blt, &size, &height, &width), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 24u);
  const std::vector<uint8_t> palette = MakeBmp(2, 1, 8, [](uint32_t x, uint32_t) { return (x ? 200u : 9u) << 16; });
  blt = mine.data();
  size = mine.size() * 4;
  ASSERT_EQ(TranslateBmpToGopBlt(Span(palette), &blt, &size, &height, &width), EFI_SUCCESS);
  EXPECT_EQ(Rgb(mine[0]), 0x090000u);
  EXPECT_EQ(Rgb(mine[1]), 0xC80000u);

  // A file size rounded up to four bytes beyond the data is accepted.
  std::vector<uint8_t> rounded = MakeBmp(1, 1);  // 54 + a 4-byte row
  rounded.resize(rounded.size() + 2);
  rounded[2] = static_cast<uint8_t>(rounded.size());
  blt = mine.data();
  size = mine.size() * 4;
  EXPECT_EQ(TranslateBmpToGopBlt(Span(rounded), &blt, &size, &height, &width), EFI_SUCCESS);

  const auto broken = [&](auto change) {
    std::vector<uint8_t> file = bmp;
    change(file);
    std::vector<BltPixel> untouched(6, BltPixel{1, 2, 3, 4});
    BltPixel* out = untouched.data();
    size_t room = 24;
    const Status status = TranslateBmpToGopBlt(Span(file), &out, &room, &height, &width);
    return status == EFI_UNSUPPORTED && Rgb(untouched[0]) == 0x030201u;
  };
  EXPECT_TRUE(broken([](auto& f) { f[30] = 1; }));                                 // run-length compressed
  EXPECT_TRUE(broken([](auto& f) { f[28] = 16; }));                                // 16 bits a pixel
  EXPECT_TRUE(broken([](auto& f) { f.pop_back(); }));                              // shorter than it says
  EXPECT_TRUE(broken([](auto& f) { f[18] = 0; }));                                 // no width
  EXPECT_TRUE(broken([](auto& f) { f[10] = 200; }));                               // pixels past the end
  EXPECT_TRUE(broken([](auto& f) { f[22] = 0xFF, f[23] = 0xFF, f[24] = 0xFF; }));  // taller than the file
  EXPECT_TRUE(broken([](auto& f) { f.resize(20); }));                              // no header
}

TEST_F(LogoFileTest, ABaselineLogoDecodesAndOneCutShortIsRefused) {
  const Result<LogoImage> logo = DecodeLogoFile({kJpeg420, sizeof(kJpeg420)});
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->width, 17u);
  EXPECT_EQ(logo->height, 9u);
  EXPECT_EQ(DecodeLogoFile({kJpeg420, sizeof(kJpeg420) - 2}).status(), EFI_UNSUPPORTED);
  const uint8_t garbage[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 2, 3};
  EXPECT_EQ(DecodeLogoFile({garbage, sizeof(garbage)}).status(), EFI_UNSUPPORTED);
}

// The platform's ACPI tables as a list of installed copies.
struct FakeAcpi {
  AcpiTableProtocol protocol{Install, Uninstall};
  AcpiSdtProtocol view{0, Get};
  std::vector<std::pair<size_t, BgrtTable>> tables;
  size_t nextKey = 1;

  static Status EFIAPI Get(size_t index, const AcpiTableHeader** table, uint32_t* version, size_t* key) {
    if (index >= self->tables.size()) return EFI_NOT_FOUND;
    *table = reinterpret_cast<const AcpiTableHeader*>(&self->tables[index].second);
    *version = 0;
    *key = self->tables[index].first;
    return EFI_SUCCESS;
  }

  static FakeAcpi* self;
  static Status EFIAPI Install(AcpiTableProtocol*, const void* table, size_t size, size_t* key) {
    if (size != sizeof(BgrtTable)) return EFI_INVALID_PARAMETER;
    BgrtTable copy;
    std::memcpy(&copy, table, sizeof(copy));
    *key = self->nextKey++;
    self->tables.emplace_back(*key, copy);
    return EFI_SUCCESS;
  }
  static Status EFIAPI Uninstall(AcpiTableProtocol*, size_t key) {
    return std::erase_if(self->tables, [key](const auto& entry) { return entry.first == key; }) ? EFI_SUCCESS
                                                                                                : EFI_NOT_FOUND;
  }
};
FakeAcpi* FakeAcpi::self = nullptr;

uint8_t ByteSum(const BgrtTable& table) {
  uint8_t sum = 0;
  for (size_t i = 0; i < sizeof(table); ++i)
    sum = static_cast<uint8_t>(sum + reinterpret_cast<const uint8_t*>(&table)[i]);
  return sum;
}

using Box = std::array<int64_t, 4>;
Box Corners(const LogoRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

class LogoTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    FakeAcpi::self = &acpi;
    ASSERT_EQ(InstallProtocol(acpi.protocol), EFI_SUCCESS);
    ASSERT_EQ(InstallProtocol(acpi.view), EFI_SUCCESS);
    FindGraphicsOutput();
  }
  void TearDown() override { FakeAcpi::self = nullptr; }

  LogoRect Place(const std::vector<uint8_t>& file, uint32_t placement, size_t x = 0, size_t y = 0) {
    StartLogoTracking();
    EXPECT_EQ(DisplayLogoImage(Span(file), placement, x, y, false, nullptr, nullptr), EFI_SUCCESS);
    StopLogoTracking();
    return TrackedLogoRect();
  }

  FakeAcpi acpi;
};

TEST_F(LogoTest, PlacementsPutTheLogoWhereTheCodeSaysAndClipAtTheEdges) {
  struct {
    uint32_t width, height, placement;
    size_t x, y;
    LogoRect rect;
  } cases[] = {
      {300, 100, 8, 0, 0, {362, 243, 662, 343}},  // within 40%: the golden row
      {500, 400, 8, 0, 0, {262, 184, 762, 584}},  // larger: the middle
      {100, 20, 2, 10, 5, {914, 5, 1014, 25}},    // 10 pixels from the right edge
      {100, 20, 2, 1000, 0, {0, 0, 24, 20}},      // left of the screen: only what shows
      {100, 20, 0, 1000, 760, {1000, 760, 1024, 768}},
  };
  for (const auto& c : cases) {
    const LogoRect rect = Place(MakeBmp(c.width, c.height), c.placement, c.x, c.y);
    EXPECT_EQ(std::tie(rect.left, rect.top, rect.right, rect.bottom),
              std::tie(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom))
        << c.width << "x" << c.height << " at code " << c.placement;
  }
}

TEST_F(LogoTest, AScaledLogoFillsFortyPercentAndLaterOnesKeepItsFactor) {
  StartLogoTracking();
  ForgetLogoScale();
  size_t width = 0, height = 0;
  ASSERT_EQ(DrawLogo(Span(MakeBmp(1000, 250)), 1, 0, 0, false, &width, &height), EFI_SUCCESS);
  EXPECT_EQ(std::pair(width, height), Size(409, 102));
  LogoRect rect = TrackedLogoRect();
  EXPECT_EQ(std::pair(rect.left, rect.top), Point(307, 242));
  ASSERT_EQ(DrawLogo(Span(MakeBmp(200, 100)), 0, 0, 0, false, &width, &height), EFI_SUCCESS);
  EXPECT_EQ(std::pair(width, height), Size(81, 40));
  // A hair-thin logo keeps one row rather than dividing by none.
  ForgetLogoScale();
  EXPECT_EQ(DrawLogo(Span(MakeBmp(4000, 1)), 1, 0, 0, false, &width, &height), EFI_SUCCESS);
  EXPECT_EQ(std::pair(width, height), Size(409, 1));
  // Without memory for the scaled copy the logo is drawn at its own size.
  ForgetLogoScale();
  firmware.memory.FailAllocationsFrom(409 * 102 * sizeof(BltPixel));
  EXPECT_EQ(DrawLogo(Span(MakeBmp(100, 25)), 1, 0, 0, false, &width, &height), EFI_SUCCESS);
  firmware.memory.StopFailing();
  EXPECT_EQ(std::pair(width, height), Size(100, 25));
  // That logo was not scaled, so the next one finds its own factor.
  ASSERT_EQ(DrawLogo(Span(MakeBmp(200, 100)), 1, 0, 0, false, &width, &height), EFI_SUCCESS);
  EXPECT_EQ(std::pair(width, height), Size(409, 204));
  StopLogoTracking();
}

TEST_F(LogoTest, TheDefaultLogoIsCentredAtItsOwnSizeWhateverTheQuietBootByte) {
  firmware.volume.RemoveFile(kStandardLogoFile);
  firmware.volume.AddSection(kStandardLogoFile, SectionType::Raw, Span(MakeBmp(1000, 250)));
  for (const uint8_t quiet : {1, 2}) {
    QuietBoot = quiet;
    ClearGraphicsScreen();
    DrawDefaultBootLogo();
    // Wider than 40% of the screen: the middle, not the golden row.
    EXPECT_EQ(acpi.tables.back().second.imageOffsetX, 12u) << int{quiet};
    EXPECT_EQ(acpi.tables.back().second.imageOffsetY, 259u) << int{quiet};
  }
}

TEST_F(LogoTest, TheDrawnLogoIsPublishedOnceWithTheBadgesAndMarkedWhenCovered) {
  firmware.volume.RemoveFile(kStandardLogoFile);
  firmware.volume.AddSection(kStandardLogoFile, SectionType::Raw, Span(MakeBmp(300, 100)));
  QuietBoot = 0;
  DrawDefaultBootLogo();
  ASSERT_EQ(acpi.tables.size(), 1u);
  BgrtTable table = acpi.tables[0].second;
  EXPECT_EQ(std::memcmp(table.header.signature, "BGRT", 4), 0);
  EXPECT_EQ(table.status, 1);
  EXPECT_EQ(ByteSum(table), 0);
  // The logo in the golden row and the board's badge, which ends 24 pixels from the right and 104 from the bottom,
  // above the setup hint's line.
  EXPECT_EQ(std::pair(table.imageOffsetX, table.imageOffsetY), std::pair(362u, 243u));
  EXPECT_EQ(Corners(TrackedLogoRect()), (Box{362, 243, 1000, 664}));
  const auto* bmp = reinterpret_cast<const uint8_t*>(table.imageAddress);
  uint32_t fileSize = 0;
  std::memcpy(&fileSize, bmp + 2, sizeof(fileSize));
  BltPixel* blt = nullptr;
  size_t size = 0, height = 0, width = 0;
  // The published picture is what the screen showed, and reads back as a BMP.
  ASSERT_EQ(TranslateBmpToGopBlt({bmp, fileSize}, &blt, &size, &height, &width), EFI_SUCCESS);
  EXPECT_EQ(std::pair(width, height), Size(638, 421));
  EXPECT_EQ(Rgb(blt[299]), firmware.display.PixelAt(661, 243));
  EXPECT_EQ(Rgb(blt[420 * 638 + 637]), firmware.display.PixelAt(999, 663));
  FreePool(blt);

  // Drawing again replaces the table rather than adding one; covering it clears its displayed bit.
  DrawDefaultBootLogo();
  ASSERT_EQ(acpi.tables.size(), 1u);
  DropSavedGraphics();
  ASSERT_EQ(acpi.tables.size(), 1u);
  EXPECT_EQ(acpi.tables[0].second.status, 0);
  EXPECT_EQ(ByteSum(acpi.tables[0].second), 0);

  // Over the logo the package's quiet-boot message goes to the top left corner, and the table says it is covered.
  QuietBoot = 1;
  ClearGraphicsScreen();
  DrawDefaultBootLogo();
  ASSERT_EQ(acpi.tables.size(), 1u);
  EXPECT_EQ(acpi.tables[0].second.status, 0);
  ASSERT_FALSE(firmware.hii.drawnTexts.empty());
  EXPECT_EQ(firmware.hii.drawnTexts.back(), OwnText(22));
}

TEST_F(LogoTest, ALegacyBootTakesTheTableAwayAndItComesBackMarkedCoveredWhenTheBootReturns) {
  firmware.volume.RemoveFile(kStandardLogoFile);
  firmware.volume.AddSection(kStandardLogoFile, SectionType::Raw, Span(MakeBmp(300, 100)));
  DrawDefaultBootLogo();
  ASSERT_EQ(acpi.tables.size(), 1u);
  UninstallBgrtTable();
  EXPECT_TRUE(acpi.tables.empty());
  ReinstallBgrtTable();
  ASSERT_EQ(acpi.tables.size(), 1u);
  EXPECT_EQ(acpi.tables[0].second.status, 0);
  EXPECT_EQ(ByteSum(acpi.tables[0].second), 0);
  // Another driver that draws over the logo says so; the one table is published again each time.
  auto* invalidate = LocateProtocol<LogoInvalidateInterface>();
  ASSERT_NE(invalidate, nullptr);
  for (int time = 0; time < 2; ++time) {
    const size_t key = acpi.tables[0].first;
    EXPECT_EQ(invalidate->NotifyLogoOverwritten(), EFI_SUCCESS);
    ASSERT_EQ(acpi.tables.size(), 1u);
    EXPECT_NE(acpi.tables[0].first, key);
    EXPECT_EQ(ByteSum(acpi.tables[0].second), 0);
  }
}

// Another driver that shares the engine's globals: it published its own boot logo table and hands it over.
struct TableProvider {
  SharedGlobalsProtocol protocol{};
  static inline BgrtTable table{};
  static inline size_t key = 0;

  TableProvider() {
    protocol.ExchangeValue = Efi([](size_t id, uint8_t, void*, void* second) -> Status {
      if (id == 12) *static_cast<BgrtTable**>(second) = &table;
      if (id == 13) *static_cast<size_t*>(second) = key;
      return EFI_SUCCESS;
    });
    using MessageBox = Status(EFIAPI*)(const char16_t*, const char16_t*, uint8_t, uint8_t*);
    const MessageBox answer = Efi([](const char16_t*, const char16_t*, uint8_t, uint8_t* pressed) -> Status {
      *pressed = 0;
      return EFI_SUCCESS;
    });
    protocol.dialogs[0] = reinterpret_cast<void*>(answer);
  }
};

TEST_F(LogoTest, ATableThatAProviderPublishedIsOursToMarkCovered) {
  static constexpr uint8_t kPicture[4] = {};
  TableProvider provider;
  TableProvider::table = BuildBgrtTable(kPicture, 40, 30, 1);
  ASSERT_EQ(
      acpi.protocol.InstallAcpiTable(&acpi.protocol, &TableProvider::table, sizeof(BgrtTable), &TableProvider::key),
      EFI_SUCCESS);
  ASSERT_EQ(InstallProtocol(provider.protocol), EFI_SUCCESS);
  // A dialog handed to the provider brings its values over.
  uint8_t answer = 1;
  ASSERT_EQ(LocateProtocol<PostInterface>()->MessageBox(u"", u"", 0, &answer), EFI_SUCCESS);

  ASSERT_EQ(LocateProtocol<LogoInvalidateInterface>()->NotifyLogoOverwritten(), EFI_SUCCESS);
  ASSERT_EQ(acpi.tables.size(), 1u) << "the provider's table is replaced, not joined";
  const auto& [key, published] = acpi.tables[0];
  EXPECT_NE(key, TableProvider::key);
  EXPECT_EQ(std::memcmp(published.header.signature, "BGRT", 4), 0);
  EXPECT_EQ(published.header.length, sizeof(BgrtTable));
  EXPECT_EQ(published.imageAddress, reinterpret_cast<uintptr_t>(kPicture));
  EXPECT_EQ(published.status, 0);
  EXPECT_EQ(ByteSum(published), 0);
  EXPECT_EQ(TableProvider::table.status, 0) << "the provider's own table is marked";
}

TEST_F(LogoTest, ABadLogoFileDrawsNothingAndPublishesNothing) {
  std::vector<uint8_t> bad = MakeBmp(300, 100);
  bad[28] = 16;
  firmware.volume.RemoveFile(kStandardLogoFile);
  firmware.volume.AddSection(kStandardLogoFile, SectionType::Raw, Span(bad));
  DrawDefaultBootLogo();
  EXPECT_TRUE(acpi.tables.empty());
  EXPECT_EQ(firmware.display.PixelAt(362, 243), 0u);
  EXPECT_EQ(firmware.display.PixelAt(661, 342), 0u);
}

TEST_F(LogoTest, TheBoardLogoIsScaledOnQuietBootTwoAndTheSetupHintCoversItsTable) {
  constexpr Guid kOtherLogo = "0D1E5AE2-71A0-4C1E-9B35-2A5B0E8E1D10"_guid;
  std::vector<uint8_t> setup(81, 0);
  setup[kQuietBootOffset] = 2;
  firmware.runtime.Set(kPasswordVariableName, kPersistentBoot, {setup.data(), setup.size()});
  firmware.volume.RemoveFile(kStandardLogoFile);
  firmware.volume.AddSection(kStandardLogoFile, SectionType::Raw, Span(MakeBmp(1000, 250)));
  QuietBoot = 2;
  DrawBoardBootLogo();
  const LogoRect rect = TrackedLogoRect();
  // The logo and the board's badge, which ends 24 pixels from the right and 104 from the bottom, above the setup hint's
  // line.
  EXPECT_EQ(Corners(rect), (Box{307, 242, 1000, 664}));
  ASSERT_EQ(acpi.tables.size(), 1u);
  EXPECT_EQ(acpi.tables[0].second.header.length, 56u);
  EXPECT_EQ(ByteSum(acpi.tables[0].second), 0);
  EXPECT_EQ(std::pair(acpi.tables[0].second.imageOffsetX, acpi.tables[0].second.imageOffsetY), std::pair(307u, 242u));
  // The hint is drawn over the screen, so the table no longer says the logo is shown.
  EXPECT_EQ(acpi.tables[0].second.status, 0);

  // Another logo named by the board's variable is drawn unscaled in the golden row, and publishes no table.
  acpi.tables.clear();
  setup[kQuietBootOffset] = 1;
  firmware.runtime.Set(kPasswordVariableName, kPersistentBoot, {setup.data(), setup.size()});
  firmware.runtime.Set({u"ZELOLOGOTYPE", "7BB28B99-61BB-11D5-9A5D-0090273FC152"_guid}, kPersistentBoot,
                       BytesOf(kOtherLogo));
  firmware.volume.AddSection(kOtherLogo, SectionType::Raw, Span(MakeBmp(300, 100)));
  DrawBoardBootLogo();
  const LogoRect other = TrackedLogoRect();
  EXPECT_EQ(Corners(other), (Box{362, 243, 1000, 664}));
  EXPECT_TRUE(acpi.tables.empty());
}

TEST_F(LogoTest, TheFullScreenSwitchGrowsTheBoardLogoToTheScreensWidthAndLeavesTheBadgeItsSize) {
  std::vector<uint8_t> setup(kSetupStore.size, 0);
  setup[3] = 1;
  firmware.runtime.Set({kSetupStore.name.data(), kSetupStore.guid}, kPersistentBoot, {setup.data(), setup.size()});
  firmware.volume.RemoveFile(kStandardLogoFile);
  firmware.volume.AddSection(kStandardLogoFile, SectionType::Raw, Span(MakeBmp(1000, 250)));
  DrawBoardBootLogo();
  // 1024 x 256 in the middle of the screen; the badge still ends where it did.
  EXPECT_EQ(Corners(TrackedLogoRect()), (Box{0, 256, 1024, 664}));
  EXPECT_NE(firmware.display.PixelAt(0, 300), 0u);

  // Without memory for a screen-sized copy the logo is drawn at its own size in the middle.
  ClearGraphicsScreen();
  firmware.memory.FailAllocationsFrom(1024 * 256 * sizeof(BltPixel));
  DrawBoardBootLogo();
  firmware.memory.StopFailing();
  EXPECT_EQ(Corners(TrackedLogoRect()), (Box{12, 259, 1012, 664}));
  EXPECT_EQ(firmware.display.PixelAt(0, 300), 0u);
}

void SetQuietBoot(Firmware& firmware, uint8_t choice) {
  ByteVector stored(kPasswordVariableSize);
  stored[kQuietBootOffset] = choice;
  firmware.runtime.Set(kPasswordVariableName, kPersistentBoot, stored);
}

TEST_F(LogoTest, OnlyOurBootLogoTableStandsOnceTheLogoIsPublished) {
  BgrtTable earlier = BuildBgrtTable(nullptr, 1, 2, 1);  // another driver's, for a screen drawn over since
  size_t key = 0;
  ASSERT_EQ(acpi.protocol.InstallAcpiTable(&acpi.protocol, &earlier, sizeof(earlier), &key), EFI_SUCCESS);
  RemoveOtherBootLogoTables();
  EXPECT_TRUE(acpi.tables.empty());  // before a boot, even when we publish none

  ASSERT_EQ(acpi.protocol.InstallAcpiTable(&acpi.protocol, &earlier, sizeof(earlier), &key), EFI_SUCCESS);
  firmware.volume.RemoveFile(kStandardLogoFile);
  firmware.volume.AddSection(kStandardLogoFile, SectionType::Raw, Span(MakeBmp(480, 160)));
  SetQuietBoot(firmware, 2);
  DrawBoardBootLogo();
  ASSERT_EQ(acpi.tables.size(), 1u);
  EXPECT_EQ(acpi.tables[0].second.imageOffsetX, 307u);
  RemoveOtherBootLogoTables();
  EXPECT_EQ(acpi.tables.size(), 1u);
}

// A driver whose badges never run out, each a 4 x 4 picture at the next placement. It lays its protocol out on its
// own: the image member comes first and is the only one.
struct EndlessBadges {
  struct {
    Status(EFIAPI* getImage)(BadgingProtocol*, uint32_t*, uint32_t*, uint8_t**, size_t*, uint32_t*, size_t*, size_t*);
  } protocol{Get};
  static inline size_t served = 0;
  static Status EFIAPI Get(BadgingProtocol*, uint32_t* instance, uint32_t* format, uint8_t** image, size_t* size,
                           uint32_t* placement, size_t* x, size_t* y) {
    const std::vector<uint8_t> bmp = MakeBmp(4, 4);
    *image = static_cast<uint8_t*>(AllocPool(bmp.size()));
    std::memcpy(*image, bmp.data(), bmp.size());
    *size = bmp.size();
    *format = 0;
    *placement = (*instance)++ % 9;
    *x = *y = 0;
    ++served;
    return EFI_SUCCESS;
  }
};

TEST_F(LogoTest, ADriverWhoseBadgesNeverRunOutStillLetsTheLogoEnd) {
  EndlessBadges badges;
  Handle handle = nullptr;
  ASSERT_EQ(InstallInterface(handle, BadgingProtocol::kGuid, &badges.protocol), EFI_SUCCESS);
  SetQuietBoot(firmware, 1);
  DrawBoardBootLogo();
  EXPECT_EQ(EndlessBadges::served, 64u);
  EXPECT_EQ(firmware.display.PixelAt(1023, 767), firmware.display.PixelAt(3, 3));  // one at each corner
}

TEST_F(LogoTest, OnA4kScreenTheBoardCoversItsOwn4kLogoInBlack) {
  firmware.display.SetModes({{1024, 768}, {3840, 2160}});
  firmware.volume.AddSection(k4kLogoFile, SectionType::Raw, Span(MakeBmp(800, 200)));
  Draw4kBoardLogo();
  const uint32_t drawn = firmware.display.PixelAt(1520 + 799, 1960 + 199);  // bottom centre
  EXPECT_NE(drawn, 0u);
  Draw4kLogoCover();  // the board's switch is unset: nothing covered
  EXPECT_EQ(firmware.display.PixelAt(1520 + 799, 1960 + 199), drawn);
  ByteVector items(kBoardItemControlSize, 1);
  items[kBoardItemSetupHint] = 0;
  firmware.runtime.Set(kBoardItemControl, kPersistentBoot, items);
  Draw4kLogoCover();
  EXPECT_EQ(firmware.display.PixelAt(1520 + 799, 1960 + 199), 0u);
  EXPECT_EQ(firmware.display.PixelAt(1520, 1960), 0u);
}

// How far the screen's top left corner lies from a picture, over every colour channel.
struct Difference {
  int largest = 0;
  double mean = 0;
};
Difference Compare(const Display& display, const RgbPicture& expected) {
  Difference difference;
  long total = 0;
  for (size_t y = 0; y < expected.height; ++y) {
    for (size_t x = 0; x < expected.width; ++x) {
      const uint32_t shown = display.PixelAt(x, y), wanted = expected.pixels[y * expected.width + x];
      for (const int shift : {0, 8, 16}) {
        const int d = std::abs(static_cast<int>((shown >> shift) & 0xFF) - static_cast<int>((wanted >> shift) & 0xFF));
        difference.largest = std::max(difference.largest, d);
        total += d;
      }
    }
  }
  difference.mean = static_cast<double>(total) / (3.0 * static_cast<double>(expected.pixels.size()));
  return difference;
}

TEST_F(LogoTest, LogoFilesThatOtherProgramsWroteShowAsTheirOwnReadersDecodeThem) {
  // BMP exactly as PIL reads it. JPEG as djpeg's integer transform gives it with chroma repeated rather than
  // smoothed, less the coarser rounding of ours, which shows at hard edges; restart markers, another writer and an
  // Exif segment in place of JFIF change no pixel of the plain file with the same sampling.
  struct {
    const char* file;
    const char* sameAs;  // a JPEG that must decode to exactly the same pixels
  } cases[] = {
      {"baseline420.jpg", nullptr},
      {"baseline444.jpg", nullptr},
      {"restart1.jpg", "baseline420.jpg"},
      {"restart1b.jpg", "baseline420.jpg"},
      {"restart1b444.jpg", "baseline444.jpg"},
      {"jpegtran.jpg", "baseline420.jpg"},
      {"exif.jpg", "baseline420.jpg"},
      {"palette4.bmp", nullptr},
      {"palette4v4.bmp", nullptr},
      {"palette4v5.bmp", nullptr},
      {"palette8.bmp", nullptr},
      {"palette8v4.bmp", nullptr},
      {"palette8v5.bmp", nullptr},
      {"truecolor24.bmp", nullptr},
      {"truecolor24v5.bmp", nullptr},
      {"truecolor32.bmp", nullptr},
  };
  constexpr int kLargestAtEdges = 16;
  constexpr double kLargestMean = 2.0;
  for (const auto& c : cases) {
    const std::string name = c.file;
    const bool jpeg = name.ends_with(".jpg");
    const std::vector<uint8_t> file = ReadTestFile("logos/" + name);
    const RgbPicture expected = ReadPpm("logos/" + name.substr(0, name.size() - 4) + ".ppm");
    ASSERT_FALSE(file.empty() || expected.pixels.empty()) << name;
    ClearGraphicsScreen();
    size_t width = 0, height = 0;
    ASSERT_EQ(DisplayLogoImage(Span(file), 0, 0, 0, false, &width, &height), EFI_SUCCESS) << name;
    EXPECT_EQ(std::pair(width, height), Size(expected.width, expected.height)) << name;
    const Difference difference = Compare(firmware.display, expected);
    EXPECT_LE(difference.largest, jpeg ? kLargestAtEdges : 0) << name;
    EXPECT_LE(difference.mean, jpeg ? kLargestMean : 0) << name;
    // Nothing beyond the picture's own width and height: the padding of its blocks is cut off.
    EXPECT_EQ(firmware.display.PixelAt(expected.width, 0), 0u) << name;
    EXPECT_EQ(firmware.display.PixelAt(0, expected.height), 0u) << name;
    if (c.sameAs != nullptr) {
      const std::vector<uint32_t> shown = firmware.display.Pixels();
      ClearGraphicsScreen();
      ASSERT_EQ(
          DisplayLogoImage(Span(ReadTestFile(std::string("logos/") + c.sameAs)), 0, 0, 0, false, nullptr, nullptr),
          EFI_SUCCESS);
      EXPECT_EQ(firmware.display.Pixels(), shown) << name << " against " << c.sameAs;
    }
  }
}

TEST_F(LogoTest, LogoFilesOfKindsTheDecodersLeaveOutAreRefusedAndDrawNothing) {
  for (const char* name : {"progressive.jpg", "grey.jpg", "palette8rle.bmp", "truecolor32v5.bmp"}) {
    const std::vector<uint8_t> file = ReadTestFile(std::string("logos/") + name);
    ASSERT_FALSE(file.empty()) << name;
    const size_t blts = firmware.display.bltCount;
    EXPECT_EQ(DisplayLogoImage(Span(file), 0, 0, 0, false, nullptr, nullptr), EFI_UNSUPPORTED) << name;
    EXPECT_EQ(firmware.display.bltCount, blts) << name;
  }
  // A restart interval whose marker is missing, and data cut before the end, fail the scan.
  std::vector<uint8_t> restart = ReadTestFile("logos/restart1b.jpg");
  constexpr uint8_t kFourthRestart[] = {0xFF, 0xD3};
  const auto marker = std::search(restart.begin(), restart.end(), std::begin(kFourthRestart), std::end(kFourthRestart));
  ASSERT_NE(marker, restart.end());
  std::vector<uint8_t> cut(restart.begin(), marker);
  cut.push_back(0xFF), cut.push_back(0xD9);
  EXPECT_EQ(DisplayLogoImage(Span(cut), 0, 0, 0, false, nullptr, nullptr), EFI_UNSUPPORTED);
}

TEST_F(LogoTest, AJpegLogoGoesIntoTheCallersBufferCroppedOrSaysHowLargeAOneItNeeds) {
  const std::vector<uint8_t> file = ReadTestFile("logos/baseline420.jpg");
  const RgbPicture expected = ReadPpm("logos/baseline420.ppm");
  // 37 x 21 decodes in blocks of 48 x 32.
  std::vector<BltPixel> mine(48 * 32);
  BltPixel* blt = mine.data();
  size_t size = mine.size() * sizeof(BltPixel) - 1, height = 0, width = 0;
  EXPECT_EQ(DecodeJpegLogo(Span(file), &blt, &size, &height, &width), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 48u * 32 * 4);
  ASSERT_EQ(DecodeJpegLogo(Span(file), &blt, &size, &height, &width), EFI_SUCCESS);
  EXPECT_EQ(blt, mine.data());
  EXPECT_EQ(std::pair(width, height), Size(37, 21));
  // Row 20 lies where the cropped rows put it.
  EXPECT_NEAR(static_cast<int>(Rgb(mine[20 * 37 + 36]) >> 16), static_cast<int>(expected.pixels[20 * 37 + 36] >> 16),
              3);
}

// Displays by their preferred size from EDID; the console's display offers the modes.
ByteVector Edid(uint32_t width, uint32_t height, size_t size = 128) {
  ByteVector edid(size);
  if (size < 62) return edid;
  edid[24] = 0x02;
  edid[56] = static_cast<uint8_t>(width), edid[58] = static_cast<uint8_t>((width >> 8) << 4);
  edid[59] = static_cast<uint8_t>(height), edid[61] = static_cast<uint8_t>((height >> 8) << 4);
  return edid;
}

TEST_F(LogoTest, BeforeABootTheFittedLogoTakesTheModeThatEveryDisplayShows) {
  const std::vector<Display::Resolution> modes{{800, 600}, {1024, 768}, {1280, 1024}, {1920, 1080}, {1280, 720}};
  struct {
    std::vector<ByteVector> edids;
    uint8_t quiet;
    uint32_t width, height;
  } cases[] = {
      {{Edid(1920, 1080), Edid(1920, 1080)}, 2, 1920, 1080},     // one size for both
      {{Edid(1920, 1080), Edid(1280, 720)}, 2, 1280, 720},       // one shape: the last such mode
      {{Edid(1920, 1080), Edid(1280, 1024)}, 2, 1024, 768},      // neither: the fallback
      {{Edid(1920, 1080), Edid(1920, 1080, 40)}, 2, 1024, 768},  // a short EDID tells nothing
      {{Edid(1920, 1080)}, 1, 1280, 720},                        // the logo at its own size: no change
  };
  auto* gop = HandleProtocol<GraphicsOutputProtocol>(firmware.display.DeviceHandle());
  ASSERT_NE(gop, nullptr);
  for (const auto& c : cases) {
    firmware.display.SetModes(modes);
    SetQuietBoot(firmware, c.quiet);
    // The first EDID is the console's own display; the others are displays of their own.
    std::vector<Handle> displays{firmware.display.DeviceHandle()};
    std::vector<EdidActiveProtocol> edids(c.edids.size());
    for (size_t i = 0; i < c.edids.size(); ++i) {
      if (i > 0) {
        displays.push_back(firmware.handles.AddDevice(
            DevicePath().Append(AcpiNode{AcpiNode::kPciRootId, 0}).Append(PciNode{0, static_cast<uint8_t>(8 + i)})));
        ASSERT_EQ(InstallInterface(displays[i], GraphicsOutputProtocol::kGuid, gop), EFI_SUCCESS);
      }
      edids[i] = {static_cast<uint32_t>(c.edids[i].size()), const_cast<uint8_t*>(c.edids[i].data())};
      ASSERT_EQ(InstallProtocol(displays[i], edids[i]), EFI_SUCCESS);
    }
    SelectCommonGopMode();
    EXPECT_EQ(std::pair(firmware.display.Width(), firmware.display.Height()), std::pair(c.width, c.height))
        << c.edids.size() << " displays, quiet " << int{c.quiet};
    for (size_t i = 0; i < displays.size(); ++i) {
      UninstallProtocol(displays[i], edids[i]);
      if (i > 0) UninstallInterface(displays[i], GraphicsOutputProtocol::kGuid, gop);
    }
  }
}

// The key hint over the logo, in every language: drawn in the console's font from the left edge, it is no wider than
// the console's row on the screen.
TEST_F(LogoTest, TheKeyHintOverTheLogoStandsWholeOnTheScreenInEveryLanguage) {
  SetQuietBoot(firmware, 1);
  QuietBoot = 1;
  for (const char* language : {"en-US", "fr-FR", "zh-cht", "zh-chs", "ja-JP", "de-DE", "es-ES", "ru-RU", "ko-KR"}) {
    firmware.runtime.Set(kPlatformLangVariable, kPersistentRuntime, TerminatedBytes(std::string(language)));
    SetCachedPlatformLang(language);
    firmware.hii.drawnTexts.clear();
    DrawBoardBootLogo();
    const String hint = ConsoleOwnText(str::kSetupKeyHint);
    ASSERT_FALSE(firmware.hii.drawnTexts.empty()) << language;
    EXPECT_EQ(firmware.hii.drawnTexts.back(), hint) << language;
    EXPECT_LE(MeasureCells(hint), firmware.display.Width() / kGlyphWidth) << language;
  }
}

}  // namespace
}  // namespace foyer::test
