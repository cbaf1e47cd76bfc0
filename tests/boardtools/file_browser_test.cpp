/*
 * Checks that BrowsePath keeps its text ending in a backslash while folders are entered and left,
 * and that a step that does not fit leaves the text as it was.
 */
#include "boardtools/usb/file_browser.h"

#include <gtest/gtest.h>

namespace foyer::test {
namespace {

using tools::BrowsePath;

TEST(BrowsePathTest, FoldersAreEnteredAndLeftAndTheVolumeRootStays) {
  BrowsePath path(u"fs1:\\");
  EXPECT_TRUE(path.Enter(u"dir"));
  EXPECT_TRUE(path.Enter(u"sub"));
  EXPECT_EQ(path.Text(), u"fs1:\\dir\\sub\\");
  path.Up();
  EXPECT_EQ(path.Text(), u"fs1:\\dir\\");
  EXPECT_EQ(path.FileIn(u"B.CAP"), String(u"fs1:\\dir\\B.CAP"));
  path.Up();
  path.Up();
  EXPECT_EQ(path.Text(), u"fs1:\\");
}

TEST(BrowsePathTest, AStepPastTheBufferIsNotTakenHoweverLongThePathHasGrown) {
  BrowsePath path(u"fs0:\\");
  const String folder(40, u'd');
  size_t entered = 0;
  while (path.Enter(folder)) ++entered;
  EXPECT_EQ(entered, 8u);  // 5 + 8 * 41 = 333 characters; a ninth would pass 349
  const String before = path.Text();
  EXPECT_FALSE(path.Enter(folder));
  EXPECT_EQ(path.Text(), before);
  // After 333 characters, a name of kCapacity - 333 is refused and one a character shorter fits,
  // so one place stays free.
  EXPECT_EQ(path.FileIn(String(BrowsePath::kCapacity - before.size(), u'x')), std::nullopt);
  EXPECT_TRUE(path.FileIn(String(BrowsePath::kCapacity - before.size() - 1, u'x')));
  EXPECT_FALSE(path.Enter(u""));
  // Nine calls for eight folders: the last one meets the root.
  for (size_t i = 0; i <= entered; ++i) path.Up();
  EXPECT_EQ(path.Text(), u"fs0:\\");
}

}  // namespace
}  // namespace foyer::test
