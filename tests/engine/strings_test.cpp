#include "engine/strings/strings.h"

#include "engine/strings/string_table.h"
#include "engine/strings/text_width.h"
#include "platform/base/byte_writer.h"
#include "platform/services/hii_packages.h"
#include "strings/foyer.h"
#include "strings/foyer/engine.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

class StringsTest : public FirmwareTest {
 protected:
  StringsTest() {
    EngineHiiHandle = *AddHiiPackageList(str::PackageList());
    LanguageList = {{"en-US"}, {"fr-FR"}, {"de-DE"}};
  }
};

TEST_F(StringsTest, TextsFollowThePlatformLanguageAndFallBackToEnglish) {
  firmware.runtime.Set(kPlatformLangVariable, kPersistentRuntime, TerminatedBytes(std::string("fr")));
  EXPECT_EQ(OwnText(str::kEnabled), u"Activé");
  EXPECT_EQ(*GetHiiString(reinterpret_cast<HiiHandle>(UINTPTR_MAX), str::kLanguageName, "zh-chs"), u"简体中文");
  EXPECT_FALSE(GetHiiString(EngineHiiHandle, kInvalidStringId));

  firmware.Reboot();
  firmware.runtime.Set(kPlatformLangVariable, kPersistentRuntime, ByteVector(200, 'x'));
  EngineHiiHandle = *AddHiiPackageList(str::PackageList());
  EXPECT_EQ(OwnText(str::kEnabled), u"Enabled");
  EXPECT_EQ(CachedPlatformLang().size(), 39u);
}

TEST_F(StringsTest, ANewStringIsInEveryLanguageAndARefusalDoesNotLoop) {
  const String text(1000, u'a');
  EXPECT_EQ(*GetHiiString(EngineHiiHandle, NewStringAllLanguages(EngineHiiHandle, text), "de-DE"), text);

  firmware.hii.readOnlyLanguages = {"fr-FR", "de-DE"};
  const size_t before = firmware.hii.StringCount();
  EXPECT_NE(NewStringAllLanguages(EngineHiiHandle, u"b"), kInvalidStringId);
  EXPECT_LE(firmware.hii.StringCount() - before, LanguageList.size());
}

TEST_F(StringsTest, WidthCountsCellsAndBlanksWhatCannotBeDrawn) {
  firmware.hii.missingGlyphs = {u'§'};
  String text = u"a§日";
  EXPECT_EQ(MeasureStringWidth(text), 4 * kWidthUnitsPerCell);
  EXPECT_EQ(text, u"a 日");
  EXPECT_EQ(CharsFittingWidth(text, 3), 2u);
  EXPECT_EQ(MeasureStringToken(EngineHiiHandle, NewStringAllLanguages(EngineHiiHandle, u"ab\r\nlonger\r\nc")), 6u);

  ColorCodesActive = true;
  EXPECT_EQ(MeasureCells(u"\x1b[1;33mab"), 2u);
}

TEST_F(StringsTest, AStringTableHoldsWhatEachIdGivesInThatLanguage) {
  const auto table = ReadStringTable(EngineHiiHandle, "fr-FR");
  ASSERT_TRUE(table);
  EXPECT_EQ((*table)[str::kEnabled], u"Activé");
  for (const StringId id : {str::kEnabled, str::kLanguageName}) {
    EXPECT_EQ((*table)[id], *GetHiiStringForLanguage(EngineHiiHandle, "fr-FR", id)) << id;
  }
  EXPECT_FALSE(ReadStringTable(EngineHiiHandle, "xx-XX"));
}

TEST(StringTableTest, BlocksThatSkipRepeatOrCarryNoStringKeepTheIdsInStep) {
  const auto package = [](const std::function<void(ByteWriter&)>& blocks) {
    ByteWriter body;
    const uint32_t headerSize = 4 + 4 + 4 + 32 + 2 + 6;
    body.Write(headerSize).Write(headerSize).Zeros(32).Write(StringId{1}).WriteAsciiString("en-US");
    blocks(body);
    return MakeHiiPackage(HiiPackageType::Strings, body.View());
  };
  const ByteVector good = package([](ByteWriter& out) {
    out.Write(uint8_t{0x14}).WriteUcs2String(u"One");                                   // 1
    out.Write(uint8_t{0x22}).Write(uint8_t{2});                                         // 2 and 3 skipped
    out.Write(uint8_t{0x10}).WriteAsciiString("Four");                                  // 4, compressed
    out.Write(uint8_t{0x30}).Write(uint8_t{0x40}).Write(uint8_t{4}).Write(uint8_t{0});  // a font, no string
    out.Write(uint8_t{0x20}).Write(StringId{1});                                        // 5 repeats 1
    out.Write(uint8_t{0x16}).Write(uint16_t{2}).WriteUcs2String(u"Six").WriteUcs2String(u"Seven");
    out.Write(uint8_t{0x00});
  });
  const auto table = ParseStringPackage(good, "en-US");
  ASSERT_TRUE(table);
  EXPECT_THAT(*table, testing::ElementsAre(u"", u"One", u"", u"", u"Four", u"One", u"Six", u"Seven"));
  EXPECT_FALSE(ParseStringPackage(good, "fr-FR"));
  // An unknown block or one that runs past the package ends the read with an error, not a guess.
  EXPECT_FALSE(ParseStringPackage(package([](ByteWriter& out) { out.Write(uint8_t{0x99}); }), "en-US"));
  EXPECT_FALSE(
      ParseStringPackage(package([](ByteWriter& out) { out.Write(uint8_t{0x16}).Write(uint16_t{3}); }), "en-US"));
}

}  // namespace
}  // namespace foyer::test
