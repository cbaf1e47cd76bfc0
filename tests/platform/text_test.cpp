#include "platform/base/format.h"
#include "platform/base/hex.h"
#include "platform/services/browser_data.h"
#include "platform/services/hii_strings.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

TEST(FormatTest, FollowsItsOwnDirectives) {
  const Guid guid = "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"_guid;
  const std::pair<String, StringView> cases[] = {
      {Format(u"%5d|%05x|%X", -42, 255, 0xBEEFu), u"  -42|000ff|BEEF"},
      {Format(u"%d %ld %lx", 0x1'0000'0005, 0x1'0000'0005, UINT64_MAX), u"5 4294967301 ffffffffffffffff"},
      {Format(u"%*d%c", 3, 7, u'!'), u"  7!"},
      {Format(u"%8s %a %S", u"wide", "thin", std::string("too")), u"wide thin too"},
      {Format(u"%g %G", guid, guid), u"8be4df61-93ca-11d2-aa0d-00e098032b8c 8BE4DF61-93CA-11D2-AA0D-00E098032B8C"},
      {Format(u"%r %r", EFI_NOT_FOUND, Status{kStatusErrorBit | 100}), u"EFI_NOT_FOUND Status Code(64)"},
      {Format(u"%u%d%% %s%", 1), u"u1% "},
  };
  for (const auto& [formatted, expected] : cases) EXPECT_EQ(formatted, expected);

  char16_t small[4];
  EXPECT_EQ(FormatString(small, u"%d", 12345), 3u);
  EXPECT_EQ(StringView(small), u"123");
}

TEST(HexTest, EachFieldHasItsOwnOrderAndCase) {
  EXPECT_EQ(HexTextToBytesLE(u"1A2&next"), (ByteVector{0xA2, 0x01}));
  EXPECT_EQ(HexTextToUnicode(u"004100420"), u"AB");
  EXPECT_EQ(StringToHexConfig(u"J"), u"004a");
  EXPECT_EQ(BytesToHexConfig(ByteVector{0xAB, 0x12}), u"ab12");
  EXPECT_EQ(BufferToHexString(ByteVector{0xAB, 0x12}), u"12AB");
  EXPECT_EQ(BufferToHexString(ByteVector{'A', 0, 'B', 0, 0, 0, 'C', 0, 0, 0}), u"00410042");
  EXPECT_EQ(BufferToHexString(ElementBytes(String(5, u'J'))), u"004A004A004A004A004A");  // no terminator
  EXPECT_EQ(RemoveConfigValueFields(u"H&OFFSET=0&WIDTH=1&VALUE=7F&OFFSET=2&WIDTH=1&VALUE=1"),
            u"H&OFFSET=0&WIDTH=1&OFFSET=2&WIDTH=1");
}

TEST(TextTest, ColourEscapesAreStrippedInBothSpellings) {
  EXPECT_EQ(StripColorCodes(u"a\x1b[1;33m\\x1b[0mb\x1bz\x1b[open"), u"ab\x1bz");
}

TEST(TextTest, CaseIsIgnoredForLettersOnly) {
  EXPECT_TRUE(EqualsIgnoringCase(std::string_view("Content-Length"), std::string_view("content-LENGTH")));
  EXPECT_FALSE(EqualsIgnoringCase(std::string_view("Content\rLength"), std::string_view("Content-Length")));
  EXPECT_FALSE(EqualsIgnoringCase(std::string_view("Content-Lengt"), std::string_view("Content-Length")));
  EXPECT_TRUE(EqualsIgnoringCase(StringView(u"Boot0001"), StringView(u"BOOT0001")));
}

TEST(LanguageTest, TheFirstCandidateThatSuitsWins) {
  EXPECT_EQ(SelectBestLanguage("en;fr", {"en-US"}), "en");
  EXPECT_EQ(SelectBestLanguage("en-GB;fr", {"en-US"}), "en-GB");
  EXPECT_EQ(SelectBestLanguage("en;fr-FR", {"de", "fr", "en"}), "fr-FR");
  EXPECT_EQ(SelectBestLanguage("zh-cht;zh-chs;zh-x", {"zh-chs"}), "zh-chs");
  EXPECT_EQ(SelectBestLanguage("es-ES", {"en-US"}), "");
}

}  // namespace
}  // namespace foyer::test
