/*
 * Shows the clock in three labels beside an image button. SetProperties gives them their fonts,
 * images, first texts and places; from then on a timer calls Refresh, which compares fresh texts
 * with the cached ones and redraws what differs. A press of the button and the Enter key both end
 * in the same activation report, and state and hover changes are handed on to the button so that
 * it looks like the rest of the control.
 */
#include "widgets/controls/calendar.h"

#include <algorithm>

#include "engine/strings/strings.h"
#include "platform/graphics/theme.h"
#include "platform/services/system.h"
#include "strings/foyer/controls.h"
#include "widgets/controls/control_support.h"
#include "widgets/controls/picker_columns.h"

namespace foyer {
namespace {

// Indexed by the result of Weekday(), with Sunday at 0, so the order must stay.
constexpr StringId kWeekdays[] = {str::kSunday,   str::kMonday, str::kTuesday, str::kWednesday,
                                  str::kThursday, str::kFriday, str::kSaturday};

struct Part {
  float textSize, width, height, x;
};
constexpr Part kDatePart{12, 70, 15, 0};
constexpr Part kTimePart{32, 82, 36, 70};
constexpr Part kWeekdayPart{12, 70, 15, 0};
constexpr float kButtonSize = 18, kButtonX = 152;

// Packs the raw bytes of a Time, from which FormatBoundValue makes the date text or the time text,
// depending on the value type it is given.
BoundValue TimeValue(const Time& time) {
  BoundValue value(sizeof(Time));
  std::memcpy(value.data(), &time, sizeof(time));
  return value;
}

Time Now() {
  Time time{};
  // A failed read gives an all-zero time, whatever the call had already written.
  if (Failed(Runtime().GetTime(&time, nullptr))) time = {};
  return time;
}

// Shows a weekday at the label's own size, or smaller where a language's name would not fit its place.
void ShowFitted(CLabel* label, StringView text, int32_t size) {
  constexpr int32_t kSmallest = 8;
  // Back to full size before measuring, or a short name would keep the smaller size of a long one
  // before it.
  label->textSize = size;
  label->SetText(text);
  const auto room = static_cast<float>(label->GetView()->GetWidth());
  const float width = label->MeasureWidth();
  if (width <= room || width <= 0) return;
  // Scaled by how much too wide the text is: size 12 with room for 70 and a width of 100 gives
  // 8.4, cut to 8. A width of 210 would give 4, which is raised to kSmallest.
  label->textSize = std::max(kSmallest, static_cast<int32_t>(static_cast<float>(size) * room / width));
  label->Redraw();
}

}  // namespace

CCalendar::CCalendar(CView* parent) : CControl(parent) {
  const auto makeLabel = [&](const Part& part) {
    CLabel* label = Adopt(new CLabel(contentView));
    label->textSize = ScaledY(part.textSize);
    label->verticalAlign = kLabelCenter;
    label->multiLine = false;
    label->GetView()->SetColor(theme::kControlLight);
    label->GetView()->SetWidth(ScaledX(part.width));
    label->GetView()->SetHeight(ScaledY(part.height));
    label->GetView()->SetX(ScaledX(part.x));
    return label;
  };
  button_ = Adopt(new CValueButton(contentView));
  button_->GetView()->SetWidth(ScaledX(kButtonSize));
  button_->GetView()->SetHeight(ScaledY(kButtonSize));
  button_->GetView()->SetX(ScaledX(kButtonX));
  button_->SetBoundItem(this);
  button_->SetChangeCallback(OnButtonEvent);
  date_ = makeLabel(kDatePart);
  time_ = makeLabel(kTimePart);
  weekday_ = makeLabel(kWeekdayPart);
  view_->SetFocusable(true);
  // The timer service keeps a pointer to tick_, a member, so the destructor has to switch the
  // entry off.
  timer_ = CTimerService::Instance().AddCallbackTimer(&tick_, 1);
}

CCalendar::~CCalendar() {
  if (timer_ == CTimerService::kNoTimer) return;
  // The service may already be gone at shutdown, in which case there is no entry left to switch
  // off. The timer's number carries kCallbackTimerBase, which is masked out to get the entry's
  // index.
  if (CTimerService* timers = CTimerService::ExistingInstance()) {
    timers->CallbackEntry(timer_ & ~CTimerService::kCallbackTimerBase).active = false;
  }
}

int64_t CCalendar::OnButtonEvent(void* item, const ControlEvent& event, const void*) {
  // The button's hover events stay here; any other event from it counts as an activation of the
  // calendar.
  if (event.code == kEventPointerEntered || event.code == kEventPointerLeft) return 0;
  return static_cast<CCalendar*>(item)->Report(kEventActivated);
}

void CCalendar::OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (state != kStateNormal || hovered != 0) return;
  CControl::OnPointerEnter(x, y, buttons, hit);
  UpdateStateColors();
  button_->GetView()->PointerEnter(x, y, buttons, hit);
}

void CCalendar::OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  // The button's leave comes back up through this view: only the first one acts.
  if (state != kStateNormal || hovered == 0) return;
  CControl::OnPointerLeave(x, y, buttons, hit);
  UpdateStateColors();
  button_->GetView()->PointerLeave(x, y, buttons, hit);
}

bool CCalendar::HandleKey(ActionCode action) {
  if (action != ActionCode::kEnter) return CControl::HandleKey(action);
  OnActivate();
  return true;
}

// Centres the date on the first quarter of the height, the time on the middle and the weekday on
// the third quarter, with small shifts for the first two. At height 80, with labels 15, 36 and 15
// high, they start at 20 - 7 + 4 = 17, 40 - 18 - 2 = 20 and 60 - 7 = 53; a button 18 high starts
// at 31.
void CCalendar::Place() {
  const int32_t height = view_->GetHeight();
  const auto centre = [](const CLabel* label) { return label->GetView()->GetHeight() / 2; };
  date_->GetView()->SetY(height / 4 - centre(date_) + 4);
  time_->GetView()->SetY(height / 2 - centre(time_) - 2);
  weekday_->GetView()->SetY(height / 4 + height / 2 - centre(weekday_));
  button_->GetView()->SetY((height - button_->GetView()->GetHeight()) / 2);
}

void CCalendar::SetProperties(const GuiPropertyList* list) {
  CControl::SetProperties(list);
  // The pairs 377/382, 378/383 and 381/386 become the button's own normal, focused and hovered-focused images, so
  // that its state changes keep showing them; hovered looks as normal unless the style says otherwise.
  constexpr std::pair<size_t, size_t> kButtonImages[] = {{5, 0}, {5, 3}, {6, 1}, {9, 4}};
  for (const auto& [entry, buttonState] : kButtonImages) {
    if (stateImages[entry].id != 0) button_->stateImages[buttonState] = stateImages[entry];
  }
  button_->UpdateStateColors();
  // The fonts go in before ShowFitted measures the weekday below, as the width depends on them.
  if (const auto font = FontOf(*this)) {
    for (CLabel* label : {date_, time_, weekday_}) label->SetFont(&*font);
  }
  const Time now = Now();
  dateText_ = kFirstDate;
  timeText_ = FormatBoundValue(TimeValue(now), kValueTimeOfDay, kDisplaySigned).value_or(String());
  weekdayText_ = OwnText(kWeekdays[Weekday(now.year, now.month, now.day)]);
  date_->SetText(dateText_);
  time_->SetText(timeText_);
  ShowFitted(weekday_, weekdayText_, ScaledY(kWeekdayPart.textSize));
  Place();
  UpdateStateColors();
}

void CCalendar::Refresh() {
  // One reading serves all three texts, so that date, time and weekday agree even when a tick
  // falls at midnight.
  const Time now = Now();
  const BoundValue value = TimeValue(now);
  String date = FormatBoundValue(value, kValueDate, kDisplaySigned).value_or(String());
  String time = FormatBoundValue(value, kValueTimeOfDay, kDisplaySigned).value_or(String());
  String weekday = OwnText(kWeekdays[Weekday(now.year, now.month, now.day)]);
  // Most ticks find the same minute: a label is drawn again only when its text changed.
  if (date != dateText_) date_->SetText(dateText_ = std::move(date));
  if (time != timeText_) time_->SetText(timeText_ = std::move(time));
  if (weekday != weekdayText_) ShowFitted(weekday_, weekdayText_ = std::move(weekday), ScaledY(kWeekdayPart.textSize));
}

void CCalendar::SetState(int32_t newState) {
  CControl::SetState(newState);
  button_->SetState(newState);
}

void CCalendar::ShowLook(ControlLook look) {
  const uint32_t colour = colors.text.For(look);
  for (CLabel* label : {date_, time_, weekday_}) ApplyColor(label->GetView(), colour);
  view_->RequestRender();
}

}  // namespace foyer
