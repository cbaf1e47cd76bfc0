#include "boardtools/fan/curve_editor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "boardtools/fan/fan_data.h"
#include "engine/strings/strings.h"
#include "platform/base/format.h"
#include "platform/graphics/canvas.h"
#include "strings/foyer/boardtools.h"
#include "widgets/controls/control_support.h"
#include "widgets/controls/tooltip.h"
#include "widgets/core/application.h"
#include "widgets/core/compositor.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/ui_scale.h"
#include "widgets/core/view.h"

namespace foyer {
namespace {

using tools::kFanPlotHeight;
using tools::kFanPlotWidth;
constexpr int32_t kPointGap = 5;  // °C between neighbouring points
constexpr float kLineWidth = 2.0f;
constexpr uint32_t kPointColor = theme::kAccent, kPointLit = theme::kAccentLit, kPointRing = theme::kGround;

int32_t Round(float value) { return static_cast<int32_t>(std::floor(value + 0.5f)); }
// A plot x as a temperature, and back.
int32_t Temperature(int32_t x) { return static_cast<int32_t>(static_cast<float>(x) * 100.0f / kFanPlotWidth + 0.5f); }
int32_t XOf(int32_t temperature) {
  return static_cast<int32_t>(static_cast<float>(temperature) * kFanPlotWidth / 100.0f + 0.5f);
}
int32_t DutyPercent(int32_t y) {
  return static_cast<int32_t>(static_cast<float>(static_cast<int32_t>(kFanPlotHeight) - y) * 100.0f / kFanPlotHeight +
                              0.5f);
}

// A point is a round dot of the accent colour, lighter under the pointer.
void StylePoint(CControl& point) {
  point.contentPaddingX = point.contentPaddingY = 0;
  point.boxInset = 0;
  point.cornerRadius = Round(static_cast<float>(CFanCurveEditor::kPointSize) * UiScaleX / 2.0f);
  point.colors.fill = {.normal = kPointColor,
                       .focused = kPointLit,
                       .disabled = kPointColor,
                       .hovered = kPointLit,
                       .hoveredFocused = kPointLit};
  point.colors.border = {.normal = kPointRing,
                         .focused = kPointRing,
                         .disabled = kPointRing,
                         .hovered = kPointRing,
                         .hoveredFocused = kPointRing};
  point.fillColor = kPointColor;
  point.borderColor = kPointRing;
  CView* view = point.GetView();
  view->SetFill(true);
  view->SetBorder(true);
  view->SetShadow(false);
  view->SetWidth(Round(static_cast<float>(CFanCurveEditor::kPointSize) * UiScaleX));
  view->SetHeight(Round(static_cast<float>(CFanCurveEditor::kPointSize) * UiScaleY));
}

}  // namespace

// The point layout.

CFanPointLayout::~CFanPointLayout() {
  // The points outlive their layout inside a dying layer; they must not call into it afterwards.
  for (const Watch& watch : watches_) {
    watch.point->RemoveEventHandler(watch.x);
    watch.point->RemoveEventHandler(watch.y);
  }
}

void CFanPointLayout::OnChildAdded(CView*, CView* child) {
  if (points_.size() >= kMostPoints) return;
  auto* widget = static_cast<CStyledWidget*>(child->GetOwner());
  if (widget == nullptr) return;
  child->SetInteractive(true);
  child->SetFixedPosition(true);
  child->SetId(0);
  widget->dragMove = true;
  widget->mover.axis = kAxisBoth;
  auto* x = new CFunctionListener([this] { OnPointXChanged(); });
  auto* y = new CFunctionListener([this] { OnPointYChanged(); });
  child->AddEventHandler(x, kViewXSet);
  child->AddEventHandler(y, kViewYSet);
  x->Release();
  y->Release();
  watches_.push_back({child, x, y});
  points_.push_back(child);
  child->SetVisible(false);  // SetMode shows the ones that may be dragged
}

void CFanPointLayout::OnChildRemoved(CView*, CView* child) {
  std::erase(points_, child);
  // A point that lives on after its removal is an ordinary view again and tells this layout of no move. One that
  // dies with its removal is left alone.
  const bool survives = child->ReferenceCount() > 1;
  for (const Watch& watch : watches_) {
    if (watch.point != child || !survives) continue;
    child->RemoveEventHandler(watch.x);
    child->RemoveEventHandler(watch.y);
  }
  std::erase_if(watches_, [child](const Watch& watch) { return watch.point == child; });
  if (!survives) return;
  child->SetFixedPosition(false);
  if (auto* widget = static_cast<CStyledWidget*>(child->GetOwner())) {
    widget->dragMove = false;
    child->SetInteractive(widget->dragResize || widget->kineticScroll);
    widget->mover.axis = kAxisBoth;
  }
}

CView* CFanPointLayout::DraggedPoint() const {
  CView* layer = editor_.GetContainerView();
  return layer != nullptr ? layer->GetLastChild() : nullptr;
}

size_t CFanPointLayout::IndexOf(const CView* point) const {
  const auto at = std::find(points_.begin(), points_.end(), point);
  return static_cast<size_t>(at - points_.begin());
}

void CFanPointLayout::OnPointXChanged() {
  CView* point = DraggedPoint();
  const size_t i = IndexOf(point);
  if (!enabled || i >= points_.size() || !point->GetVisible() || points_.size() < 5) return;
  const auto at = [this](size_t n) { return editor_.PlotPosition(*points_[n]); };
  const int32_t width = CFanCurveEditor::kPointSize;
  const int32_t x = at(i).x;
  std::optional<int32_t> target;
  switch (i) {
    case 1:
      if (x < at(0).x) {
        target = Temperature(at(0).x);
      } else if (Temperature(at(2).x) < Temperature(x + width) + 1) {
        target = Temperature(at(2).x) - kPointGap;
      }
      break;
    case 2:
      if (Temperature(x) < Temperature(at(1).x + width) + 1) {
        target = Temperature(at(1).x) + kPointGap;
      } else if (Temperature(at(3).x) < Temperature(x + width) + 1) {
        target = Temperature(at(3).x) - kPointGap;
      }
      break;
    case 3:
      if (Temperature(x) < Temperature(at(2).x + width) + 1) {
        target = Temperature(at(2).x) + kPointGap;
      } else if (at(4).x < x) {
        target = Temperature(at(4).x);
      }
      break;
    default: break;
  }
  if (target && XOf(*target) != x) editor_.Place(*point, XOf(*target), at(i).y);
  AfterChange(point);
}

void CFanPointLayout::OnPointYChanged() {
  CView* point = DraggedPoint();
  const size_t i = IndexOf(point);
  if (!enabled || i >= points_.size()) return;
  const auto at = [this](size_t n) { return editor_.PlotPosition(*points_[n]); };
  const PlotPoint start = at(i);
  int32_t y = std::clamp(start.y, 0, static_cast<int32_t>(kFanPlotHeight));
  // No point sits below the first (fixed) duty or above the last.
  if (i > 0 && !points_.front()->GetVisible() && at(0).y < y) y = at(0).y;
  if (i + 1 < points_.size() && !points_.back()->GetVisible() && at(points_.size() - 1).y > y) {
    y = at(points_.size() - 1).y;
  }
  if (y != start.y) editor_.Place(*point, start.x, y);
  // Points to the left are never higher than this one, points to the right never lower.
  for (size_t n = i; n-- > 0 && points_[n]->GetVisible();) {
    const PlotPoint left = at(n);
    if (left.y >= y) break;
    editor_.Place(*points_[n], left.x, y);
  }
  for (size_t n = i + 1; n < points_.size() && points_[n]->GetVisible(); ++n) {
    const PlotPoint right = at(n);
    if (right.y <= y) break;
    editor_.Place(*points_[n], right.x, y);
  }
  AfterChange(point);
}

void CFanPointLayout::AfterChange(CView* point) {
  CCompositor::Instance().RequestRender(editor_.GetView());
  editor_.ShowFanPointTip(*point);
}

// The editor.

CFanCurveEditor::CFanCurveEditor(CView* parent) : CControl(parent) {
  // The points are placed by their centres, which may lie on the plot's edges: nothing clips them.
  contentPaddingX = contentPaddingY = 0;
  contentView->SetX(0);
  contentView->SetY(0);
  contentView->SetClipChildren(false);
  pointLayer_ = new CView(contentView);
  layout_ = new CFanPointLayout(*this);
  pointLayer_->SetLayout(layout_);
  layout_->Release();
  view_->SetShowImage(false);
}

void CFanCurveEditor::SetProperties(const GuiPropertyList* list) {
  CControl::SetProperties(list);
  ForEachProperty(list, [&](const GuiPropertyEntry& entry) {
    switch (entry.id) {
      case kPropCurveRecord:
        std::memcpy(&record_, entry.value, std::min<size_t>(entry.size, sizeof(record_)));
        fanOff_ = record_.fanOff != 0;
        break;
      case kPropFirstMargin: margins_[0] = static_cast<int32_t>(entry.Number()); break;
      case kPropSecondMargin: margins_[1] = static_cast<int32_t>(entry.Number()); break;
      case kPropGraphX: graphX_ = static_cast<int32_t>(entry.Number()); break;
      case kPropGraphY: graphY_ = static_cast<int32_t>(entry.Number()); break;
      default: break;
    }
  });
  pointLayer_->SetX(Round(static_cast<float>(graphX_) * UiScaleX));
  pointLayer_->SetY(Round(static_cast<float>(graphY_) * UiScaleY));
  pointLayer_->SetWidth(Round(static_cast<float>(kFanPlotWidth) * UiScaleX));
  pointLayer_->SetHeight(Round(static_cast<float>(kFanPlotHeight) * UiScaleY));
  // The points are whole widgets by now; their look and size are the editor's.
  for (CView* point : layout_->Points()) {
    auto* widget = static_cast<CControl*>(point->GetOwner());
    if (widget == nullptr) continue;
    StylePoint(*widget);
    // A point's centre stays on the plot.
    widget->mover.minX = -point->GetWidth() / 2;
    widget->mover.minY = -point->GetHeight() / 2;
    widget->mover.maxX = pointLayer_->GetWidth() - point->GetWidth() / 2;
    widget->mover.maxY = pointLayer_->GetHeight() - point->GetHeight() / 2;
  }
  PlacePoints(record_.manual);
}

void CFanCurveEditor::HandleEvent(uint32_t event) {
  // The editor takes no event of its own: its page does.
  for (CView* up = view_->GetParent(); up != nullptr; up = up->GetParent()) {
    if (up->GetOwner() != nullptr) {
      up->HandleEvent(event);
      return;
    }
  }
}

// A point view stands with its centre, whole pixels from its corner, on its plot place; the two conversions undo
// each other exactly, or the drag rules would chase a pixel lost to rounding.
PlotPoint CFanCurveEditor::PlotPosition(const CView& point) const {
  const int32_t centreX = point.GetX() + point.GetWidth() / 2;
  const int32_t centreY = point.GetY() + point.GetHeight() / 2;
  return {Round(static_cast<float>(centreX) / UiScaleX), Round(static_cast<float>(centreY) / UiScaleY)};
}

void CFanCurveEditor::Place(CView& point, int32_t x, int32_t y) const {
  point.SetX(Round(static_cast<float>(x) * UiScaleX) - point.GetWidth() / 2);
  point.SetY(Round(static_cast<float>(y) * UiScaleY) - point.GetHeight() / 2);
}

void CFanCurveEditor::PlacePoints(const FanCurve& curve) {
  const auto& points = layout_->Points();
  for (size_t i = 0; i < points.size() && i < FanCurve::kPoints; ++i) {
    Place(*points[i], static_cast<int32_t>(curve.temperatures[i]), static_cast<int32_t>(curve.duties[i]));
  }
}

void CFanCurveEditor::SetMode(uint32_t profile) {
  profile_ = profile;
  const auto& points = layout_->Points();
  for (size_t i = 0; i < points.size(); ++i) {
    points[i]->SetVisible(profile == kManual && i > 0 && i + 1 < points.size());
  }
  layout_->enabled = profile == kManual;
  view_->RequestRender();
}

void CFanCurveEditor::GetPoints(FanCurve& curve) const {
  const auto& points = layout_->Points();
  for (size_t i = 0; i < FanCurve::kPoints; ++i) {
    const PlotPoint at = i < points.size() ? PlotPosition(*points[i]) : PlotPoint{0, 0};
    curve.temperatures[i] = static_cast<uint32_t>(std::max(at.x, 0));
    curve.duties[i] = static_cast<uint32_t>(std::max(at.y, 0));
  }
}

void CFanCurveEditor::SavePoints() {
  GetPoints(record_.manual);
  record_.fanOff = fanOff_ ? 1 : 0;
  if (profile_ == kManual) edited_ = false;
}

void CFanCurveEditor::RestorePoints() {
  if (profile_ != kManual) return;
  PlacePoints(record_.manual);
  fanOff_ = record_.fanOff != 0;
  SavePoints();
  view_->RequestRender();
}

void CFanCurveEditor::SetCurveTable(const FanCurveRecord& record) {
  record_ = record;
  fanOff_ = record_.fanOff != 0;
  PlacePoints(record_.manual);
  RestorePoints();
}

void CFanCurveEditor::SetFanOff(bool on) {
  fanOff_ = on;
  view_->RequestRender();
}

gfx::Point CFanCurveEditor::Vertex(uint32_t x, uint32_t y) const {
  return {static_cast<float>(graphX_ + static_cast<int32_t>(x)) * UiScaleX,
          static_cast<float>(graphY_ + static_cast<int32_t>(y)) * UiScaleY};
}

std::vector<gfx::Point> CFanCurveEditor::ProfileLine(const FanCurve& curve) const {
  const auto width = static_cast<float>(view_->GetWidth());
  const float left = static_cast<float>(graphX_) * UiScaleX;
  std::vector<gfx::Point> line{Vertex(0, kFanPlotHeight), Vertex(0, curve.duties[0])};
  for (size_t i = 0; i < FanCurve::kPoints; ++i) line.push_back(Vertex(curve.temperatures[i], curve.duties[i]));
  line.push_back({width - left, Vertex(0, curve.duties[FanCurve::kPoints - 1]).y});
  return line;
}

std::vector<gfx::Point> CFanCurveEditor::ManualLine(const FanCurve& curve) const {
  const auto width = static_cast<float>(view_->GetWidth());
  const float left = static_cast<float>(graphX_) * UiScaleX;
  // With fan off the fan stands still until the first visible point, where it starts.
  std::vector<gfx::Point> line{
      Vertex(0, kFanPlotHeight), fanOff_ ? Vertex(curve.temperatures[1], kFanPlotHeight) : Vertex(0, curve.duties[1]),
      Vertex(curve.temperatures[1], curve.duties[1]), Vertex(curve.temperatures[1], curve.duties[1])};
  for (size_t i = 2; i < FanCurve::kPoints; ++i) line.push_back(Vertex(curve.temperatures[i], curve.duties[i]));
  line.push_back({width - left, Vertex(0, curve.duties[FanCurve::kPoints - 1]).y});
  return line;
}

void CFanCurveEditor::Draw(gfx::Canvas& canvas) {
  CStyledWidget::Draw(canvas);
  if (layout_->Points().empty()) return;
  gfx::Paint paint;
  paint.style = gfx::PaintStyle::Stroke;
  paint.strokeWidth = kLineWidth;
  if (profile_ == kManual) {
    paint.color = kStoredColor;
    canvas.DrawPolyline(ManualLine(record_.manual), paint);
    FanCurve live{};
    GetPoints(live);
    paint.color = kLiveColor;
    canvas.DrawPolyline(ManualLine(live), paint);
    return;
  }
  if (profile_ > kFullSpeedProfile) return;
  paint.color = kProfileColor;
  canvas.DrawPolyline(ProfileLine(record_.CurveOf(profile_)), paint);
}

void CFanCurveEditor::SizeTip(CToolTip& tip, int32_t width, int32_t height) {
  CView* view = tip.GetView();
  view->SetWidth(std::max(view->GetWidth(), ScaledX(static_cast<float>(width))));
  view->SetHeight(std::max(view->GetHeight(), ScaledY(static_cast<float>(height))));
}

void CFanCurveEditor::ShowFanPointTip(const CView& point) const {
  const auto* widget = static_cast<const CStyledWidget*>(point.GetOwner());
  CToolTip* tip = CGuiRoot::Instance().tooltipWidget;
  CView* root = CCompositor::Instance().RootView();
  if (widget == nullptr || !widget->mover.active || tip == nullptr || root == nullptr) return;
  const CApplication& application = CApplication::Instance();
  const int32_t px = application.PointerX(), py = application.PointerY();
  if (px + kTipRoomX >= root->GetWidth() || py + kTipRoomY >= root->GetHeight()) return;
  const PlotPoint at = PlotPosition(point);
  const String text = OwnText(str::kFanPointTemperature) + Format(u" %d\u00B0C\n", Temperature(at.x)) +
                      OwnText(str::kFanPointDuty) + Format(u" %d%s", DutyPercent(at.y), u"%");
  CView* view = tip->GetView();
  view->SetX(px);
  view->SetY(py + kTipBelow);
  tip->SetText(text);
  SizeTip(*tip, kPointTipWidth, kTipHeight);
  view->SetVisible(true);
  view->BringToFront();
}

void CFanCurveEditor::OnPointerUp(int32_t, int32_t, uint32_t, CView*) {
  if (CToolTip* tip = CGuiRoot::Instance().tooltipWidget) {
    CView* view = tip->GetView();
    view->SetVisible(false);
    view->SendToBack();
    view->Invalidate();
  }
  CCompositor::Instance().RequestRender(view_);
  edited_ = true;
  Report(kEventActivated);
}

}  // namespace foyer
