#pragma once

// A screen with the strings, fonts and pictures of the product, on which controls are made, fed by real keys and
// pointer reports, and watched by an owner that records what they report.

#include <functional>
#include <map>
#include <vector>

#include "tests/widgets/screen.h"
#include "widgets/core/control.h"
#include "widgets/core/view.h"

namespace foyer::test {

// The owner callback of every control made by the fixture. The value is read at the width the test names for its
// code, so a control that passes a wider or narrower value than agreed is caught.
struct Owner {
  struct Event {
    uint32_t code;
    bool hasValue;
    std::vector<uint8_t> value;
    ActionCode key = ActionCode::kNone;  // of an offered key

    uint64_t Number() const;
    String Text() const;
  };

  static int64_t Callback(void* item, const ControlEvent& event, const void* value);

  std::vector<uint32_t> Codes() const;
  const Event* Last(uint32_t code) const;
  void Clear() { events.clear(); }

  std::vector<Event> events;
  std::map<uint32_t, size_t> widths{{kEventGroupFocus, 4}, {kEventTick, 4},           {kEventFocusGained, 4},
                                    {kEventFocusLost, 4},  {kEventPointerEntered, 4}, {kEventPointerLeft, 4},
                                    {kEventActivated, 0}};
  bool textValues = false;  // event 9 carries a terminated UTF-16 text
  std::function<void(const Event&)> then;
};

class ControlsTest : public ScreenTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A control in its normal state, bound to the owner, in the focus chain when it may take the focus.
  template <typename C>
  C* Make(CView* parent, int32_t x, int32_t y, int32_t width, int32_t height) {
    C* control = Adopt(new C(parent));
    Wire(control, x, y, width, height);
    return control;
  }
  void Wire(CControl* control, int32_t x, int32_t y, int32_t width, int32_t height);

  template <typename... Keys>
  void Press(Keys... keys) {
    (ScreenTest::Press(Key(keys)), ...);
  }
  void Click(int32_t x, int32_t y);
  void Focus(CControl* control);
  // The centre of a view on the screen.
  static std::pair<int32_t, int32_t> Centre(const CView* view);

  Owner owner;
};

// A property list built from {id, number} pairs.
class Properties {
 public:
  Properties& Set(uint32_t id, uint32_t value);
  Properties& Guid(uint32_t id, const foyer::Guid& guid);
  const GuiPropertyList* List() { return &builder_.List(); }

 private:
  GuiPropertyListBuilder builder_;
};

}  // namespace foyer::test
