#pragma once

// Container type 2005: a panel whose contents stay hidden until the pointer touches the top-right corner of its
// area. It then slides in from the right, offers its controls to the keyboard focus, and slides out again when the
// pointer leaves it towards the left.

#include <cstdint>

#include "widgets/core/control.h"

namespace foyer {

class CLinearLayout;

class CSlideDrawer : public CControl {
 public:
  static constexpr uint32_t kDuration = 700;
  static constexpr int32_t kCorner = 20;

  explicit CSlideDrawer(CView* parent);

  void OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  bool HandleKey(ActionCode action) override;
  void OnContentWidthChanged() override;
  void OnContentHeightChanged() override;
  void HandleEvent(uint32_t event) override;
  void SetProperties(const GuiPropertyList* list) override;
  CView* GetContainerView() override { return items_; }

  void Step(double t);
  void OnSlideFinished();
  bool Shown() const { return shown_; }
  bool Moving() const { return moving_; }
  CView* Items() const { return items_; }
  CLinearLayout* Layout() const { return layout_; }

 protected:
  ~CSlideDrawer() override;

 private:
  class Listener : public IAnimationListener {
   public:
    explicit Listener(CSlideDrawer& drawer) : drawer_(drawer) {}
    void OnStep(uint32_t, double t) override { drawer_.Step(t); }
    void OnFinished(uint32_t) override { drawer_.OnSlideFinished(); }

   private:
    CSlideDrawer& drawer_;
  };

  void Slide(bool in);
  void UpdateFocusEntries(bool enabled);

  Listener listener_{*this};
  CView* items_ = nullptr;
  CLinearLayout* layout_ = nullptr;
  CAnimation* slide_ = nullptr;
  bool opening_ = false;
  bool moving_ = false;
  int32_t startX_ = 0, startY_ = 0, endX_ = 0, endY_ = 0;
  int32_t homeX_ = 0, homeY_ = 0;
  bool shown_ = false;
  bool first_ = true;
};

}  // namespace foyer
