#include "tests/widgets/controls_fixture.h"
#include "widgets/controls/date_picker.h"
#include "widgets/controls/image_button.h"
#include "widgets/controls/option_list.h"
#include "widgets/controls/switch.h"

namespace foyer::test {
namespace {

using SurvivalTest = ControlsTest;

// An owner that rebuilds its page on a report takes the control away in the middle of the control's own handler.
TEST_F(SurvivalTest, EveryControlOutlivesAnOwnerThatDestroysItOnItsReport) {
  std::vector<String> texts = {u"One", u"Two"};
  const auto makers = std::vector<std::function<CControl*()>>{
      [&] { return Make<CSwitch>(PageLayer(), 100, 100, 120, 40); },
      [&] { return Make<CImageButton>(PageLayer(), 100, 100, 64, 64); },
      [&] {
        auto* list = Make<COptionList>(PageLayer(), 100, 100, 300, 200);
        auto* entries = new ChoiceEntry[2]{{{kEditorChoice}, 0, kValueText, texts[0].c_str()},
                                           {{kEditorChoice}, 0, kValueText, texts[1].c_str()}};
        list->SetValueType(kValueOptionIndex);
        list->SetOptions(new ChoicesEditor{{kEditorChoices}, 2, entries, nullptr});
        return list;
      },
      [&] {
        auto* picker = Make<CDatePicker>(PageLayer(), 100, 100, 300, 36);
        picker->SetValueType(kValueDate);
        picker->SetValue(BoundValue(TimeLayout::kSize, 1));
        return picker;
      },
  };
  for (size_t i = 0; i < makers.size(); ++i) {
    CControl* control = makers[i]();
    CView* view = control->GetView();
    bool gone = false;
    owner.then = [&](const Owner::Event& event) {
      if (event.code != kEventActivated || gone) return;
      gone = true;
      PageLayer()->RemoveChild(view);
    };
    Focus(control);
    Press(Key::Enter, Key::Enter);  // the picker opens on the first and sets on the second
    EXPECT_TRUE(gone) << "control " << i;
    Press(Key::Enter);  // the focus went with it
    owner.then = nullptr;
    owner.Clear();
  }
}

}  // namespace
}  // namespace foyer::test
