/*
 * Checks fonts, file streams, the picture cache and text layout on emulated firmware whose volumes
 * the tests fill, empty or break. Loaded fonts join a static fallback chain, so the font fixture
 * releases them after a test, and the text box fixture builds on it because measuring needs a
 * loaded face. The picture tests go through one shared cache object and tell a cached answer from
 * a fresh one by comparing bitmap pointers. The text box tests mostly derive their line widths
 * from measured strings, which keeps the expected breaks free of fixed pixel widths.
 */
#include <set>

#include "platform/graphics/text.h"
#include "platform/protocols/image_package.h"
#include "platform/services/protocol.h"
#include "tests/support/firmware_test.h"
#include "tests/support/sample_pictures.h"
#include "widgets/media/file_port.h"
#include "widgets/media/image_cache.h"
#include "widgets/media/text_box.h"
#include "widgets/media/ui_fonts.h"

namespace foyer::test {
namespace {

using gfx::FallbackChain;

class FontsTest : public FirmwareTest {
 protected:
  void SetUp() override { firmware.volume.AddImage("assets.fv"); }
  // The chain is static and outlives the fixture object, so fonts left in it would show up in the
  // next test's counts.
  void TearDown() override { ReleaseUiFonts(); }

  // Copies the chain's ids in order, so that its state before loading can be compared with its
  // state after release.
  static std::vector<uint32_t> Chain() {
    std::vector<uint32_t> ids;
    for (size_t i = 0; i < FallbackChain::Count(); ++i) ids.push_back(FallbackChain::At(i));
    return ids;
  }
};

TEST_F(FontsTest, AMissingFontLeavesNoGapAndTheChainSkipsIt) {
  firmware.volume.RemoveFile(kUiFontFileGuids[1]);
  const std::vector<uint32_t> before = Chain();
  ASSERT_EQ(LoadUiFonts(), EFI_SUCCESS);
  // The chain may already hold entries, so the count is relative: three font files less the
  // removed one add 2.
  ASSERT_EQ(FallbackChain::Count(), before.size() + 2);
  gfx::Typeface* primary = FindUiFont(&kUiFontFileGuids[0]);
  gfx::Typeface* third = FindUiFont(&kUiFontFileGuids[2]);
  ASSERT_TRUE(primary && third);
  EXPECT_NE(primary, third);
  // The first font must link straight to the third, with no stop for the missing one. An id of 0
  // marks the end of the chain.
  EXPECT_EQ(FallbackChain::Next(primary->UniqueId()), third->UniqueId());
  EXPECT_EQ(FallbackChain::Next(third->UniqueId()), 0u);

  // A GUID that was not loaded, and no GUID at all, both give the first font.
  EXPECT_EQ(FindUiFont(&kUiFontFileGuids[1]), primary);
  EXPECT_EQ(FindUiFont(nullptr), primary);
  EXPECT_EQ(FindUiFont(&kUiFontFileGuids[2]), third);

  ReleaseUiFonts();
  EXPECT_EQ(Chain(), before);
}

TEST_F(FontsTest, EachCharacterComesFromTheFirstFontOfTheChainThatHasIt) {
  ASSERT_EQ(LoadUiFonts(), EFI_SUCCESS);
  const auto font = [](size_t index) { return FindUiFont(&kUiFontFileGuids[index]); };
  ASSERT_TRUE(font(0) && font(1) && font(2));
  gfx::Paint paint;
  paint.typeface = gfx::RefPtr<gfx::Typeface>(font(0));
  paint.textSize = 16;
  // Pairs a character with the index of the font that must supply it. An index of 1 or 2 also
  // means that the fonts before it lack the character, otherwise an earlier one would have
  // answered.
  const std::pair<char32_t, size_t> cases[] = {{U'A', 0}, {U'Ж', 0}, {U'中', 1}, {U'か', 1}, {U'한', 2}, {U'→', 2}};
  for (const auto& [character, index] : cases) {
    EXPECT_EQ(gfx::GetGlyphAdvance(character, paint).typefaceId, font(index)->UniqueId())
        << static_cast<uint32_t>(character);
  }
  // The default typeface, outside the chain, starts at its first font.
  paint.typeface = nullptr;
  ASSERT_NE(gfx::Typeface::Default(), nullptr);
  EXPECT_EQ(gfx::GetGlyphAdvance(U'한', paint).typefaceId, font(2)->UniqueId());
}

TEST_F(FontsTest, RunsAfterRunsKeepTheChainWithinItsSlots) {
  for (int run = 0; run < 12; ++run) {
    ASSERT_EQ(LoadUiFonts(), EFI_SUCCESS);
    // The third font must be the chain's last entry in all 12 runs. If a release left entries
    // behind, they would pile up and in time take the slots that later loads need.
    EXPECT_EQ(FindUiFont(&kUiFontFileGuids[2])->UniqueId(), Chain().back());
    ReleaseUiFonts();
  }
  EXPECT_LE(Chain().size(), 3u);
}

TEST_F(FontsTest, TheFirstModeTenTwentyFourWideIsChosen) {
  auto* display = LocateProtocol<GraphicsOutputProtocol>();
  firmware.display.SetModes({{800, 600}, {1024, 600}, {1024, 768}, {1280, 1024}});
  SelectGraphicsMode1024(display);
  // Two modes are 1024 wide; a height of 600 shows that the earlier one in the list won over 1024
  // x 768.
  EXPECT_EQ(firmware.display.Height(), 600u);
  firmware.display.SetModes({{800, 600}, {1280, 1024}});
  SelectGraphicsMode1024(display);
  // Without a 1024 wide mode the choice must still end on a usable one, here 1280 wide and not
  // 800.
  EXPECT_EQ(firmware.display.Width(), 1280u);
}

class FilePortTest : public FirmwareTest {
 protected:
  // Members are initialised in the order they are declared, so this volume is registered before
  // the other. The name fs1 in the tests below therefore means the second one.
  FileSystem& first = firmware.AddFileSystem(DevicePath().Append(UsbNode{1, 0}));
  FileSystem& second = firmware.AddFileSystem(DevicePath().Append(UsbNode{2, 0}));
};

TEST_F(FilePortTest, VolumeNamesReachTheirFilesAndReadsAreAllOrNothing) {
  const ByteVector data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  // The file exists on the second volume alone, so a name without a volume can be opened only if
  // the search goes past the first.
  second.Put(u"\\only.bin", data);
  // Spelled out, on the second volume; and found there by the search when not spelled out.
  for (const char* name : {"file://fs1:\\only.bin", "FILE://only.bin"}) {
    const FileStreamPtr stream(OpenFileStream(name, kStreamRead));
    ASSERT_TRUE(stream) << name;
    EXPECT_EQ(stream->size, data.size());
    uint8_t buffer[10] = {};
    // From position 15 of 20 there are 5 bytes left. Asking for 10 must give 0 and leave the
    // position at 15, so that the following request for 5 still succeeds and ends on the last
    // byte, 20.
    ASSERT_EQ(SeekFileStream(stream.get(), 15, SeekOrigin::Start), EFI_SUCCESS);
    EXPECT_EQ(ReadFileStream(stream.get(), buffer, 10), 0u);
    EXPECT_EQ(stream->position, 15u);
    EXPECT_EQ(ReadFileStream(stream.get(), buffer, 5), 5u);
    EXPECT_EQ(buffer[4], 20);
  }
  EXPECT_FALSE(OpenFileStream("file://missing.bin", kStreamRead));
  EXPECT_FALSE(OpenFileStream("only.bin", kStreamRead));

  // A file that delivers fewer bytes than asked, here one cut short after it was opened, gives none; so does one
  // whose read fails.
  const FileStreamPtr cut(OpenFileStream("file://fs1:\\only.bin", kStreamRead));
  ASSERT_TRUE(cut);
  // The stream was opened when the file had 20 bytes, and now 8 are left. A request for 16 fits
  // the old size but not the new content, so it must report 0 and not 8.
  second.Put(u"\\only.bin", ByteSpan(data).first(8));
  uint8_t buffer[16];
  EXPECT_EQ(ReadFileStream(cut.get(), buffer, 16), 0u);
  // The error is set before the stream is opened, and opening still succeeds; the failure shows up
  // at the read, as 0 bytes.
  second.readResult = EFI_DEVICE_ERROR;
  const FileStreamPtr failing(OpenFileStream("file://fs1:\\only.bin", kStreamRead));
  ASSERT_TRUE(failing);
  EXPECT_EQ(ReadFileStream(failing.get(), buffer, 4), 0u);
}

TEST_F(FilePortTest, TheImageHoldsTheDefaultFontAsAMemoryStream) {
  const FileStreamPtr stream(OpenFileStream(kDefaultFontName, kStreamRead));
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->kind, FileStreamKind::Memory);
  ASSERT_EQ(SeekFileStream(stream.get(), 8, SeekOrigin::Start), EFI_SUCCESS);
  // Seeking from the current position adds to it: 8 from the start and then 4 more give 12.
  ASSERT_EQ(SeekFileStream(stream.get(), 4, SeekOrigin::Current), EFI_SUCCESS);
  EXPECT_EQ(stream->position, 12u);
  // One past the size is refused with an error and not clamped to the end.
  EXPECT_EQ(SeekFileStream(stream.get(), stream->size + 1, SeekOrigin::Start), EFI_INVALID_PARAMETER);
  EXPECT_FALSE(OpenFileStream("defaultfont.ttf", kStreamRead));
}

class ImageCacheTest : public FirmwareTest {
 protected:
  // Names a picture that the volume holds only after a test has added it, so the first lookup can
  // be made to fail.
  static constexpr Guid kPicture = "4E1A9C35-77D2-4B0F-8A6E-2C5D91B3F740"_guid;
  CImageCache& cache = CImageCache::Instance();
};

TEST_F(ImageCacheTest, FilesDecodeOnceAndFailuresAreTriedAgain) {
  // The placeholder returned here must not be remembered under the key, or the file added next
  // would never be seen.
  EXPECT_EQ(cache.LoadById(kPicture, 0), cache.Placeholder());
  firmware.volume.AddSection(kPicture, SectionType::Raw, kJpeg420);
  gfx::Bitmap* picture = cache.LoadById(kPicture, 0);
  ASSERT_NE(picture, cache.Placeholder());
  EXPECT_EQ(picture->Width(), 17);
  firmware.volume.RemoveFile(kPicture);
  // With the file gone, the same pointer can only come from the cache, which shows that the
  // picture was decoded once.
  EXPECT_EQ(cache.LoadById(kPicture, 0), picture);

  // Pixels under a key replace the file's picture, and a second set replaces the first.
  const std::vector<uint32_t> pixels(4 * 2, 0xFF00FF00);
  // The size is given in bytes: 8 pixels of 4 bytes make 32, exactly enough for a 4 x 2 picture.
  gfx::Bitmap* first = cache.FromPixels(pixels.data(), pixels.size() * 4, 4, 2, kPicture);
  EXPECT_EQ(cache.LoadById(kPicture, 0), first);
  EXPECT_EQ(first->At(3, 1), 0xFF00FF00u);
  // This time 4 bytes are offered, one pixel out of eight. The picture still gets its full size,
  // and the last pixel, at (3, 1), must read 0 and not whatever lies beyond the given length.
  gfx::Bitmap* second = cache.FromPixels(pixels.data(), 4, 4, 2, kPicture);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->At(3, 1), 0u);
  EXPECT_EQ(cache.FromPixels(nullptr, 16, 4, 2, kPicture), cache.Placeholder());
}

TEST_F(ImageCacheTest, PackagePicturesAreKeptByIdAlone) {
  LoadAssets(firmware);
  // The drivers must run before the first lookup by number, since the package with the toolkit
  // pictures becomes available through them.
  ASSERT_EQ(StartDrivers(firmware), EFI_SUCCESS);
  gfx::Bitmap* cursor = cache.LoadById(ImagePackageProtocol::kToolkitPackage, 2561);
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->Width(), 32);
  EXPECT_FALSE(cursor->IsOpaque());
  // The same number with another GUID returns the same bitmap: for a nonzero number the GUID is
  // not part of the key.
  EXPECT_EQ(cache.LoadById(kPicture, 2561), cursor);
  EXPECT_EQ(cache.LoadById(ImagePackageProtocol::kToolkitPackage, 2999), cache.Placeholder());
}

TEST_F(ImageCacheTest, APackageAnswerWithoutDataIsNoPicture) {
  // These are static so that the lambda below can use them without a capture, which lets it serve
  // as a plain firmware callback. The test changes what the package answers by assigning to them.
  static const void* answer = nullptr;
  static size_t answerSize = 0;
  static ImagePackageProtocol package{};
  package.GetImageData = Efi([](const Guid*, uint16_t, const void** data, size_t* size) {
    *data = answer;
    *size = answerSize;
    return EFI_SUCCESS;
  });
  ASSERT_EQ(InstallProtocol(package), EFI_SUCCESS);
  // Both answers come back with EFI_SUCCESS yet carry no picture: one has a size without data, the
  // other has data with a size of 0. The status alone must not be believed.
  const std::pair<const void*, size_t> answers[] = {{nullptr, 100}, {kJpeg420, 0}};
  uint16_t id = 3001;
  for (const auto& [data, size] : answers) {
    answer = data, answerSize = size;
    // The number goes up with every try, so no result kept for an earlier one can answer in its
    // place. The good answer after the loop is asked for under 3003.
    EXPECT_EQ(cache.LoadById(kPicture, id++), cache.Placeholder());
  }
  answer = kJpeg420, answerSize = sizeof(kJpeg420);
  EXPECT_EQ(cache.LoadById(kPicture, id)->Height(), 9);
}

class TextBoxTest : public FontsTest {
 protected:
  // The base set-up adds the volume that holds the font files, so it must come before the fonts
  // are loaded. The box and the paint set here are the shared starting point; a test changes only
  // what it needs.
  void SetUp() override {
    FontsTest::SetUp();
    ASSERT_EQ(LoadUiFonts(), EFI_SUCCESS);
    paint.typeface = gfx::RefPtr<gfx::Typeface>(FindUiFont(nullptr));
    paint.textSize = 16;
    paint.color = gfx::kBlack;
    box.right = 400;
    box.bottom = 200;
    box.wrapMode = CTextBox::kLinesWords;
  }

  // Counts lines by calling WordBreak again from where the last line ended. The loop relies on a
  // result of at least 1 for text that is not empty; a 0 would keep it in place forever.
  size_t Lines(StringView text, float width) {
    size_t count = 0;
    for (const char16_t* at = text.data(); at < text.data() + text.size(); ++count)
      at += CTextBox::WordBreak(at, text.data() + text.size(), paint, width);
    return count;
  }

  // Lets a test state its room as the width of a sample string, so the expected breaks do not
  // depend on the font's exact advances.
  int32_t Width(StringView text) const { return CTextBox::MeasureText(text.data(), text.data() + text.size(), paint); }

  gfx::Paint paint;
  CTextBox box;
};

TEST_F(TextBoxTest, WordsBreakAtBlanksLineFeedsAndInsideTooLongWords) {
  const float width = static_cast<float>(Width(u"abcd"));
  const StringView text = u"ab\ncd";
  // The result is the number of units the line uses up, and the line feed counts with the line it
  // ends: a, b and the feed make 3.
  EXPECT_EQ(CTextBox::WordBreak(text.data(), text.data() + text.size(), paint, 400), 3u);
  const StringView spaced = u"abcd   efgh";
  // The blanks at the break go with the line although they no longer fit: 4 letters and 3 blanks
  // give 7, so the next line starts at e.
  EXPECT_EQ(CTextBox::WordBreak(spaced.data(), spaced.data() + spaced.size(), paint, width + 1), 7u);
  const StringView word = u"abcdefgh";
  EXPECT_EQ(CTextBox::WordBreak(word.data(), word.data() + word.size(), paint, width + 1), 4u);
  // Even when not one letter fits, one is taken. That keeps loops such as the one in Lines moving
  // forward.
  EXPECT_EQ(CTextBox::WordBreak(word.data(), word.data() + word.size(), paint, 1), 1u);
  EXPECT_EQ(CTextBox::CharBreak(word.data(), word.data() + word.size(), paint, width), 4u);
  EXPECT_EQ(Lines(u"one two three four", width + 1), 4u);
  // A hyphenated word breaks after its hyphen, also when it is not the line's first; a leading hyphen is no break.
  const struct {
    StringView text;
    StringView fits;
    size_t line;
  } hyphenated[] = {{u"abcd-efgh", u"abcd-ef", 5}, {u"ab abcd-efgh", u"ab abcd-ef", 8}, {u"-abcdefgh", u"-abcd", 5}};
  for (const auto& row : hyphenated) {
    const auto room = static_cast<float>(Width(row.fits));
    EXPECT_EQ(CTextBox::WordBreak(row.text.data(), row.text.data() + row.text.size(), paint, room), row.line)
        << ToAscii(String(row.text));
  }
}

// Chinese and Japanese lines end between any two characters, as far along as they fit, but never before a closing
// mark, a small kana or the prolonged sound mark, nor after an opening mark; a Latin word among them stays whole.
TEST_F(TextBoxTest, ChineseAndJapaneseBreakBetweenCharactersOutsideTheirPunctuation) {
  // As above, fits sets the room and line is the expected count. In the second row five characters
  // fit, but the sixth is a full stop that may not start a line, so the break moves back to 4. In
  // the fourth row the last character that fits is an opening quote, so it moves down and 3
  // remain.
  const struct {
    StringView text;
    StringView fits;
    size_t line;
  } cases[] = {
      {u"\u30C9\u30E9\u30A4\u30D6\u3092\u9078\u3093\u3067", u"\u30C9\u30E9\u30A4\u30D6\u3092\u9078", 6},
      {u"\u6D88\u53BB\u3057\u307E\u3059\u3002\u96FB\u6E90", u"\u6D88\u53BB\u3057\u307E\u3059",
       4},                                                            // not before the full stop
      {u"\u62BC\u3059\u30AD\u30FC\u3092", u"\u62BC\u3059\u30AD", 2},  // nor before the long-vowel mark
      {u"\u9078\u3093\u3067\u300C\u306F\u3044\u300D", u"\u9078\u3093\u3067\u300C", 3},  // nor after an opening quote
      {u"\u9078\u3093\u3067Enter\u30AD\u30FC", u"\u9078\u3093\u3067Ent", 3},
      {u"\u9078\u3093\u3067 Enter \u30AD\u30FC\u3092\u62BC\u3057\u3066",
       u"\u9078\u3093\u3067 Enter \u30AD\u30FC\u3092\u62BC", 14},
  };
  for (const auto& row : cases) {
    // Width returns a whole number while the room is compared as a float. The extra half pixel
    // keeps a fraction lost in rounding from pushing out the last character that should fit.
    const auto room = static_cast<float>(Width(row.fits)) + 0.5F;
    const size_t line = CTextBox::WordBreak(row.text.data(), row.text.data() + row.text.size(), paint, room);
    EXPECT_EQ(line, row.line) << row.fits.size();
  }
}

TEST_F(TextBoxTest, EscapesChangeTheColourAndAreNeverDrawn) {
  // The escape may start with the real control character or with the four characters that spell
  // it, and it needs a semicolon before the closing m. An unknown number such as 99 is still an
  // escape and yields opaque black.
  const struct {
    StringView escape;
    bool changes;
    gfx::Color color;
  } cases[] = {
      {u"\\x1b[1;33;m", true, 0xFFFFF100}, {u"\x1b[;44;m", true, 0xFFFFFF10}, {u"\x1b[1;99;m", true, 0xFF000000},
      {u"\x1b[1;33m", false, 0},           {u"\x1b[33m", false, 0},
  };
  for (const auto& [escape, changes, color] : cases) {
    gfx::Color found = 0;
    EXPECT_EQ(ColorOfEscape(escape, found), changes);
    if (changes) EXPECT_EQ(found, color);
  }

  const StringView source = u"\\x1b[1;33;mHead\\x1b[1;45;mBody";
  auto target = *gfx::Bitmap::Allocate(200, 40);
  // The grey ground equals neither text colour, so an untouched pixel cannot pass for a drawn one.
  target.Clear(0xFF404040);
  gfx::Canvas canvas(target);
  box.wrapMode = CTextBox::kOneLineWords;
  box.SetText(source.data(), source.size(), paint);
  // SetText takes the escapes out of the text to show. The box must remember where they stood,
  // because Draw receives HeadBody and still has to change colour after the fourth letter.
  EXPECT_EQ(box.DisplayText(), u"HeadBody");
  box.Draw(canvas, box.DisplayText().c_str(), box.DisplayText().size(), paint);
  const int32_t split = Width(u"Head");
  // Collects which of the two pure text colours occur in a range of columns. Edge pixels blended
  // with the grey match neither and are ignored.
  const auto colors = [&](int32_t from, int32_t to) {
    std::set<uint32_t> seen;
    for (int32_t y = 0; y < 40; ++y) {
      for (int32_t x = from; x < to; ++x) {
        if (target.At(x, y) == 0xFFFFF100 || target.At(x, y) == 0xFFFFFFFF) seen.insert(target.At(x, y));
      }
    }
    return seen;
  };
  EXPECT_EQ(colors(0, split), std::set<uint32_t>{0xFFFFF100});
  EXPECT_EQ(colors(split, 200), std::set<uint32_t>{0xFFFFFFFF});
}

TEST_F(TextBoxTest, MeasuringAndDrawingStopAtTheEndOfTheText) {
  // Heap copies without room past their end, so that a read beyond it is caught.
  const std::vector<char16_t> surrogate = {u'a', 0xD83D};
  EXPECT_GT(CTextBox::MeasureText(surrogate.data(), surrogate.data() + surrogate.size(), paint), 0);
  // The escape breaks off before its closing m, so a parser looking for the end must stop at the
  // length it was given.
  const StringView cut = u"ab\\x1b[1;3";
  const std::vector<char16_t> source(cut.begin(), cut.end());
  auto target = *gfx::Bitmap::Allocate(100, 30);
  gfx::Canvas canvas(target);
  box.SetText(source.data(), source.size(), paint);
  box.Draw(canvas, box.DisplayText().c_str(), box.DisplayText().size(), paint);
  const std::vector<char16_t> lone = {u'x', 0xD83D};
  box.SetText(lone.data(), lone.size(), paint);
  box.Draw(canvas, box.DisplayText().c_str(), box.DisplayText().size(), paint);
}

TEST_F(TextBoxTest, LinesAreCountedAndTheCaretFollowsALineFeed) {
  const StringView text = u"ab\ncd\n";
  box.SetText(text.data(), text.size(), paint);
  auto target = *gfx::Bitmap::Allocate(400, 200);
  gfx::Canvas canvas(target);
  box.caretShown = true;
  // Index 3 is the c, just after the line feed, so the caret belongs at the start of the second
  // line and not at the end of the first.
  box.caretIndex = 3;
  box.Draw(canvas, box.DisplayText().c_str(), box.DisplayText().size(), paint);
  // The text is a, b, feed, c, d, feed. The first two ends, 2 and 5, are the positions of the
  // feeds, and the third, 6, is the length of the text. The feed at the end adds no third line to
  // the count or to the height.
  EXPECT_EQ(box.lineCount, 2);
  EXPECT_EQ(box.lineEnds[0], 2u);
  EXPECT_EQ(box.lineEnds[1], 5u);
  EXPECT_EQ(box.lineEnds[2], 6u);
  EXPECT_EQ(box.GetTextHeight(), 2 * (16 + 0.0f));
}

}  // namespace
}  // namespace foyer::test
