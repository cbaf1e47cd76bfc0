#include "guisetup/popups/date_time_popup.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/strings/strings.h"
#include "guisetup/core/gui_node.h"
#include "guisetup/core/item_events.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/popups/popup_host.h"
#include "platform/graphics/theme.h"
#include "platform/services/system.h"
#include "strings/foyer/popups.h"
#include "strings/foyer/textconsole.h"
#include "widgets/controls/edit_box.h"
#include "widgets/core/application.h"
#include "widgets/core/timers.h"
#include "widgets/core/ui_scale.h"

namespace foyer::gui {

uint8_t DaysInMonth(uint16_t year, uint8_t month) {
  constexpr uint8_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 31;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

void SetDateTimeField(Time& time, DateTimeField field, uint32_t value) {
  const auto lowerDay = [&] { time.day = std::min(time.day, DaysInMonth(time.year, time.month)); };
  switch (field) {
    case DateTimeField::kYear:
      time.year = static_cast<uint16_t>(std::clamp<uint32_t>(value, kFirstYear, kLastYear));
      lowerDay();
      break;
    case DateTimeField::kMonth:
      time.month = static_cast<uint8_t>(std::clamp<uint32_t>(value, 1, 12));
      lowerDay();
      break;
    case DateTimeField::kDay:
      time.day = static_cast<uint8_t>(std::clamp<uint32_t>(value, 1, DaysInMonth(time.year, time.month)));
      break;
    case DateTimeField::kHour: time.hour = static_cast<uint8_t>(value > 23 ? 0 : value); break;
    case DateTimeField::kMinute: time.minute = static_cast<uint8_t>(value >= 60 ? 0 : value); break;
    case DateTimeField::kSecond: time.second = static_cast<uint8_t>(value >= 60 ? 0 : value); break;
  }
}

namespace {

constexpr size_t kFieldCount = 6;
// The band, on the 1024 x 768 grid: the title and the help over two rows of three fields, the date over the time,
// each field under its label, and "Save" and "Cancel" in the row at the foot.
constexpr int32_t kFieldWidth = 70;
constexpr int32_t kFieldHeight = 46;
constexpr int32_t kFieldX[] = {370, 462, 554};
constexpr int32_t kRowY[] = {306, 386};
constexpr int32_t kLabelHeight = 16;
constexpr float kLabelSize = 10;
constexpr float kHelpSize = 14;
constexpr int32_t kButtonRowY = 512;
const BandLayout kDateTimeBand{.top = 216,
                               .height = 351,
                               .title = {254, 224, 516},
                               .titleSize = theme::kHeading,
                               .message = {254, 254, 640},
                               .messageSize = kHelpSize,
                               .lowerTop = kRowY[0] - kLabelHeight,
                               .lowerGap = 8,
                               .buttons = {{493, kButtonRowY + 10, 130, 35}, {633, kButtonRowY + 10, 130, 35}}};
constexpr uint32_t kClockTicks = 10;  // of 100 ms

struct FieldInfo {
  DateTimeField field;
  StringId label;
  uint32_t digits;
};

// As the popup shows them: month / day / year, then hour : minute : second.
constexpr std::array<FieldInfo, kFieldCount> kFields = {{
    {DateTimeField::kMonth, str::kMonthLabel, 2},
    {DateTimeField::kDay, str::kDayLabel, 2},
    {DateTimeField::kYear, str::kYearLabel, 4},
    {DateTimeField::kHour, str::kHourLabel, 2},
    {DateTimeField::kMinute, str::kMinuteLabel, 2},
    {DateTimeField::kSecond, str::kSecondLabel, 2},
}};

uint32_t FieldValue(const Time& time, DateTimeField field) {
  switch (field) {
    case DateTimeField::kYear: return time.year;
    case DateTimeField::kMonth: return time.month;
    case DateTimeField::kDay: return time.day;
    case DateTimeField::kHour: return time.hour;
    case DateTimeField::kMinute: return time.minute;
    case DateTimeField::kSecond: return time.second;
  }
  return 0;
}

class DateTimePopup : public ITimerTarget {
 public:
  bool Run() {
    if (Failed(Runtime().GetTime(&time_, nullptr))) time_ = {kFirstYear, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    SetDateTimeField(time_, DateTimeField::kYear, time_.year);  // a clock outside the range starts inside it
    BuildDateTimePopup();
    const uint32_t timer = CTimerService::Instance().AddCallbackTimer(this, kClockTicks);
    const int32_t answer = dialog_.RunModal();
    if (timer != CTimerService::kNoTimer) {
      CTimerService::Instance().CallbackEntry(timer - CTimerService::kCallbackTimerBase).active = false;
    }
    // A field still being edited counts, as it would on leaving it.
    if (answer == 0) CApplication::Instance().SetFocusView(dialog_.Button(0)->GetView());
    dialog_.Close();
    ShowBasePageAgain();
    if (answer != 0) return false;
    return OnDateTimeSave();
  }

  void OnTick() override { OnDateTimeClockTick(); }

 private:
  struct Slot {
    DateTimePopup* popup;
    size_t index;
  };

  // Six fields in two rows, date over time, each with its label, focused on the month.
  void BuildDateTimePopup() {
    dialog_.OpenBand(kDateTimeBand, OwnText(str::kDateTimeTitle), OwnText(str::kDateTimeHelp),
                     {OwnText(str::kSaveButton), OwnText(str::kCancel)});
    const auto sx = [](int32_t v) { return PopupDialog::BandX(v); };
    const auto sy = [](int32_t v) { return static_cast<int32_t>(static_cast<float>(v) * UiScaleY); };
    for (size_t i = 0; i < kFieldCount; ++i) {
      const size_t column = i % 3, row = i / 3;
      const int32_t x = sx(kFieldX[column]);
      const int32_t y = dialog_.LowerY(kRowY[row]);
      CLabel* label = Adopt(new CLabel(dialog_.Panel()));
      label->textSize = static_cast<int32_t>(kLabelSize * UiScaleY);
      label->horizontalAlign = kLabelCenter;
      CView* labelView = label->GetView();
      labelView->SetX(x);
      labelView->SetY(y - sy(kLabelHeight));
      labelView->SetWidth(sx(kFieldWidth));
      labelView->SetHeight(sy(kLabelHeight));
      labelView->SetColor(theme::kMutedText);
      label->SetText(OwnText(kFields[i].label));
      if (column > 0) {
        // Between this field and the one before it.
        const int32_t gapLeft = sx(kFieldX[column - 1] + kFieldWidth);
        CLabel* separator = Adopt(new CLabel(dialog_.Panel()));
        separator->textSize = static_cast<int32_t>(theme::kHeading * UiScaleY);
        separator->horizontalAlign = kLabelCenter;
        CView* view = separator->GetView();
        view->SetX(gapLeft);
        view->SetY(y);
        view->SetWidth(x - gapLeft);
        view->SetHeight(sy(kFieldHeight));
        view->SetColor(theme::kMutedText);
        separator->SetText(row == 0 ? u"/" : u":");
      }
      CEditBox* field = Adopt(new CEditBox(dialog_.Panel()));
      CView* view = field->GetView();
      view->SetX(x);
      view->SetY(y);
      view->SetWidth(sx(kFieldWidth));
      view->SetHeight(sy(kFieldHeight));
      PopupDialog::StyleField(field, theme::kHeading);
      field->Label()->horizontalAlign = kLabelCenter;
      field->commitOnLeave = true;
      field->minimumDigits = static_cast<uint8_t>(kFields[i].digits);
      field->SetValueType(kValueU16);
      field->SetEditorType(kEditorUnsigned16);
      // Wide limits: the popup brings a typed value into range itself rather than refusing it.
      field->SetOptions(new NumericEditor<uint16_t>{{kEditorUnsigned16}, 0, 9999, 1, kDisplayUnsigned});
      if (!items_[i]) {
        auto payload = std::make_unique<GuiItemPayload>();
        payload->record = &time_;
        items_[i] =
            NewCustomItem(item_kind::kFirstDateTimeField + static_cast<uint32_t>(kFields[i].field), std::move(payload));
      }
      slots_[i] = {this, i};
      field->SetBoundItem(&slots_[i]);
      field->SetChangeCallback(&DateTimePopup::OnDateTimeFieldEvent);
      field->SetState(kStateNormal);
      fields_[i] = field;
      dialog_.AddFocusable(field);
    }
    ShowTime();
    CApplication::Instance().SetFocusView(fields_[0]->GetView());
  }

  // The clock runs on in the fields until the user edits one.
  void OnDateTimeClockTick() {
    if (!clockRunning_) return;
    Time now{};
    if (Failed(Runtime().GetTime(&now, nullptr))) return;
    time_ = now;
    ShowTime();
  }

  bool OnDateTimeSave() { return Succeeded(Runtime().SetTime(&time_)); }

  // A field being edited keeps its typed text, unless `all` says the value was just taken from it.
  void ShowTime(bool all = false) {
    for (size_t i = 0; i < kFieldCount; ++i) {
      if (fields_[i] == nullptr || (!all && fields_[i]->IsEditing())) continue;
      fields_[i]->SetValue(BoundInteger(FieldValue(time_, kFields[i].field), sizeof(uint16_t)));
    }
  }

  static int64_t OnDateTimeFieldEvent(void* item, const ControlEvent& event, const void* value) {
    const Slot slot = *static_cast<Slot*>(item);
    DateTimePopup& self = *slot.popup;
    if (event.code == kEventPartChanged) {
      self.clockRunning_ = false;  // the user edits: the clock stops showing the time
    } else if (event.code == kEventActivated && value != nullptr) {
      uint64_t typed = 0;
      std::memcpy(&typed, value, sizeof(typed));
      self.clockRunning_ = false;
      // The field's item puts the typed value into the shared record, within what a clock holds.
      const auto entered = static_cast<uint16_t>(std::min<uint64_t>(typed, 9999));
      (void)GuiOnItemEvent(self.items_[slot.index].get(), event, &entered);
      self.ShowTime(true);
    }
    return 0;
  }

  PopupDialog dialog_;
  std::array<CEditBox*, kFieldCount> fields_{};
  std::array<Slot, kFieldCount> slots_{};
  std::array<std::unique_ptr<GuiItem>, kFieldCount> items_;
  Time time_{};
  bool clockRunning_ = true;
};

}  // namespace

bool OpenDateTimePopup() {
  DateTimePopup popup;
  return popup.Run();
}

}  // namespace foyer::gui
