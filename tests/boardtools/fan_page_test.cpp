#include "boardtools/fan/fan_page.h"

#include "board/chipset/fan_chip.h"
#include "boardtools/fan/curve_editor.h"
#include "boardtools/fan/fan_data.h"
#include "boardtools/hardware/cached_store.h"
#include "engine/strings/strings.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/screens/easy_page.h"
#include "guisetup/upcalls.h"
#include "platform/services/hii_strings.h"
#include "platform/services/variable.h"
#include "tests/support/firmware_test.h"
#include "tests/support/screen.h"
#include "widgets/controls/image_button.h"
#include "widgets/controls/line_graph.h"
#include "widgets/controls/static_text.h"
#include "widgets/controls/tooltip.h"
#include "widgets/controls/value_button.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/pointer_dispatcher.h"
#include "widgets/core/view.h"

namespace foyer::test {
namespace {

using namespace gui;
using testing::ElementsAre;

constexpr uint32_t kSilentButton = 43026, kManualButton = 43029, kFanOffBox = 43030, kUndo = 43033, kApplyAll = 43034,
                   kApply = 43089, kExit = 43091, kFanList = 43014, kEditors = 43021;

class FanPageTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    firmware.Start([] { gui::GuiStart(); });
    ASSERT_TRUE(firmware.RunUntil([] { return InsideRun() && CurrentRun().currentFormPage != nullptr; }));
    OpenAiroPage(nullptr, nullptr);
    ASSERT_NE(tools::FanPageRoot(), nullptr);
  }

  void TearDown() override {
    QuitSetup(false);
    ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
  }

  static GuiNode* Node(uint32_t object) { return NodeFindByObjectId(tools::FanPageRoot(), object); }

  // What a click on the node does: its item's handler, as the owner callback would run it.
  static void Activate(GuiNode* node) {
    ASSERT_NE(node, nullptr);
    for (const ItemHandler handler : node->item->Payload().handlers) {
      if (handler != nullptr) {
        handler(node->item, nullptr);
        return;
      }
    }
  }

  static void ChooseFan(uint32_t fanId) {
    for (GuiNode* row = Node(kFanList)->firstChild; row != nullptr; row = row->nextSibling) {
      if (row->item->Payload().number == fanId) Activate(row);
    }
  }

  static CFanCurveEditor* EditorOf(uint32_t fanId) {
    for (GuiNode* node = Node(kEditors)->firstChild; node != nullptr; node = node->nextSibling) {
      auto* editor = static_cast<CFanCurveEditor*>(node->widget);
      if (editor->FanId() == fanId) return editor;
    }
    return nullptr;
  }

  static std::vector<uint8_t> CurveRegisters(uint8_t bank) {
    std::vector<uint8_t> values;
    for (uint8_t reg : {0x21, 0x22, 0x23, 0x24, 0x35, 0x27, 0x28, 0x29, 0x2A}) {
      values.push_back(board::MonitorRegister(bank, reg));
    }
    return values;
  }

  static int32_t StateOf(uint32_t object) { return Node(object)->widget->GetState(); }
};

TEST_F(FanPageTest, AProfileReachesTheChipAtOnceAndTheSetupOnlyInItsCache) {
  ChooseFan(16);  // CHA2 FAN, a PWM header
  Activate(Node(kSilentButton));
  EXPECT_THAT(CurveRegisters(3), ElementsAre(20, 70, 75, 100, 100, 51, 178, 255, 255));
  const std::span<uint8_t> cached = tools::CachedStore(kFanSetupVariable, kFanSetupGuid);
  ASSERT_GE(cached.size(), 57u);
  EXPECT_EQ(cached[48], FanSetupBlock::kPwm);
  EXPECT_EQ(cached[56], kSilent);
  EXPECT_EQ(StateOf(kUndo), kStateDisabled);
  EXPECT_EQ(StateOf(kApply), kStateDisabled);
}

// The focused view's node on the fan page, if any.
GuiNode* FocusedNode() {
  const CView* focused = CPointerDispatcher::Instance().FocusManager().CurrentView();
  for (const uint32_t object : {43025u, 43026u, 43027u, 43028u, 43029u}) {
    GuiNode* node = NodeFindByObjectId(tools::FanPageRoot(), object);
    if (node != nullptr && node->View() == focused) return node;
  }
  return nullptr;
}

TEST_F(FanPageTest, TheHelpLineTakesTheTextOfTheChosenProfileInEveryLanguage) {
  const std::string languages = HiiGetSupportedLanguages(EngineHiiHandle);
  const auto helpInEveryLanguage = [&] {
    std::vector<String> texts;
    for (std::string_view list = languages; !list.empty();) {
      texts.push_back(HiiReadStringExactly(EngineHiiHandle, 265, NextLanguageCode(list)).ValueOr(u"(none)"));
    }
    return texts;
  };
  const auto shown = [] { return static_cast<CStaticText*>(Node(43093)->widget)->ValueText(); };
  const String fixed = OwnText(266), manual = OwnText(267);
  ASSERT_NE(fixed, manual);
  ASSERT_EQ(std::count(languages.begin(), languages.end(), ';') + 1, 9);

  for (int i = 0; i < 5 && FocusedNode() != Node(kManualButton); ++i) firmware.Press(Key::Right);
  ASSERT_EQ(FocusedNode(), Node(kManualButton));
  firmware.Press(Key::Enter);
  EXPECT_THAT(helpInEveryLanguage(), testing::Each(manual));
  EXPECT_EQ(shown(), manual);

  firmware.Press(Key::Left);
  firmware.Press(Key::Enter);
  EXPECT_THAT(helpInEveryLanguage(), testing::Each(fixed));
  EXPECT_EQ(shown(), fixed);
}

TEST_F(FanPageTest, TheManualPointsStartWhereTheTruncatedQuotientsPutThem) {
  const FanCurveRecord* record = tools::FanRecord(16);
  ASSERT_NE(record, nullptr);
  FanCurve points{};
  EditorOf(16)->GetPoints(points);
  bool differsFromRounding = false;
  for (uint32_t i = 1; i + 1 < FanCurve::kPoints; ++i) {
    const uint32_t t = std::max(record->manual.temperatures[i], record->baseTemperature);
    const uint32_t d = std::max(record->manual.duties[i], record->minimumDuty);
    EXPECT_EQ(points.temperatures[i], t * 495 / 100) << i;
    EXPECT_EQ(points.duties[i], 246 - tools::PercentFromDuty(d) * 246 / 100) << i;
    differsFromRounding |= (t * 495) % 100 >= 50 || (tools::PercentFromDuty(d) * 246) % 100 >= 50;
  }
  EXPECT_TRUE(differsFromRounding) << "the test's curve must tell truncating from rounding";
}

TEST_F(FanPageTest, APointTakenOffTheEditorIsAnOrdinaryViewAgain) {
  CFanCurveEditor* editor = EditorOf(16);
  CView* layer = editor->GetContainerView();
  CView* point = layer->GetFirstChild();
  ASSERT_NE(point, nullptr);
  auto* widget = static_cast<CStyledWidget*>(point->GetOwner());
  ASSERT_TRUE(point->GetFixedPosition());
  ASSERT_TRUE(widget->dragMove);
  point->Retain();
  layer->RemoveChild(point);
  EXPECT_FALSE(point->GetFixedPosition());
  EXPECT_FALSE(widget->dragMove);
  EXPECT_FALSE(point->GetInteractive());
  EXPECT_EQ(widget->mover.axis, kAxisBoth);
  point->SetX(point->GetX() + 7);  // tells the editor nothing now
  EXPECT_EQ(editor->GetContainerView(), layer);
  point->Release();
}

TEST_F(FanPageTest, UndoTakesBackAFanOffThatWasNotApplied) {
  ChooseFan(17);  // CHA3 FAN, wired for DC, where a fan may stop
  Activate(Node(kManualButton));
  CFanCurveEditor* editor = EditorOf(17);
  ASSERT_EQ(editor->CurveType(), kDcCurve);
  ASSERT_FALSE(editor->FanOff());
  Activate(Node(kFanOffBox));
  EXPECT_TRUE(editor->FanOff());
  EXPECT_EQ(StateOf(kApply), kStateNormal);

  Activate(Node(kUndo));
  EXPECT_FALSE(editor->FanOff());
  EXPECT_FALSE(static_cast<CImageButton*>(Node(kFanOffBox)->widget)->selected);
  EXPECT_EQ(StateOf(kApply), kStateDisabled);

  // Applied, it reaches the chip: bank 8 stops the fan below the first point.
  Activate(Node(kFanOffBox));
  Activate(Node(kApply));
  EXPECT_EQ(board::MonitorRegister(8, 0x67), 10);
}

TEST_F(FanPageTest, ThePumpOffersNoProfilesAndLeavesTheFocusOnExit) {
  ChooseFan(18);
  EXPECT_EQ(StateOf(kSilentButton), kStateHidden);
  EXPECT_EQ(CPointerDispatcher::Instance().FocusManager().CurrentView(), Node(kExit)->View());
  ChooseFan(15);
  EXPECT_EQ(StateOf(kSilentButton), kStateNormal);
}

class FanPagePointerTest : public FanPageTest {
 protected:
  void SetUp() override {
    firmware.tablet.Plug();
    FanPageTest::SetUp();
  }

  void Click(const CView* view) { ClickOn(firmware, *view); }
};

TEST_F(FanPagePointerTest, TheNameOfTheFanOnViewHeadsItsSwitchLevelWithTheFirstRow) {
  constexpr uint32_t kHeading = 43096, kSwitch = 43020;
  ASSERT_NE(Node(kHeading), nullptr);
  const auto heading = [] { return static_cast<CStaticText*>(Node(kHeading)->widget)->ValueText(); };
  EXPECT_EQ(heading(), u"CPU FAN");
  const CView& text = *Node(kHeading)->View();
  const CView& firstRow = *Node(kFanList)->firstChild->View();
  EXPECT_EQ(text.ScreenY() + text.GetHeight() / 2, firstRow.ScreenY() + firstRow.GetHeight() / 2);
  EXPECT_LE(text.ScreenY() + text.GetHeight(), Node(kSwitch)->View()->ScreenY());
  // A click on another fan's row shows that fan: the heading follows it.
  Click(Node(kFanList)->firstChild->nextSibling->nextSibling->View());
  EXPECT_EQ(heading(), u"CHA2 FAN");
  EXPECT_EQ(EditorOf(16)->GetView()->GetVisible(), true);
}

TEST_F(FanPagePointerTest, EnterAnswersTheApplyAllPopupThatAClickOpenedWithItsOkButton) {
  ChooseFan(16);
  Activate(Node(kSilentButton));
  firmware.RunFor(Milliseconds(200));
  Click(Node(kApplyAll)->View());
  ASSERT_TRUE(PopupDialog::AnyOpen());
  firmware.Press(Key::Enter);
  EXPECT_FALSE(PopupDialog::AnyOpen());
}

TEST_F(FanPagePointerTest, DraggingAPointShowsItsReadingInATipOfAtLeast140By25UntilTheButtonIsLetGo) {
  ChooseFan(16);
  Activate(Node(kManualButton));
  firmware.RunFor(Milliseconds(200));
  CView* point = EditorOf(16)->PointLayout().Points()[2];
  ASSERT_TRUE(point->GetVisible());
  CView* tip = CGuiRoot::Instance().tooltipWidget->GetView();
  const int32_t x = point->ScreenX() + point->GetWidth() / 2, y = point->ScreenY() + point->GetHeight() / 2;
  firmware.tablet.MoveTo(x, y);
  firmware.RunFor(Milliseconds(100));
  firmware.tablet.Press(x, y);
  firmware.RunFor(Milliseconds(100));
  firmware.tablet.MoveTo(x, y - 30);
  firmware.RunFor(Milliseconds(100));
  EXPECT_TRUE(tip->GetVisible());
  EXPECT_NE(CGuiRoot::Instance().tooltipWidget->Label()->Text().find(u"\u00B0C\n"), String::npos);
  // Two lines of reading in a box no smaller than 140 x 25.
  EXPECT_GE(tip->GetWidth(), 140);
  EXPECT_GE(tip->GetHeight(), 25);
  firmware.tablet.Release(x, y - 30);
  firmware.RunFor(Milliseconds(100));
  EXPECT_FALSE(tip->GetVisible());
  EXPECT_EQ(StateOf(kApply), kStateNormal);
}

// The node whose item opens the fan page, anywhere below `node`.
GuiNode* FindAiroEntry(GuiNode* node) {
  for (; node != nullptr; node = node->nextSibling) {
    if (HasItem(*node) && node->item->payload != nullptr && node->item->Payload().handlers[kOnValue] == &OpenAiroPage)
      return node;
    if (GuiNode* found = FindAiroEntry(node->firstChild)) return found;
  }
  return nullptr;
}

TEST_F(FanPageTest, TheEasyPagesFanEntryGivesAHintUnderThePointerAndOpensThePage) {
  SwitchToEasyMode();
  GuiNode* entry = FindAiroEntry(CurrentRun().basePage);
  ASSERT_NE(entry, nullptr);
  auto* button = static_cast<CValueButton*>(entry->widget);
  ASSERT_NE(button, nullptr);
  CView* tip = CGuiRoot::Instance().tooltipWidget->GetView();

  button->OnPointerEnter(0, 0, 0, button->GetView());
  EXPECT_TRUE(tip->GetVisible());
  EXPECT_FALSE(CGuiRoot::Instance().tooltipWidget->Label()->Text().empty());
  EXPECT_GE(tip->GetWidth(), 115);
  EXPECT_GE(tip->GetHeight(), 25);
  EXPECT_NE(tools::FanPageRoot(), CurrentRun().shownPage) << "a hint alone opens nothing";
  button->OnPointerLeave(0, 0, 0, nullptr);
  EXPECT_FALSE(tip->GetVisible());

  button->HandleKey(ActionCode::kEnter);
  EXPECT_EQ(tools::FanPageRoot(), CurrentRun().shownPage);
}

// The easy page's fan chart (its graph of the preset curves), anywhere below `node`.
CLineGraph* FindChart(GuiNode* node) {
  for (; node != nullptr; node = node->nextSibling) {
    auto* graph = node->kind == kLineGraphNode ? static_cast<CLineGraph*>(node->widget) : nullptr;
    if (graph != nullptr && graph->PresetMode()) return graph;
    if (CLineGraph* found = FindChart(node->firstChild)) return found;
  }
  return nullptr;
}

TEST_F(FanPageTest, TheEasyPagesChartTakesTheCpuFansNewProfileWhileTheFanPageIsStillOpen) {
  SwitchToEasyMode();
  CLineGraph* chart = FindChart(CurrentRun().easyPage);
  ASSERT_NE(chart, nullptr);
  const std::vector<gfx::Point> before = chart->CurvePoints();
  ASSERT_FALSE(before.empty());
  const int32_t profile = chart->Profile();

  firmware.Press(Key::F6);
  ASSERT_EQ(tools::FanPageRoot(), CurrentRun().shownPage);
  firmware.Press(Key::Right);  // the CPU fan's next profile
  firmware.Press(Key::Enter);
  ASSERT_EQ(tools::FanPageRoot(), CurrentRun().shownPage);
  EXPECT_NE(chart->Profile(), profile);
  EXPECT_NE(chart->CurvePoints(), before);
}

// The fan page in each language of the string package: "Optimize All" holds its text with room on both sides.
class FanPageLanguageTest : public DriverTest, public testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    firmware.runtime.Set(kPlatformLangVariable, kPersistentRuntime, TerminatedBytes(std::string(GetParam())));
    firmware.Start([] { gui::GuiStart(); });
    ASSERT_TRUE(firmware.RunUntil([] { return InsideRun() && CurrentRun().currentFormPage != nullptr; }));
    firmware.Press(Key::F6);
    ASSERT_NE(tools::FanPageRoot(), nullptr);
  }
  void TearDown() override {
    QuitSetup(false);
    ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
  }
};

TEST_P(FanPageLanguageTest, OptimizeAllFitsItsText) {
  ASSERT_EQ(CachedPlatformLang(), GetParam());
  auto* button = static_cast<CValueButton*>(NodeFindByObjectId(tools::FanPageRoot(), 43015)->widget);
  const CView* view = button->GetView();
  EXPECT_EQ(button->Label()->Text(), OwnText(276));
  EXPECT_LE(button->Label()->MeasureWidth() + 2 * 16, static_cast<float>(view->GetWidth()));
  EXPECT_EQ(view->ScreenX() + view->GetWidth(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Languages, FanPageLanguageTest,
                         testing::Values("en-US", "fr-FR", "zh-cht", "zh-chs", "ja-JP", "de-DE", "es-ES", "ru-RU",
                                         "ko-KR"));

// A board without fan records: the page does not open, by F6 or by the entry's callback.
class NoFanRecordsTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    ASSERT_EQ(DeleteVariable(VariableName{kFanFeaturesVariable, kFanSetupGuid}), EFI_SUCCESS);
    firmware.Start([] { gui::GuiStart(); });
    ASSERT_TRUE(firmware.RunUntil([] { return InsideRun() && CurrentRun().currentFormPage != nullptr; }));
  }
  void TearDown() override {
    QuitSetup(false);
    ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
  }
};

TEST_F(NoFanRecordsTest, TheFanPageDoesNotOpen) {
  GuiNode* shown = CurrentRun().shownPage;
  firmware.Press(Key::F6);
  OpenAiroPage(nullptr, nullptr);
  EXPECT_EQ(tools::FanPageRoot(), nullptr);
  EXPECT_EQ(CurrentRun().shownPage, shown);
}

// The fan page in French: the speed reads in the unit that a French reader expects.
class FrenchFanPageTest : public FanPageTest {
 protected:
  void SetUp() override {
    firmware.runtime.Set(kPlatformLangVariable, kPersistentRuntime, TerminatedBytes(std::string("fr-FR")));
    FanPageTest::SetUp();
  }
};

TEST_F(FrenchFanPageTest, TheSpeedReadsInTheLanguagesOwnUnit) {
  constexpr uint32_t kSpeedValue = 43095;
  const auto* speed = static_cast<const CControl*>(Node(kSpeedValue)->widget);
  ASSERT_TRUE(speed->value.has_value());
  const String text(reinterpret_cast<const char16_t*>(speed->value->data()));
  EXPECT_TRUE(text.ends_with(u" tr/min"));
}

}  // namespace
}  // namespace foyer::test
