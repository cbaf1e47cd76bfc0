#include "guisetup/core/option_text.h"

#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

TEST(OptionTextTest, AColourPrefixGivesItsCharactersAndColours) {
  const auto red = ParseColourPrefix(u"[:C,05,FFFF0000,FF000000]Hello world");
  ASSERT_TRUE(red.has_value());
  EXPECT_EQ(red->text, u"Hello");
  EXPECT_EQ(red->textColour, 0xFFFF0000u);
  EXPECT_EQ(red->backgroundColour, 0xFF000000u);

  // Lower-case and other characters count as 0; a length beyond the text takes what is there.
  const auto odd = ParseColourPrefix(u"[:C,1x,ffFF00zz,FF0000FF]Hi");
  ASSERT_TRUE(odd.has_value());
  EXPECT_EQ(odd->text, u"Hi");
  EXPECT_EQ(odd->textColour, 0x00FF0000u);
  EXPECT_EQ(ParseColourPrefix(u"[:C,00,FFFF0000,FF000000]gone")->text, u"");
}

TEST(OptionTextTest, TextsWithoutTheWholeFixedPartAreOrdinary) {
  for (const StringView text : {u"Hello", u"[:C,05,FFFF0000,FF000000", u"[:X,05,FFFF0000,FF000000]Hello",
                                u"[C,05,FFFF0000,FF000000]Hello", u""}) {
    EXPECT_FALSE(ParseColourPrefix(text).has_value()) << ToAscii(text);
  }
}

TEST(OptionTextTest, ADisplayMarkerNamesItsModeColourAndText) {
  const auto shown = ParseDisplayMarker(u"[:D,04,R,---]1.20 V");
  ASSERT_TRUE(shown.has_value());
  EXPECT_TRUE(shown->displayOnly);
  EXPECT_EQ(shown->colour, kMarkerAlarmColour);
  EXPECT_EQ(shown->text, u"1.20");

  const auto normal = ParseDisplayMarker(u"[:N,FF,G,---]ok");
  ASSERT_TRUE(normal.has_value());
  EXPECT_FALSE(normal->displayOnly);
  EXPECT_EQ(normal->colour, kMarkerPlainColour);
  EXPECT_EQ(normal->text, u"ok");  // cut to what is there

  EXPECT_EQ(ParseDisplayMarker(u"[:D,FF,R,---]" + String(300, u'x'))->text.size(), kMarkerTextLimit);
  // A text shorter than the fixed part, or without its bracket at 12, is an ordinary option.
  EXPECT_FALSE(IsDisplayMarker(u"[:D,04,R,---"));
  EXPECT_FALSE(IsDisplayMarker(u"[:D,04,R,----1.20"));
  EXPECT_TRUE(IsDisplayMarker(u"[:D,04,R,---]"));
}

}  // namespace
}  // namespace foyer::test
