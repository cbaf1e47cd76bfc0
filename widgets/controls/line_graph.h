#pragma once

// Control type 1016: a history of sampled values drawn as a filled area under a translucent outline, one sample a
// pixel column, or one of five preset fan curves drawn as a line.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/graphics/geometry.h"
#include "platform/graphics/theme.h"
#include "widgets/core/control.h"

namespace foyer {

class CLineGraph : public CControl {
 public:
  static constexpr size_t kGraphRecordSize = 16;
  static constexpr size_t kCurveRecordSize = 224;
  static constexpr size_t kCurvePoints = 5;
  static constexpr uint16_t kFillImage = 1838;
  static constexpr uint32_t kOutlineColor = theme::kGraphOutline;

  explicit CLineGraph(CView* parent);

  void Draw(gfx::Canvas& canvas) override;
  bool DrawsNothing() const override { return false; }
  void SetProperties(const GuiPropertyList* list) override;
  void SetState(int32_t newState) override;
  CView* GetContainerView() override { return view_; }

  // The owner writes the samples, oldest first, and registers its refresh timer through the timer object.
  std::vector<uint16_t>& Samples() { return samples_; }
  ITimerTarget* TimerObject() { return &timer_; }
  // The graph releases this timer when it dies; kNoTimer holds none.
  void HoldTimer(uint32_t handle) { timerHandle_ = handle; }
  uint16_t FullScale() const;
  bool PresetMode() const { return graphRecord_[0] != 0; }
  int32_t Profile() const;
  // The eight points of the preset curve, or none for a profile without a curve.
  std::vector<gfx::Point> CurvePoints() const;
  // The outline of the sampled graph, or none when there is no full scale.
  std::vector<gfx::Point> SamplePoints() const;

 protected:
  ~CLineGraph() override;

 private:
  class Tick : public ITimerTarget {
   public:
    explicit Tick(CLineGraph& graph) : graph_(graph) {}
    void OnTick() override { graph_.Report(kEventTick); }

   private:
    CLineGraph& graph_;
  };

  Tick timer_{*this};
  std::vector<uint16_t> samples_;
  std::array<uint8_t, kGraphRecordSize> graphRecord_{};
  uint32_t timerHandle_ = CTimerService::kNoTimer;
  std::array<uint8_t, kCurveRecordSize> curveRecord_{};
  int32_t offsetX_ = 0, offsetY_ = 0;
  uint32_t lineColor_ = theme::kAccent;
};

}  // namespace foyer
