#include "widgets/controls/line_graph.h"

#include <cstring>

#include "platform/graphics/canvas.h"
#include "platform/graphics/path.h"
#include "widgets/controls/control_support.h"
#include "widgets/media/image_cache.h"

namespace foyer {
namespace {

constexpr size_t kProfileOffset = 4, kFullScaleOffset = 6;
constexpr size_t kCurveBytes = 40;
// Where each profile's curve lies in the record; profile 3 starts flat.
constexpr std::array<size_t, 5> kCurveOffsets{16, 96, 56, 176, 136};
constexpr int32_t kFlatStartProfile = 3;

template <typename T>
T Load(const uint8_t* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof(value));
  return value;
}

}  // namespace

CLineGraph::CLineGraph(CView* parent) : CControl(parent) {}

CLineGraph::~CLineGraph() {
  // Only a timer the graph was given: handle 0 belongs to someone else.
  if (timerHandle_ >= CTimerService::kCallbackTimerBase && timerHandle_ != CTimerService::kNoTimer) {
    const size_t index = timerHandle_ - CTimerService::kCallbackTimerBase;
    if (index < CTimerService::kEntries) CTimerService::Instance().CallbackEntry(index).active = false;
  }
}

void CLineGraph::SetProperties(const GuiPropertyList* list) {
  CControl::SetProperties(list);
  ForEachProperty(list, [&](const GuiPropertyEntry& entry) {
    const auto copy = [&](auto& into) {
      std::memcpy(into.data(), entry.value, std::min<size_t>(entry.size, into.size()));
    };
    switch (entry.id) {
      case kPropWidth: samples_.assign(entry.Number() + 1, 0); break;
      case kPropCurveRecord: copy(curveRecord_); break;
      case kPropGraphX: offsetX_ = static_cast<int32_t>(entry.Number()); break;
      case kPropGraphY: offsetY_ = static_cast<int32_t>(entry.Number()); break;
      case kPropGraph: copy(graphRecord_); break;
      case kPropLine: lineColor_ = entry.Number(); break;
      default: break;
    }
  });
  view_->SetShowImage(true);
}

void CLineGraph::SetState(int32_t newState) {
  CControl::SetState(newState);
  view_->SetVisible(newState != kStateHidden);
}

uint16_t CLineGraph::FullScale() const { return Load<uint16_t>(graphRecord_.data() + kFullScaleOffset); }

int32_t CLineGraph::Profile() const { return Load<int32_t>(curveRecord_.data() + kProfileOffset); }

std::vector<gfx::Point> CLineGraph::SamplePoints() const {
  const uint16_t scale = FullScale();
  if (scale == 0 || samples_.size() < 2) return {};
  const int64_t h = view_->GetHeight();
  std::vector<gfx::Point> points;
  // The last entry is the owner's spare; one sample a column.
  for (size_t i = 0; i + 1 < samples_.size(); ++i) {
    const int64_t y = h - h * samples_[i] / scale;  // whole pixels
    points.push_back({static_cast<float>(i), static_cast<float>(y)});
  }
  return points;
}

std::vector<gfx::Point> CLineGraph::CurvePoints() const {
  const int32_t profile = Profile();
  if (profile < 0 || profile >= static_cast<int32_t>(kCurveOffsets.size())) return {};
  const uint8_t* curve = curveRecord_.data() + kCurveOffsets[static_cast<size_t>(profile)];
  std::array<int32_t, kCurvePoints> x{}, y{};
  for (size_t i = 0; i < kCurvePoints; ++i) {
    x[i] = Load<int32_t>(curve + 4 * i);
    y[i] = Load<int32_t>(curve + kCurveBytes / 2 + 4 * i);
  }
  if (profile == kFlatStartProfile) y[0] = y[1];
  const auto at = [](int32_t px, int32_t py) { return gfx::Point{static_cast<float>(px), static_cast<float>(py)}; };
  const int32_t X = offsetX_, Y = offsetY_, H = contentView->GetHeight();
  std::vector<gfx::Point> points{at(X, H - Y), at(X, y[0] + Y)};
  for (size_t i = 0; i < kCurvePoints; ++i) points.push_back(at(x[i] + X, y[i] + Y));
  points.push_back(at(view_->GetWidth() - X, y[kCurvePoints - 1] + Y));
  return points;
}

void CLineGraph::Draw(gfx::Canvas& canvas) {
  CControl::Draw(canvas);
  gfx::Paint line;
  line.style = gfx::PaintStyle::Stroke;
  line.strokeWidth = 0;  // a hairline
  if (PresetMode()) {
    const auto points = CurvePoints();
    if (points.empty()) return;
    line.color = lineColor_;
    canvas.DrawPolyline(points, line);
    return;
  }
  const auto points = SamplePoints();
  if (points.empty()) return;
  const auto h = static_cast<float>(view_->GetHeight());
  gfx::Path area;
  area.MoveTo(0, h);
  for (const gfx::Point& p : points) area.LineTo(p.x, p.y);
  area.LineTo(points.back().x, h).LineTo(0, h).Close();
  if (gfx::Bitmap* fill = CImageCache::Instance().LoadById(stateImages[0].package, kFillImage)) {
    canvas.Save();
    canvas.ClipPath(area);
    canvas.DrawBitmapRect(*fill, nullptr, gfx::Rect::OfSize(0, 0, static_cast<float>(view_->GetWidth()), h));
    canvas.Restore();
  }
  line.color = kOutlineColor;
  canvas.DrawPolyline(points, line);
}

}  // namespace foyer
