#include "guisetup/screens/favorites.h"

#include <cstring>

#include "engine/strings/strings.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/screens/advanced_page.h"
#include "guisetup/screens/confirm_dialog.h"
#include "tests/support/firmware_test.h"
#include "widgets/core/application.h"

namespace foyer::test {
namespace {

using namespace gui;
using testing::UnorderedElementsAre;

constexpr int kTabs = 8;  // more than the advanced page has

class FavoritesTest : public DriverTest {
 protected:
  void Enter() {
    firmware.Start([] { gui::GuiStart(); });
    ASSERT_TRUE(firmware.RunUntil([] { return InsideRun() && CurrentRun().currentFormPage != nullptr; }));
  }

  void Leave() {
    QuitSetup(false);
    ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
  }

  // Power off and on: a new life of the driver, which loads the list again.
  void PowerCycle() { Reboot(); }

  static String PromptOf(const ControlRecord& control) {
    return HiiText(reinterpret_cast<HiiHandle>(control.handle), control.prompt);
  }

  // The prompts of the favourites' rows, in the list's order, as the favourites page shows them; a favourite whose
  // question is gone has none.
  static std::vector<String> Listed() {
    if (!FavoritesPageShown()) OnHotkeyShortlist();
    std::vector<String> prompts;
    ForEachNode(CurrentRun().shownPage, [&](GuiNode* node) {
      if (node->kind != kSplitButtonNode || !HasItem(*node) || node->item->payload == nullptr) return;
      if (const auto* control = static_cast<const ControlRecord*>(node->item->payload->record))
        prompts.push_back(PromptOf(*control));
    });
    return prompts;
  }

  // Saves and leaves setup; how many favourites the stored list holds.
  size_t SavedFavorites() {
    EXPECT_TRUE(OnConfirmDialogOk(ConfirmDialogType::kSubmit));
    EXPECT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
    return Stored(kShortlistVariable).size() / sizeof(FavoriteRecord);
  }

  // The node of a question on the page shown, by its kind and prompt.
  static GuiNode* Shown(int32_t kind, StringView prompt) {
    GuiNode* found = nullptr;
    ForEachNode(CurrentRun().shownPage, [&](GuiNode* node) {
      if (found != nullptr || node->kind != kind || !HasItem(*node) || node->item->payload == nullptr) return;
      const auto* control = static_cast<const ControlRecord*>(node->item->payload->record);
      if (control != nullptr && PromptOf(*control) == prompt) found = node;
    });
    return found;
  }

  // The prompts of the favourites form's rows.
  static std::vector<String> FavoritesFormRows() {
    std::vector<String> prompts;
    ForEachNode(FindFormPageNodeByFormId(kShortlistFormId), [&](GuiNode* node) {
      if (HasItem(*node) && node->item->kind == item_kind::kRowGroup && node->item->control != nullptr)
        prompts.push_back(PromptOf(*node->item->control));
    });
    return prompts;
  }

  // Brings the favourites tab forward as the user does: Esc leaves the tree map for the advanced page, and Left
  // walks the tab bar, each tab it reaches chosen, until the favourites form is the one shown. (While the tree map
  // covers the page, Enter adds the tree map's focused question instead.)
  void SelectFavoritesTab() {
    if (FavoritesPageShown()) firmware.Press(Key::Esc);
    ASSERT_EQ(CurrentRun().shownPage, CurrentRun().advancedPage);
    GuiNode* favorites = FindFormPageNodeByFormId(kShortlistFormId);
    for (int tab = 0; tab < kTabs && CurrentRun().currentFormPage != favorites; ++tab) firmware.Press(Key::Left);
    ASSERT_EQ(CurrentRun().currentFormPage, favorites);
  }

  // Gives a node on the page shown the keyboard focus, as walking to it with the arrows does.
  static void FocusOn(GuiNode* node) {
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->View(), nullptr);
    CApplication::Instance().SetFocusView(node->View());
  }

  ByteVector Stored(const VariableName& name) { return firmware.runtime.Get(name); }
};

TEST_F(FavoritesTest, AMachineWithoutAListStartsWithTheBoardsDefaultsOnBothPages) {
  Enter();
  EXPECT_THAT(Listed(), UnorderedElementsAre(u"Core Ratio", u"Memory Profile", u"ReSize BAR", u"Low Standby Power",
                                             u"Fast Boot"));
  SelectFavoritesTab();
  EXPECT_THAT(FavoritesFormRows(), UnorderedElementsAre(u"Core Ratio", u"Memory Profile", u"ReSize BAR",
                                                        u"Low Standby Power", u"Fast Boot"));
  OnHotkeyShortlist();
  ASSERT_TRUE(FavoritesPageShown());
  EXPECT_NE(Shown(kSplitButtonNode, u"Fast Boot"), nullptr);
  // Entering setup again in the same life appends nothing twice.
  Leave();
  Enter();
  EXPECT_EQ(SavedFavorites(), 5u);
}

TEST_F(FavoritesTest, AQuestionAddedOnTheTreeMapIsListedOnceSavedAndThereAfterAPowerCycle) {
  Enter();
  OnHotkeyShortlist();
  GuiNode* node = Shown(kTreeNode, u"Setup Opens In");
  ASSERT_NE(node, nullptr);
  FocusOn(node);
  firmware.Press(Key::Enter, Key::Enter);  // Enter adds it; again, it adds nothing twice
  ASSERT_EQ(Listed().size(), 6u);
  EXPECT_NE(Shown(kSplitButtonNode, u"Setup Opens In"), nullptr);
  EXPECT_EQ(Stored(kCheckFavDelAllVariable), ByteVector{0});
  firmware.Press(Key::Esc);  // leaves the tree map
  EXPECT_EQ(CurrentRun().shownPage, CurrentRun().advancedPage);
  // The favourites form is built again with the new row when its tab is chosen.
  EXPECT_EQ(FavoritesFormRows().size(), 5u);
  SelectFavoritesTab();
  EXPECT_EQ(FavoritesFormRows().size(), 6u);
  EXPECT_TRUE(Stored(kShortlistVariable).empty());  // nothing is written before a save
  EXPECT_TRUE(OnConfirmDialogOk(ConfirmDialogType::kSubmit));
  ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
  const ByteVector stored = Stored(kShortlistVariable);
  ASSERT_EQ(stored.size(), 6 * sizeof(FavoriteRecord));

  PowerCycle();
  Enter();
  ASSERT_EQ(Listed().size(), 6u);
  EXPECT_EQ(Listed().back(), u"Setup Opens In");
  Leave();
}

TEST_F(FavoritesTest, BackFromAFormOpenedOnTheFavouritesFormReturnsToIt) {
  Enter();
  firmware.Press(Key::F3);
  ASSERT_TRUE(FavoritesPageShown());
  // A goto of the tree map becomes a favourite.
  GuiNode* gotoNode = nullptr;
  ForEachNode(CurrentRun().shownPage, [&](GuiNode* node) {
    if (gotoNode == nullptr && node->kind == kTreeNode && node->objectId == 38942 && HasItem(*node)) gotoNode = node;
  });
  ASSERT_NE(gotoNode, nullptr);
  const auto* gotoControl = static_cast<const ControlRecord*>(gotoNode->item->payload->record);
  ASSERT_NE(gotoControl, nullptr);
  const uint16_t destination = gotoControl->destinationPage;
  FocusOn(gotoNode);
  firmware.Press(Key::Enter);
  firmware.Press(Key::Esc);
  ASSERT_EQ(CurrentRun().shownPage, CurrentRun().advancedPage);

  SelectFavoritesTab();
  GuiNode* favorites = FindFormPageNodeByFormId(kShortlistFormId);
  ASSERT_EQ(CurrentRun().currentFormPage, favorites);
  GuiNode* prompt = nullptr;
  ForEachNode(favorites, [&](GuiNode* node) {
    if (HasItem(*node) && node->item->kind == item_kind::kRowGroup && node->item->control != nullptr &&
        node->item->control->destinationPage == destination && node->firstChild != nullptr) {
      for (GuiNode* child = node->firstChild; child != nullptr; child = child->nextSibling) {
        if (child->kind == kValueButtonNode) prompt = child;
      }
    }
  });
  ASSERT_NE(prompt, nullptr);
  ASSERT_NE(prompt->View(), nullptr);
  CApplication::Instance().SetFocusView(prompt->View());
  firmware.Press(Key::Enter);
  ASSERT_EQ(CurrentRun().currentFormPageNumber, destination);
  firmware.Press(Key::Esc);
  EXPECT_EQ(CurrentRun().currentFormPage, favorites);

  GuiNode* bar = NodeFindByObjectId(CurrentRun().advancedPage, object::kTabBar);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->firstChild->item->Payload().formId, kShortlistFormId);  // the tabs keep the forms' order
  Leave();
}

TEST_F(FavoritesTest, DeleteAllSavedLeavesNoListAndNoDefaultsUntilRecoverDefault) {
  Enter();
  OnHotkeyShortlist();
  DeleteAllFavorites();
  EXPECT_TRUE(Listed().empty());
  EXPECT_EQ(Shown(kSplitButtonNode, u"Fast Boot"), nullptr);
  EXPECT_EQ(Stored(kCheckFavDelAllVariable), ByteVector{1});
  // A list written once, so that saving the empty one has something to delete.
  firmware.runtime.Set(kShortlistVariable, kPersistentRuntime, ByteVector(6, 0));
  EXPECT_TRUE(OnConfirmDialogOk(ConfirmDialogType::kSubmit));
  ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
  EXPECT_TRUE(Stored(kShortlistVariable).empty());

  PowerCycle();
  Enter();
  OnHotkeyShortlist();
  EXPECT_TRUE(Listed().empty());
  RecoverDefaultFavorites();
  EXPECT_EQ(Listed().size(), 5u);
  EXPECT_NE(Shown(kSplitButtonNode, u"Low Standby Power"), nullptr);
  EXPECT_EQ(Stored(kCheckFavDelAllVariable), ByteVector{0});
  Leave();
}

TEST_F(FavoritesTest, ARowGoesToItsQuestionOrLeavesTheList) {
  Enter();
  OnHotkeyShortlist();
  GuiNode* row = Shown(kSplitButtonNode, u"Memory Profile");
  ASSERT_NE(row, nullptr);
  FocusOn(row);
  firmware.Press(Key::F4);  // goes to the question
  GuiRun& run = CurrentRun();
  EXPECT_EQ(run.shownPage, run.advancedPage);
  ASSERT_NE(run.currentFormPage, nullptr);
  EXPECT_EQ(run.currentFormPage->item->formId, kTuningFormId);

  OnHotkeyShortlist();
  EXPECT_EQ(Listed().size(), 5u);  // going to it kept it
  row = Shown(kSplitButtonNode, u"Memory Profile");
  ASSERT_NE(row, nullptr);
  FocusOn(row);
  firmware.Press(Key::Del);  // takes it off the list
  EXPECT_EQ(Shown(kSplitButtonNode, u"Memory Profile"), nullptr);
  EXPECT_THAT(Listed(), testing::Not(testing::Contains(u"Memory Profile")));
  EXPECT_EQ(Listed().size(), 4u);
  Leave();
}

TEST_F(FavoritesTest, ADamagedListCountsAsNoneAndAStoredListGetsRoomForAHundredMore) {
  firmware.runtime.Set(kShortlistVariable, kPersistentRuntime, ByteVector(5, 1));
  Enter();
  EXPECT_EQ(Listed().size(), 5u);  // the defaults
  Leave();

  const std::vector<FavoriteRecord> two{{1, 2, kTuningFormId}, {3, 4, kTuningFormId}};
  firmware.runtime.Set(kShortlistVariable, kPersistentRuntime,
                       ByteVector(reinterpret_cast<const uint8_t*>(two.data()),
                                  reinterpret_cast<const uint8_t*>(two.data() + two.size())));
  PowerCycle();
  Enter();
  // A stored list, even one naming questions that are gone, takes no defaults; the gone ones stay listed.
  EXPECT_TRUE(Listed().empty());
  EXPECT_FALSE(AppendFavoriteRecord({1, 2, kTuningFormId}));
  for (uint16_t i = 0; i < kFavoriteRoom; ++i) EXPECT_TRUE(AppendFavoriteRecord({i, 99, kAdvancedFormId}));
  EXPECT_FALSE(AppendFavoriteRecord({200, 99, kAdvancedFormId}));
  EXPECT_EQ(SavedFavorites(), 2 + kFavoriteRoom);
}

}  // namespace
}  // namespace foyer::test
