#pragma once

// Container type 2001: holds a group of controls (a page, a panel, a popup's body) and moves the keyboard focus
// among them by the navigation events that they pass up, in one of eight navigation modes. It can slide its view
// in from the right, or fade it out, when the setup changes pages, and can tick its owner at a fixed period.

#include <cstdint>

#include "widgets/core/control.h"
#include "widgets/core/timers.h"

namespace foyer {

enum NavigationMode : int32_t {
  kNavigateAll = 0,             // arrows move among the children, wrapping around
  kNavigateWrapOnTopLevel = 1,  // the same, wrapping only on a page of its own
  kNavigateSiblings = 2,        // left and right move, up and down are swallowed, Tab wraps
  kNavigateDownLeaves = 3,
  kNavigateUpLeaves = 4,
  kNavigateVerticalLeaves = 5,
  kNavigateHorizontalOnly = 6,
  kNavigatePassAll = 7,
};

class CPageContainer : public CControl {
 public:
  static constexpr uint32_t kSlideMilliseconds = 400;

  explicit CPageContainer(CView* parent);

  bool HandleKey(ActionCode action) override;
  void OnTimer(uint32_t parameter) override;
  void HandleEvent(uint32_t event) override;
  void SetProperties(const GuiPropertyList* list) override;
  CView* GetContainerView() override { return view_; }
  void OnLeftTree() override;

  // Slides the view in from one width to the right of where it stands (or of where the first slide found it), or
  // fades it out when fadeOut is set.
  void StartSlide();
  bool IsSliding() const { return slide_->running; }
  CAnimation& SlideAnimation() { return *slide_; }
  uint32_t RefreshTimer() const { return refreshTimer_; }
  int32_t Mode() const;

  int32_t navigationMode = kNavigateWrapOnTopLevel;
  bool fadeOut = false;
  // Told when a slide starts (true) and when it ends (false), also when it is cut short.
  void (*onSlide)(bool sliding) = nullptr;

 protected:
  ~CPageContainer() override;

  // A container is top-level when it is a page of its own, right under the page layer.
  bool IsTopLevel() const;
  // Moves the focus to the next control before or after the focused child, wrapping once when asked.
  bool MoveFocus(bool forward, bool wrap);
  void RememberFocus();

  virtual void OnSlideStep(double progress);
  virtual void OnSlideFinished();

  class SlideListener : public IAnimationListener {
   public:
    explicit SlideListener(CPageContainer& owner) : owner_(owner) {}
    void OnStep(uint32_t, double progress) override { owner_.OnSlideStep(progress); }
    void OnFinished(uint32_t) override { owner_.OnSlideFinished(); }

   private:
    CPageContainer& owner_;
  };
  SlideListener slideListener_{*this};

 private:
  class RefreshTick : public ITimerTarget {
   public:
    explicit RefreshTick(CPageContainer& owner) : owner_(owner) {}
    void OnTick() override { owner_.Report(kEventTick); }

   private:
    CPageContainer& owner_;
  };

  bool OfferEnd(CView* from);
  // Ends a slide under way and gives the refresh timer back: the container is leaving.
  void StopSlideAndTimer();

  RefreshTick refreshTick_{*this};
  int32_t slideStartX_ = 0, slideStartY_ = 0, slideEndX_ = 0, slideEndY_ = 0;
  int32_t slideTargetX_ = 0, slideTargetY_ = 0;
  int32_t homeX_ = -1, homeY_ = -1;
  CAnimation* slide_ = nullptr;
  uint32_t refreshTimer_ = 0;
};

}  // namespace foyer
