#include "boardtools/fan/fan_page.h"

#include "board/chipset/fan_chip.h"
#include "boardtools/fan/curve_editor.h"
#include "boardtools/fan/fan_data.h"
#include "boardtools/hardware/cached_store.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/screens/easy_page.h"
#include "guisetup/upcalls.h"
#include "tests/support/firmware_test.h"
#include "widgets/controls/image_button.h"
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

  void Click(const CView* view) {
    const int32_t x = view->ScreenX() + view->GetWidth() / 2, y = view->ScreenY() + view->GetHeight() / 2;
    firmware.tablet.MoveTo(x, y);
    firmware.RunFor(Milliseconds(200));
    firmware.tablet.Press(x, y);
    firmware.RunFor(Milliseconds(200));
    firmware.tablet.Release(x, y);
    firmware.RunFor(Milliseconds(200));
  }
};

TEST_F(FanPagePointerTest, EnterAnswersTheApplyAllPopupThatAClickOpenedWithItsOkButton) {
  ChooseFan(16);
  Activate(Node(kSilentButton));
  firmware.RunFor(Milliseconds(200));
  Click(Node(kApplyAll)->View());
  ASSERT_TRUE(PopupDialog::AnyOpen());
  firmware.Press(Key::Enter);
  EXPECT_FALSE(PopupDialog::AnyOpen());
}

// The node whose item opens the fan page, anywhere below `node`.
GuiNode* FindAiroEntry(GuiNode* node) {
  for (; node != nullptr; node = node->nextSibling) {
    if (HasItem(*node) && node->item->payload != nullptr &&
        node->item->Payload().handlers[kFirstHandler] == &OpenAiroPage)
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

}  // namespace
}  // namespace foyer::test
