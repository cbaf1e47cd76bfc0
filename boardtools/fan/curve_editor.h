#pragma once

// Control type 2009: one fan's curve on the fan page. The curve of the chosen profile is drawn as a line over a
// 495 x 246 plot; in the manual profile three of its five points can be dragged, a tooltip giving the point's
// temperature and duty, while the point layout keeps the curve valid: the points 5 °C apart and the duty never
// falling as the temperature rises.
//
// Every coordinate that the editor takes or gives (its record, GetPoints, the drag rules, the tooltip) is in units
// of the unscaled plot, x from the left and y from the top. Only placing the point views and drawing apply the
// screen's scale.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/graphics/geometry.h"
#include "platform/graphics/theme.h"
#include "platform/protocols/fan_control.h"
#include "widgets/core/control.h"
#include "widgets/core/listener.h"

namespace foyer {
class CToolTip;
}

namespace foyer {

class CFanCurveEditor;

// A place on the unscaled plot.
struct PlotPoint {
  int32_t x;
  int32_t y;
};

// Keeps the points of one editor: at most eleven, in the order they were added; the editor gets five.
class CFanPointLayout final : public ILayout {
 public:
  static constexpr size_t kMostPoints = 11;

  explicit CFanPointLayout(CFanCurveEditor& editor) : editor_(editor) {}
  ~CFanPointLayout() override;

  void Layout(CView*) override {}
  void OnChildAdded(CView* view, CView* child) override;
  void OnChildRemoved(CView* view, CView* child) override;
  void AddItem(CView*) override {}
  void RelinkChildren(CView*) override {}

  const std::vector<CView*>& Points() const { return points_; }
  // Only the manual profile lets the points move.
  bool enabled = true;

 private:
  struct Watch {
    CView* point;
    CListenerNode* x;
    CListenerNode* y;
  };

  // The point being dragged is the last child of the layer: starting a drag brings it to the front.
  CView* DraggedPoint() const;
  size_t IndexOf(const CView* point) const;
  void OnPointXChanged();
  void OnPointYChanged();
  void AfterChange(CView* point);

  CFanCurveEditor& editor_;
  std::vector<CView*> points_;
  std::vector<Watch> watches_;
};

class CFanCurveEditor final : public CControl {
 public:
  static constexpr size_t kRecordSize = sizeof(FanCurveRecord);
  static constexpr uint32_t kProfileColor = theme::kAccent;
  static constexpr uint32_t kStoredColor = 0xFFCCCCCC;
  static constexpr uint32_t kLiveColor = 0xFFFF0000;
  static constexpr int32_t kPointSize = 21;
  // The tooltip stays away from the screen's right and bottom edges.
  static constexpr int32_t kTipRoomX = 115, kTipRoomY = 57, kTipBelow = 32;
  static constexpr int32_t kPointTipWidth = 140, kEntryTipWidth = 115, kTipHeight = 25;
  // The tooltip at least this size: a longer text, as some languages have, still fits whole.
  static void SizeTip(CToolTip& tip, int32_t width, int32_t height);

  explicit CFanCurveEditor(CView* parent);

  void Draw(gfx::Canvas& canvas) override;
  bool DrawsNothing() const override { return false; }
  void OnPointerUp(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void HandleEvent(uint32_t event) override;
  void SetProperties(const GuiPropertyList* list) override;
  CView* GetContainerView() override { return pointLayer_; }

  // Hides every point, then shows the three inner ones in the manual profile, whose points alone can be dragged.
  void SetMode(uint32_t profile);
  // Each point's x into value i and its y into value i + 5: a curve in plot units.
  void GetPoints(FanCurve& curve) const;
  // The live points become the stored manual curve.
  void SavePoints();
  // In the manual profile, the points go back to the stored manual curve.
  void RestorePoints();
  void SetCurveTable(const FanCurveRecord& record);
  const FanCurveRecord& GetCurveTable() const { return record_; }

  // Plot units of a point view, and back.
  PlotPoint PlotPosition(const CView& point) const;
  void Place(CView& point, int32_t x, int32_t y) const;
  void ShowFanPointTip(const CView& point) const;

  uint32_t Profile() const { return profile_; }
  uint32_t CurveType() const { return record_.curveType; }
  void SetCurveType(uint32_t type) { record_.curveType = type; }
  uint32_t FanId() const { return record_.fanId; }
  bool FanOff() const { return fanOff_; }
  void SetFanOff(bool on);
  bool Edited() const { return edited_; }
  void SetEdited(bool on) { edited_ = on; }
  CFanPointLayout& PointLayout() const { return *layout_; }

 protected:
  ~CFanCurveEditor() override = default;

 private:
  std::vector<gfx::Point> ProfileLine(const FanCurve& curve) const;
  std::vector<gfx::Point> ManualLine(const FanCurve& curve) const;
  gfx::Point Vertex(uint32_t x, uint32_t y) const;
  void PlacePoints(const FanCurve& curve);

  CView* pointLayer_ = nullptr;
  CFanPointLayout* layout_ = nullptr;
  int32_t graphX_ = 0, graphY_ = 0;   // plot units, properties 364 and 365
  std::array<int32_t, 2> margins_{};  // properties 362 and 363, kept but not drawn
  FanCurveRecord record_{};
  uint32_t profile_ = kManual;
  bool fanOff_ = false;
  bool edited_ = false;
};

}  // namespace foyer
