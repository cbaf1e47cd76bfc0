/*
 * Drives a fan curve editor through simulated pointer drags and reads the result back in degrees
 * and duties. The fixture builds a record in degrees, converts it to plot units, hands it to the
 * editor and switches to the manual profile. Reading goes the other way: the points are fetched in
 * plot units and converted in a local copy. The global UI scale sizes the editor and maps drag
 * targets to the screen, so both must use the same scale.
 */
#include "boardtools/fan/curve_editor.h"
#include "boardtools/fan/fan_data.h"
#include "tests/widgets/controls_fixture.h"
#include "widgets/controls/value_button.h"
#include "widgets/core/ui_scale.h"

namespace foyer::test {
namespace {

constexpr int32_t kLeft = 100, kTop = 100, kOffset = 10;

class FanCurveEditorTest : public ControlsTest {
 protected:
  // An editor of a manual curve with points at 0, 40, 60, 80 and 100 °C and 20, 30, 60, 100 and 100 percent.
  CFanCurveEditor* MakeEditor() {
    FanCurveRecord record{};
    record.fanId = 15;
    record.curveType = kPwmCurve;
    record.profile = kManual;
    // Duties run from 0 to 255, so 60 percent is 153 and 30 percent is 76.5, stored as 77.
    record.manual = {{0, 40, 60, 80, 100}, {51, 77, 153, 255, 255}};
    record.silent = {{20, 70, 75, 100, 100}, {51, 178, 255, 255, 255}};
    tools::ConvertFanCurvesToPixels(record);
    auto* editor = Make<CFanCurveEditor>(PageLayer(), kLeft, kTop, 515 * UiScaleX, 266 * UiScaleY);
    // The editor's five points are these child controls, one for each point of the curve.
    for (int i = 0; i < 5; ++i) Adopt(new CValueButton(editor->GetContainerView()));
    GuiPropertyListBuilder properties;
    properties.Bytes(kPropCurveRecord, BytesOf(record)).Number(kPropGraphX, kOffset).Number(kPropGraphY, kOffset);
    editor->SetProperties(&properties.List());
    editor->SetMode(kManual);
    Settle();
    return editor;
  }

  static FanCurve Degrees(const CFanCurveEditor& editor) {
    FanCurve curve{};
    editor.GetPoints(curve);
    tools::PixelsToFanCurve(curve);
    return curve;
  }

  // Drags a point by its centre to a place of the plot, in plot units.
  void Drag(const CFanCurveEditor& editor, size_t point, int32_t x, int32_t y) {
    const CView* view = editor.PointLayout().Points()[point];
    const auto [fromX, fromY] = Centre(view);
    const CView* layer = view->GetParent();
    // Plot units are scaled before the layer's screen origin is added. At a scale of 1.875, x =
    // 396 becomes 742.5 and is cut to 742 pixels.
    const int32_t toX = layer->ScreenX() + static_cast<int32_t>(static_cast<float>(x) * UiScaleX);
    const int32_t toY = layer->ScreenY() + static_cast<int32_t>(static_cast<float>(y) * UiScaleY);
    pointer.Press(fromX, fromY);
    Settle();
    pointer.MoveTo((fromX + toX) / 2, (fromY + toY) / 2);
    Settle();
    pointer.MoveTo(toX, toY);
    Settle();
    pointer.Release(toX, toY);
    Settle();
  }
};

TEST_F(FanCurveEditorTest, OnlyTheManualProfileOffersItsInnerPoints) {
  CFanCurveEditor* editor = MakeEditor();
  const auto visible = [editor] {
    std::vector<bool> shown;
    for (const CView* point : editor->PointLayout().Points()) shown.push_back(point->GetVisible());
    return shown;
  };
  EXPECT_EQ(visible(), (std::vector<bool>{false, true, true, true, false}));
  editor->SetMode(kSilent);
  EXPECT_EQ(visible(), std::vector<bool>(5, false));
  EXPECT_FALSE(editor->PointLayout().enabled);
}

TEST_F(FanCurveEditorTest, APointDraggedOntoItsNeighbourStopsFiveDegreesShortAndTheReleaseIsReported) {
  CFanCurveEditor* editor = MakeEditor();
  // The plot is 515 - 2 * 10 = 495 units wide, or 4.95 a degree, so 396 is 80 °C. Its height is
  // 266 - 20 = 246 units, so y = 98 is about 60 percent, the duty the point already has.
  Drag(*editor, 2, 396, 98);  // the 60 °C point onto the 80 °C one
  EXPECT_EQ(Degrees(*editor).temperatures[2], 75u);
  EXPECT_TRUE(editor->Edited());
  ASSERT_NE(owner.Last(kEventActivated), nullptr);

  // Raised above its right neighbour, the first inner point lifts it along: the duty never falls.
  Drag(*editor, 1, 198, 20);
  const FanCurve curve = Degrees(*editor);
  EXPECT_GE(curve.duties[2], curve.duties[1]);
  EXPECT_EQ(curve.duties[2], curve.duties[1]);

  // Undo gives the stored curve back.
  editor->RestorePoints();
  // One call undoes both drags and also clears the edited flag.
  EXPECT_EQ(Degrees(*editor).temperatures[2], 60u);
  EXPECT_FALSE(editor->Edited());
}

TEST_F(FanCurveEditorTest, PointsKeepPlotUnitsOnAScaledScreen) {
  const float x = UiScaleX, y = UiScaleY;
  // The scale must be set before MakeEditor, which reads it for the editor's size.
  UiScaleX = 1920.0f / 1024.0f;
  UiScaleY = 1080.0f / 768.0f;
  CFanCurveEditor* editor = MakeEditor();
  const FanCurve curve = Degrees(*editor);
  EXPECT_EQ(curve.temperatures[1], 40u);
  EXPECT_EQ(curve.temperatures[3], 80u);
  EXPECT_EQ(tools::PercentFromDuty(curve.duties[2]), 60u);
  Drag(*editor, 2, 396, 98);
  EXPECT_EQ(Degrees(*editor).temperatures[2], 75u);
  // The scale is global, so later tests need the old values back. The checks above are EXPECTs,
  // which carry on after a failure; an ASSERT would return before this line.
  UiScaleX = x;
  UiScaleY = y;
}

}  // namespace
}  // namespace foyer::test
