#include "engine/strings/strings.h"

#include "engine/strings/text_width.h"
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

}  // namespace
}  // namespace foyer::test
