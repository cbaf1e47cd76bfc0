#pragma once

// Control type 1015: the current date, time and weekday from the real-time clock, refreshed every 100 ms, with one
// small image button.

#include "widgets/controls/label.h"
#include "widgets/controls/value_button.h"
#include "widgets/core/control.h"
#include "widgets/core/timers.h"

namespace foyer {

class CCalendar : public CControl {
 public:
  // Shown until the first tick has read the clock.
  static constexpr char16_t kFirstDate[] = u"20130101";

  explicit CCalendar(CView* parent);

  void OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  bool HandleKey(ActionCode action) override;
  void OnActivate() override { Report(kEventActivated); }
  void SetProperties(const GuiPropertyList* list) override;
  void SetState(int32_t newState) override;
  CView* GetContainerView() override { return date_->GetView(); }

  // Reads the clock and shows what it says.
  void Refresh();

  CLabel* DateLabel() const { return date_; }
  CLabel* TimeLabel() const { return time_; }
  CLabel* WeekdayLabel() const { return weekday_; }
  CValueButton* Button() const { return button_; }

 protected:
  // The date, the time and the weekday are labels of their own.
  void ShowLook(ControlLook look) override;
  ~CCalendar() override;

 private:
  class Tick : public ITimerTarget {
   public:
    explicit Tick(CCalendar& owner) : owner_(owner) {}
    void OnTick() override { owner_.Refresh(); }

   private:
    CCalendar& owner_;
  };

  static int64_t OnButtonEvent(void* item, const ControlEvent& event, const void* value);
  void Place();

  Tick tick_{*this};
  CValueButton* button_ = nullptr;
  CLabel* date_ = nullptr;
  CLabel* time_ = nullptr;
  CLabel* weekday_ = nullptr;
  String dateText_, timeText_, weekdayText_;
  uint32_t timer_ = CTimerService::kNoTimer;
};

}  // namespace foyer
