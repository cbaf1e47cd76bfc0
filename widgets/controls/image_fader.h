#pragma once

// Control type 1020: two stacked pictures; a new one slides in over the old, which fades out, or is wiped in from
// the left, over 400 ms. The owner gives the back view the old picture and the front view the new, then starts.

#include <cstdint>

#include "widgets/core/control.h"

namespace foyer {

enum FaderMode : int32_t { kFaderSlide = 0, kFaderWipe = 1 };

class CImageFader : public CControl {
 public:
  static constexpr uint32_t kDuration = 400;

  explicit CImageFader(CView* parent);

  void OnClick(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnContentWidthChanged() override;
  void OnContentHeightChanged() override;
  void SetProperties(const GuiPropertyList* list) override;
  void SetState(int32_t newState) override;
  CView* GetContainerView() override { return view_; }

  void Start();
  void Step(double t);
  void Finish();
  CView* Front() const { return front_; }
  CView* Back() const { return back_; }
  bool Animating() const { return animating_; }
  int32_t mode = kFaderSlide;

 protected:
  // Pictures, not colours: at rest the front picture is the normal one again.
  void ShowLook(ControlLook look) override;
  ~CImageFader() override;

 private:
  class Listener : public IAnimationListener {
   public:
    explicit Listener(CImageFader& fader) : fader_(fader) {}
    void OnStep(uint32_t, double t) override { fader_.Step(t); }
    void OnFinished(uint32_t) override { fader_.Finish(); }

   private:
    CImageFader& fader_;
  };

  Listener listener_{*this};
  CView* front_ = nullptr;
  CView* back_ = nullptr;
  CAnimation* animation_ = nullptr;
  bool animating_ = false;
  int32_t startX_ = 0, startY_ = 0, endX_ = 0, endY_ = 0;
  int32_t homeX_ = 0, homeY_ = 0;
  int32_t fullWidth_ = 0, fullHeight_ = 0;
};

}  // namespace foyer
