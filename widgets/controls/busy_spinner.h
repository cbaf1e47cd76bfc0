#pragma once

// Control type 1019: an activity indicator that cycles through a series of pictures, one frame each loop of a
// short animation, or shows one fixed picture instead (a fan that stands still).

#include <cstdint>

#include "widgets/core/control.h"

namespace foyer {

class CBusySpinner : public CControl {
 public:
  static constexpr uint32_t kPeriod = 50;
  // Frame mode 0 counts down from the first picture over six frames, mode 1 from the second over ten.
  static constexpr uint16_t kSixFramesFirst = 1844, kTenFramesFirst = 1854;

  explicit CBusySpinner(CView* parent);

  void Draw(gfx::Canvas& canvas) override;
  bool DrawsNothing() const override { return false; }
  void SetState(int32_t newState) override;

  void SetSpeed(int32_t mode);
  void SetRunning(bool on);
  void SetFixedImage(uint16_t id) { fixedImage_ = id; }
  void SetTickCallback(void (*callback)(uint64_t)) { tickCallback_ = callback; }
  uint16_t ShownImage() const;
  uint32_t Period() const { return animation_->duration; }
  int32_t Frame() const { return frame_; }
  bool Running() const { return running_; }
  uint64_t Ticks() const { return ticks_; }

 protected:
  ~CBusySpinner() override;

 private:
  class Loop : public IAnimationListener {
   public:
    explicit Loop(CBusySpinner& spinner) : spinner_(spinner) {}
    void OnStep(uint32_t, double) override {}
    void OnFinished(uint32_t) override { spinner_.NextFrame(); }

   private:
    CBusySpinner& spinner_;
  };

  void NextFrame();
  int32_t FrameCount() const { return frameMode_ == 0 ? 6 : 10; }

  Loop loop_{*this};
  CAnimation* animation_ = nullptr;
  uint16_t fixedImage_ = 0;
  bool running_ = false;
  void (*tickCallback_)(uint64_t) = nullptr;
  uint64_t ticks_ = 0;
  int32_t frame_ = 0;
  int32_t frameMode_ = 0;
};

}  // namespace foyer
