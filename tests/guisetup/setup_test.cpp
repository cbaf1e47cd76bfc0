#include <array>
#include <functional>
#include <ostream>
#include <tuple>

#include "board/forms/main_form_set.h"
#include "board/forms/store_layout.h"
#include "engine/entry/post_status.h"
#include "engine/expressions/conditions.h"
#include "engine/forms/questions.h"
#include "engine/strings/strings.h"
#include "engine/values/callbacks.h"
#include "engine/values/form_browser.h"
#include "engine/values/form_updates.h"
#include "engine/values/save.h"
#include "engine/values/variable_cache.h"
#include "engine/values/variable_storage.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/entry.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/core/item_events.h"
#include "guisetup/core/mapping.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/popups/selection_list.h"
#include "guisetup/screens/advanced_page.h"
#include "guisetup/screens/bbs_menu.h"
#include "guisetup/screens/confirm_dialog.h"
#include "guisetup/screens/front_panel.h"
#include "guisetup/screens/search.h"
#include "guisetup/screens/system_summary.h"
#include "platform/base/byte_writer.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/theme.h"
#include "platform/protocols/board_settings.h"
#include "platform/protocols/engine_service.h"
#include "platform/protocols/pointer_device.h"
#include "platform/protocols/setup_stores.h"
#include "platform/services/event.h"
#include "platform/services/hii_packages.h"
#include "platform/services/ifr_builder.h"
#include "platform/services/load_option.h"
#include "platform/services/protocol.h"
#include "postboot/boot/boot_menu.h"
#include "postboot/boot/boot_options.h"
#include "postboot/post/post_protocol.h"
#include "strings/board/forms.h"
#include "strings/foyer/textconsole.h"
#include "tests/guisetup/form_rows.h"
#include "tests/support/firmware_test.h"
#include "tests/support/rows_driver.h"
#include "tests/support/screen.h"
#include "tests/support/values_driver.h"
#include "widgets/containers/page_container.h"
#include "widgets/controls/calendar.h"
#include "widgets/controls/combo_box.h"
#include "widgets/controls/edit_box.h"
#include "widgets/controls/label.h"
#include "widgets/controls/static_text.h"
#include "widgets/controls/switch.h"
#include "widgets/controls/tooltip.h"
#include "widgets/controls/value_button.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/ui_scale.h"
#include "widgets/core/view.h"

namespace foyer::test {
namespace {

using namespace gui;

class SetupTest : public DriverTest {
 protected:
  // Opens setup as the handshake would, and lets it come to rest on its first page.
  void Enter() {
    firmware.Start([] { gui::GuiStart(); });
    ASSERT_TRUE(firmware.RunUntil([] { return InsideRun() && CurrentRun().currentFormPage != nullptr; }));
  }

  void Leave() {
    QuitSetup(false);
    ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
  }

  // Shows the driver's forms as another driver does through SendForm, which gives its result to `result` once it
  // returns, and lets setup come to rest on the first page.
  void ShowForms(const HiiHandle& forms, Status* result = nullptr) {
    firmware.Start([&forms, result] {
      const Status status = SendForm({&forms, 1});
      if (result != nullptr) *result = status;
    });
    ASSERT_TRUE(firmware.RunUntil([] { return InsideRun() && CurrentRun().currentFormPage != nullptr; }));
  }

  // The row group, or the value, of the question on the form page shown.
  static GuiNode* RowOf(uint16_t questionId) { return QuestionNode(questionId, item_kind::kRowGroup); }
  static GuiNode* QuestionValue(uint16_t questionId) { return QuestionNode(questionId, item_kind::kValue); }
  static GuiNode* QuestionNode(uint16_t questionId, uint32_t kind) {
    GuiNode* found = nullptr;
    ForEachNode(CurrentRun().currentFormPage, [&](GuiNode* node) {
      if (found == nullptr && HasItem(*node) && node->item->kind == kind && node->item->control != nullptr &&
          node->item->control->questionId == questionId)
        found = node;
    });
    return found;
  }

  static std::vector<String> TabTexts() {
    std::vector<String> texts;
    GuiNode* bar = NodeFindByObjectId(CurrentRun().advancedPage, object::kTabBar);
    for (GuiNode* tab = bar != nullptr ? bar->firstChild : nullptr; tab != nullptr; tab = tab->nextSibling) {
      const auto value = ItemGetValueForWidget(tab->item);
      texts.emplace_back(value ? reinterpret_cast<const char16_t*>(value->data()) : u"");
    }
    return texts;
  }

  // Whether the form page shown has a row of the values driver's extra question.
  static bool ExtraRowShown() {
    return CurrentRun().currentFormPage != nullptr && RowOf(ValuesDriver::kExtra) != nullptr;
  }

  struct Option {
    uint16_t number;
    uint32_t attributes;
    const char16_t* name;
  };
  // Boot#### variables of those names, each on a device of its own.
  void PutBootOptions(std::initializer_list<Option> options) {
    for (const Option& option : options) {
      DevicePath path;
      path.Append(AcpiNode{AcpiNode::kPciRootId, 0}).Append(PciNode{0, static_cast<uint8_t>(option.number)});
      firmware.runtime.Set(GlobalVariable(LoadOptionName(u"Boot", option.number)), kPersistentRuntime,
                           BuildLoadOption(option.attributes, option.name, path, {}));
    }
  }

  // What the help line shows: its label's text, which is what is drawn.
  static String HelpText() {
    GuiNode* line = NodeFindByObjectId(CurrentRun().advancedPage, object::kHelpLine);
    const auto* text = line != nullptr ? static_cast<CStaticText*>(line->widget) : nullptr;
    if (text == nullptr || !text->value) return u"(none)";
    return text->Label()->Text();
  }

  // Focuses the row as the keys do: the list scrolls to show it.
  static void Focus(GuiNode* row) {
    for (GuiNode* child = row != nullptr ? row->firstChild : nullptr; child != nullptr; child = child->nextSibling) {
      if (child->View() != nullptr && child->View()->GetFocusable() && child->widget != nullptr) {
        CApplication::Instance().SetFocusView(child->View());
        child->widget->HandleEvent(kNavigateShowFocused);
        return;
      }
    }
    ADD_FAILURE() << "no focusable view in the row";
  }

  static CView* Focused() {
    CView* focused = nullptr;
    CApplication::Instance().KeyListener(0)->Query(kFocusCurrent, &focused);
    return focused;
  }

  // Picks an option of a question as the user does: the question's box takes the focus, Enter opens its list, Home
  // and the arrows walk to the option and Enter takes it; `beforeTaking` runs just before that last key.
  void Choose(GuiNode* value, StringView option, const std::function<void()>& beforeTaking = {}) {
    ASSERT_NE(value, nullptr);
    ASSERT_NE(value->item->options, nullptr);
    const auto& options = value->item->options->options;
    size_t index = 0;
    while (index < options.size() && HiiText(value->item->options->strings, options[index].text) != option) ++index;
    ASSERT_LT(index, options.size()) << "no option " << ToAscii(option);
    Focus(value->parent);
    ASSERT_EQ(Focused(), value->View());
    firmware.Press(Key::Enter, Key::Home);
    for (size_t step = 0; step < index; ++step) firmware.Press(Key::Down);
    if (beforeTaking) beforeTaking();
    firmware.Press(Key::Enter);
  }
  void Choose(StringView prompt, StringView option, const std::function<void()>& beforeTaking = {}) {
    Choose(ValueOf(Row(prompt)), option, beforeTaking);
  }

  static GuiNode* ValueOf(GuiNode* row) {
    for (GuiNode* child = row != nullptr ? row->firstChild : nullptr; child != nullptr; child = child->nextSibling) {
      if (HasItem(*child) && child->item->kind == item_kind::kValue) return child;
    }
    return nullptr;
  }
};

TEST_F(SetupTest, APageShownAgainWithoutAnItemKeepsTheFocusItHad) {
  Enter();
  firmware.Press(Key::Down, Key::Down);
  CView* focused = Focused();
  ASSERT_NE(focused, nullptr);
  CView* first = nullptr;
  CApplication::Instance().KeyListener(0)->Query(kFocusFirstEnabled, &first);
  ASSERT_NE(focused, first);
  // Another display arrives: the page is read again and shown again, with no item named.
  Handle device =
      firmware.handles.AddDevice(DevicePath().Append(AcpiNode{AcpiNode::kPciRootId, 0}).Append(PciNode{0, 7}));
  ASSERT_EQ(InstallProtocol(device, *LocateProtocol<GraphicsOutputProtocol>()), EFI_SUCCESS);
  firmware.RunFor(Milliseconds(300));
  EXPECT_EQ(Focused(), focused);
  Leave();
}

// Where the first text under a view starts on the screen, whatever control draws it.
int32_t TextStartUnder(CView* view) {
  for (CView* child = view->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    CWidget* owner = child->GetOwner();
    if (owner != nullptr && owner->IsKindOf(kLabelClass) && child->GetVisible()) {
      const auto* label = static_cast<CLabel*>(owner);
      if (!label->Text().empty()) return child->ScreenX() + label->marginX + label->leftIndent;
    }
    if (const int32_t x = TextStartUnder(child); x >= 0) return x;
  }
  return -1;
}

// What a row says in its value column, and where its text starts on the screen.
struct ShownValue {
  String text;
  int32_t x = -1;
  uint32_t colour = 0;
};
ShownValue ShownValueOf(GuiNode* value) {
  if (value == nullptr || value->widget == nullptr || value->View() == nullptr) return {};
  const auto* control = static_cast<CControl*>(value->widget);
  return {control->value ? Ucs2FromBytes(*control->value) : String(), TextStartUnder(value->View()),
          control->colors.text.normal};
}

TEST_F(SetupTest, ThePasswordRowsSayWhetherOneIsSetAndAHealthRowShowsItsStatusInTheValueColumn) {
  ByteVector passwords(81);
  passwords[board::password::kUser] = 0x5A;  // the administrator's would be asked for on the way in
  firmware.runtime.Set(kPasswordVariableName, kPersistentBoot, passwords);
  Enter();
  OpenFormByIndex(FindPageByFormId(board::form::kSecurity)->pageNumber);
  const ShownValue column = ShownValueOf(ValueOf(Row(u"Secure Boot Mode")));
  ASSERT_GT(column.x, 0);
  const ShownValue administrator = ShownValueOf(ValueOf(Row(u"Administrator Password")));
  const ShownValue user = ShownValueOf(ValueOf(Row(u"User Password")));
  EXPECT_EQ(administrator.text, u"Not Installed");
  EXPECT_EQ(user.text, u"Installed");
  EXPECT_EQ(administrator.x, column.x);
  EXPECT_EQ(user.x, column.x);

  OpenFormByIndex(FindPageByFormId(kAdvancedFormId)->pageNumber);
  GuiNode* health = Row(u"Foyer Health Monitor");
  ASSERT_NE(health, nullptr);
  const ShownValue status = ShownValueOf(ValueOf(health));
  EXPECT_EQ(status.text, u"Repair Required");
  EXPECT_EQ(status.x, column.x);
  EXPECT_EQ(status.colour, theme::kAlarm);
  // The status only says something: the keys that come back up to the row open the driver's list.
  Focus(health);
  firmware.Press(Key::Down, Key::Up, Key::Enter);
  firmware.RunFor(Milliseconds(300));
  EXPECT_EQ(FindPageByIndex(CurrentRun().currentFormPageNumber)->formId, board::form::kDriverHealth);
  Leave();
}

// A reading's text starts where a choice's does, in the value column under it.
TEST_F(SetupTest, AReadingsTextStartsWhereAChoicesDoes) {
  Enter();
  OpenFormByIndex(FindPageByFormId(kTuningFormId)->pageNumber);
  const int32_t column = ShownValueOf(ValueOf(Row(u"Core Ratio"))).x;
  ASSERT_GT(column, 0);
  for (const StringView reading : {StringView(u"Active P-Cores"), StringView(u"CPU Temperature (°C)")}) {
    // The read-outs stand after the prompt.
    GuiNode* row = Row(reading);
    ASSERT_TRUE(row != nullptr && row->firstChild != nullptr && row->firstChild->nextSibling != nullptr);
    CView* readOut = row->firstChild->nextSibling->View();
    ASSERT_NE(readOut, nullptr);
    EXPECT_EQ(TextStartUnder(readOut), column) << ToAscii(reading);
  }
  Leave();
}

TEST_F(SetupTest, ThePasswordRowSaysAtOnceThatAPasswordWasSetOrCleared) {
  Enter();
  OpenFormByIndex(FindPageByFormId(board::form::kSecurity)->pageNumber);
  const auto shown = [] { return ShownValueOf(ValueOf(Row(u"Administrator Password"))).text; };
  ASSERT_EQ(shown(), u"Not Installed");
  // Set through its dialog: the new password and its confirmation.
  Focus(Row(u"Administrator Password"));
  firmware.Press(Key::Enter);
  firmware.Type(u"open4me");
  firmware.Press(Key::Enter);
  firmware.Type(u"open4me");
  firmware.Press(Key::Enter);
  firmware.RunFor(Milliseconds(300));
  EXPECT_EQ(shown(), u"Installed");
  // Cleared: the current password with empty new ones, and the clearing confirmed.
  Focus(Row(u"Administrator Password"));
  firmware.Press(Key::Enter);
  firmware.Type(u"open4me");
  firmware.Press(Key::Enter, Key::Enter, Key::Enter);
  firmware.RunFor(Milliseconds(300));
  firmware.Press(Key::Enter);
  firmware.RunFor(Milliseconds(300));
  EXPECT_EQ(shown(), u"Not Installed");
  Leave();
}

TEST_F(SetupTest, TheBootPageLeavesOutAHeadingOverEmptyListsAndReadsOutTheOrderOfDeviceKinds) {
  PutBootOptions({{1, 1, u"UEFI Disk"}});
  firmware.runtime.Set(GlobalVariable(u"BootOrder"), kPersistentRuntime, ByteVector{1, 0});
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  // A new board's settings, and settings that the user reordered.
  const struct {
    const char* board;
    std::optional<std::array<uint8_t, board::setup::kDeviceClassCount>> stored;
    StringView shown;
  } boards[] = {{"new", std::nullopt, u"NVMe drives, SATA drives, USB drives, Network"},
                {"reordered", std::array<uint8_t, 4>{4, 1, 3, 2}, u"Network, USB drives, SATA drives, NVMe drives"}};
  for (const auto& board : boards) {
    SCOPED_TRACE(board.board);
    if (board.stored) {
      ByteVector settings = firmware.runtime.Find({u"Setup", kSetupStore.guid})->value;
      std::copy(board.stored->begin(), board.stored->end(), settings.begin() + board::setup::kDeviceClassOrder);
      firmware.runtime.Set({u"Setup", kSetupStore.guid}, kPersistentBoot, settings);
    }
    Enter();
    OpenFormByIndex(FindPageByFormId(kBootFormId)->pageNumber);
    EXPECT_NE(Row(u"Boot Option #1"), nullptr);
    // The order's box reads it out in its value column.
    EXPECT_EQ(ShownValueOf(ValueOf(Row(u"Boot Device Kinds"))).text, board.shown);
    // No driver options: their heading would stand over nothing at the end of the page.
    EXPECT_EQ(Row(u"Driver Option Priorities"), nullptr);
    EXPECT_NE(Row(u"Boot Override"), nullptr);
    EXPECT_NE(Row(u"Boot Order"), nullptr);
    Leave();
  }
}

// The kinds of boot device are reordered as the user does it: Enter opens the order, the arrows walk it, + moves an
// entry up and - down, and Enter keeps the new order, which the save stores; Esc and a move past an end keep it.
TEST_F(SetupTest, TheBootDeviceKindsAreReorderedWithTheKeysAndTheSaveStoresTheOrder) {
  Enter();
  OpenFormByIndex(FindPageByFormId(kBootFormId)->pageNumber);
  const auto shown = [] { return ShownValueOf(ValueOf(Row(u"Boot Device Kinds"))).text; };
  ASSERT_EQ(shown(), u"NVMe drives, SATA drives, USB drives, Network");
  GuiNode* value = ValueOf(Row(u"Boot Device Kinds"));
  Focus(Row(u"Boot Device Kinds"));
  ASSERT_EQ(Focused(), value->View());
  firmware.Press(u'+');  // shut, the order steps through nothing
  EXPECT_EQ(shown(), u"NVMe drives, SATA drives, USB drives, Network");
  firmware.Press(Key::Enter, Key::Down, Key::Down, u'+', Key::Esc);  // dropped
  EXPECT_EQ(shown(), u"NVMe drives, SATA drives, USB drives, Network");
  // USB drives up to the top; Network down past the end stays last.
  firmware.Press(Key::Enter, Key::Down, Key::Down, u'+', u'+', u'+', Key::End, u'-', Key::Enter);
  EXPECT_EQ(shown(), u"USB drives, NVMe drives, SATA drives, Network");
  firmware.Press(Key::Enter, Key::Down, u'-', Key::Enter);
  EXPECT_EQ(shown(), u"USB drives, SATA drives, NVMe drives, Network");
  EXPECT_FALSE(firmware.WasReset());
  firmware.Press(Key::F10);
  ASSERT_TRUE(firmware.RunUntil([] { return PopupDialog::AnyOpen(); }));
  firmware.Press(Key::Enter);
  ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
  const ByteVector stored = firmware.runtime.Find({u"Setup", kSetupStore.guid})->value;
  const auto at = stored.begin() + board::setup::kDeviceClassOrder;
  // USB 1, SATA 3, NVMe 2, network 4: the options' own values, one byte each.
  EXPECT_EQ(ByteVector(at, at + board::setup::kDeviceClassCount), (ByteVector{1, 3, 2, 4}));
}

// The exit tab joins two actions in one row the one way, with "&", as its save-and-reset row has it.
TEST_F(SetupTest, TheExitTabJoinsTwoActionsTheOneWay) {
  Enter();
  OpenFormByIndex(FindPageByFormId(kExitFormId)->pageNumber);
  std::vector<String> joined;
  ForEachNode(CurrentRun().currentFormPage, [&](GuiNode* node) {
    if (!HasItem(*node) || node->item->kind != item_kind::kRowGroup || node->item->control == nullptr) return;
    const String prompt =
        HiiText(reinterpret_cast<HiiHandle>(node->item->control->handle), node->item->control->prompt);
    EXPECT_EQ(prompt.find(u" and "), String::npos) << ToAscii(prompt);
    if (prompt.find(u" & ") != String::npos) joined.push_back(prompt);
  });
  EXPECT_EQ(joined, (std::vector<String>{u"Save Changes & Reset", u"Save Changes & Exit", u"Discard Changes & Exit"}));
  Leave();
}

struct Rect {
  int32_t x, y, width, height;
  bool operator==(const Rect&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}
Rect RectOf(const CView* view) { return {view->ScreenX(), view->ScreenY(), view->GetWidth(), view->GetHeight()}; }

// The boxes on the screen of the lines that a label draws: its drawing made again on a sheet larger than its view,
// so that nothing is cut at the view's edges, and split at each blank row of pixels.
std::vector<Rect> DrawnLines(CLabel& label) {
  const CView& view = *label.GetView();
  const int32_t margin = view.GetHeight() + 32;
  auto sheet = gfx::Bitmap::Allocate(view.GetWidth() + 2 * margin, view.GetHeight() + 2 * margin);
  if (!sheet) return {};
  {
    gfx::Canvas canvas(*sheet);
    gfx::Matrix shift;
    shift.translateX = static_cast<float>(margin);
    shift.translateY = static_cast<float>(margin);
    canvas.Concat(shift);
    label.Draw(canvas);
  }
  std::vector<Rect> lines;
  bool inLine = false;
  for (int32_t y = 0; y < sheet->Height(); ++y) {
    int32_t left = INT32_MAX, right = INT32_MIN;
    for (int32_t x = 0; x < sheet->Width(); ++x) {
      if ((sheet->At(x, y) >> 24) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x + 1);
    }
    if (left > right) {
      inLine = false;
      continue;
    }
    const Rect row{view.ScreenX() + left - margin, view.ScreenY() + y - margin, right - left, 1};
    if (!inLine) {
      lines.push_back(row);
      inLine = true;
      continue;
    }
    Rect& line = lines.back();
    const int32_t lineRight = std::max(line.x + line.width, row.x + row.width);
    line.x = std::min(line.x, row.x);
    line.width = lineRight - line.x;
    line.height = row.y + 1 - line.y;
  }
  return lines;
}

// A boot option's name longer than its box gives way in the middle: its kind at the start and its device and size at
// the end stay readable, in the value column of every row.
TEST_F(SetupTest, ALongBootOptionNameKeepsItsStartAndItsEndInItsBox) {
  constexpr StringView kLong = u"UEFI: NVMe disk FOYER0001-QEMU NVMe Ctrl-0 (64MB)";
  PutBootOptions({{1, 1, kLong.data()}, {2, 1, u"UEFI: SATA disk"}});
  firmware.runtime.Set(GlobalVariable(u"BootOrder"), kPersistentRuntime, ByteVector{1, 0, 2, 0});
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  Enter();
  OpenFormByIndex(FindPageByFormId(kBootFormId)->pageNumber);
  const auto box = [](StringView prompt) -> CComboBox* {
    GuiNode* value = ValueOf(Row(prompt));
    return value != nullptr ? static_cast<CComboBox*>(value->widget) : nullptr;
  };
  ASSERT_TRUE(box(u"Boot Option #1") != nullptr && box(u"Boot Option #2") != nullptr);
  CLabel* first = box(u"Boot Option #1")->ValueLabel();
  CLabel* second = box(u"Boot Option #2")->ValueLabel();
  EXPECT_EQ(second->Text(), u"UEFI: SATA disk");
  const String& text = first->Text();
  const size_t mark = text.find(u'\u2026');
  ASSERT_NE(mark, String::npos) << ToAscii(text);
  EXPECT_TRUE(kLong.starts_with(StringView(text).substr(0, mark)));
  EXPECT_TRUE(StringView(text).ends_with(u"Ctrl-0 (64MB)")) << ToAscii(text);
  EXPECT_GE(mark, StringView(u"UEFI: NVMe disk").size()) << ToAscii(text);
  // The text ends before the drop button, with room between them.
  const CView* button = box(u"Boot Option #1")->DropButton()->GetView();
  EXPECT_LT(static_cast<float>(first->GetView()->ScreenX() + first->marginX) + first->MeasureWidth(),
            static_cast<float>(button->ScreenX() - 4));
  EXPECT_EQ(first->GetView()->ScreenX(), second->GetView()->ScreenX());
  // In the open list the whole name shows; a row too long for one line goes on to the next between words, each line
  // inside its row.
  Focus(Row(u"Boot Option #1"));
  firmware.Press(Key::Enter);
  COptionList* list = box(u"Boot Option #1")->List();
  ASSERT_TRUE(box(u"Boot Option #1")->IsOpen());
  ASSERT_GE(list->RowCount(), 1);
  for (int32_t index = 0; index < list->RowCount(); ++index) {
    CLabel* row = list->Row(index)->Label();
    EXPECT_EQ(row->WrapMode(), CTextBox::kLinesWords) << ToAscii(row->Text());
    const auto room = static_cast<float>(row->GetView()->GetWidth() - row->rightInset);
    EXPECT_GE(static_cast<float>(row->GetView()->GetHeight()), row->TextHeight(room, CTextBox::kLinesWords));
    const Rect shown = RectOf(list->Row(index)->GetView());
    const std::vector<Rect> lines = DrawnLines(*row);
    ASSERT_FALSE(lines.empty()) << ToAscii(row->Text());
    if (index == 0) EXPECT_GE(lines.size(), 2u);  // the long name wraps
    for (const Rect& line : lines) {
      EXPECT_TRUE(line.x >= shown.x && line.y >= shown.y && line.x + line.width <= shown.x + shown.width &&
                  line.y + line.height <= shown.y + shown.height)
          << ToAscii(row->Text()) << ": a line at " << line << " in a row at " << shown;
    }
  }
  EXPECT_EQ(list->Row(0)->Label()->Text(), kLong);
  firmware.Press(Key::Esc);
  Leave();
}

TEST_F(SetupTest, TheFirstPageShownHasTheClockAndEveryMonitorReadingRead) {
  Enter();
  constexpr uint32_t kClockObject = 30729, kMonitorValueObject = 30766;
  GuiNode* clock = NodeFindByObjectId(CurrentRun().advancedPage, kClockObject);
  ASSERT_TRUE(clock != nullptr && clock->widget != nullptr);
  EXPECT_NE(static_cast<CCalendar*>(clock->widget)->DateLabel()->Text(), CCalendar::kFirstDate);
  size_t values = 0;
  ForEachNode(NodeFindByObjectId(CurrentRun().advancedPage, object::kMonitorPanel), [&](GuiNode* node) {
    if (node->objectId != kMonitorValueObject || node->widget == nullptr) return;
    ++values;
    const auto* control = static_cast<CControl*>(node->widget);
    EXPECT_NE(control->value ? Ucs2FromBytes(*control->value) : String(), u"N/A");
  });
  EXPECT_GT(values, 4u);
  Leave();
}

TEST_F(SetupTest, EachRowsCellsStandInsetFromItsHighlightOnOneLineWithTheValuesInOneColumn) {
  Enter();
  OpenFormByIndex(FindPageByFormId(kBootFormId)->pageNumber);
  constexpr int32_t kInset = 8, kValueColumn = 424;
  // A number's box, a choice's box and a switch, beside their prompts.
  for (const StringView name :
       {StringView(u"Boot Menu Wait (s)"), StringView(u"Quiet Boot"), StringView(u"Beep at Start")}) {
    SCOPED_TRACE(ToAscii(name));
    GuiNode* row = Row(name);
    ASSERT_TRUE(row != nullptr && row->View() != nullptr);
    GuiNode* value = ValueOf(row);
    GuiNode* prompt = row->firstChild;
    ASSERT_TRUE(value != nullptr && value->View() != nullptr && prompt != nullptr && prompt->View() != nullptr);
    const CView& line = *row->View();
    const CView& label = *prompt->View();
    const CView& box = *value->View();
    EXPECT_EQ(label.ScreenX() - line.ScreenX(), kInset);
    EXPECT_EQ(box.ScreenX() - line.ScreenX(), kValueColumn);
    EXPECT_EQ(2 * box.ScreenY() + box.GetHeight(), 2 * label.ScreenY() + label.GetHeight());
    EXPECT_EQ(2 * box.ScreenY() + box.GetHeight(), 2 * line.ScreenY() + line.GetHeight());
  }
  Leave();
}

// Setup with the pointer of a tablet.
class PointerSetupTest : public SetupTest {
 protected:
  void SetUp() override {
    firmware.tablet.Plug();
    SetupTest::SetUp();
  }

  void ClickOn(const CView* view) { test::ClickOn(firmware, *view); }
  void ClickAt(int32_t x, int32_t y) { test::ClickAt(firmware, x, y); }
};

TEST_F(PointerSetupTest, AClickOnAnActionsTextMovesTheFocusOnToTheNextRowsControl) {
  ValuesDriver driver;
  ASSERT_EQ(driver.RebuildForms(true), EFI_SUCCESS);  // a number follows the action
  const HiiHandle handle = driver.Forms();
  ShowForms(handle);
  GuiNode* action = ValueOf(RowOf(ValuesDriver::kApply));
  GuiNode* extra = ValueOf(RowOf(ValuesDriver::kExtra));
  ASSERT_NE(action, nullptr);
  ASSERT_NE(extra, nullptr);
  ASSERT_NE(action->View(), nullptr);
  ASSERT_NE(Focused(), extra->View());
  driver.calls.clear();
  ClickOn(action->View());
  EXPECT_EQ(Focused(), extra->View());
  EXPECT_TRUE(driver.calls.empty());  // the text acts on nothing
  Leave();
}

TEST_F(SetupTest, AnotherTabSlidesItsFormInOnlyWhenTheOwnerChoseSlides) {
  Enter();
  constexpr size_t kPageChangeByte = 1973;
  const CachedStore setup = FindStore(kSetupStore);
  ASSERT_TRUE(setup.Holds(kPageChangeByte));
  GuiNode* bar = NodeFindByObjectId(CurrentRun().advancedPage, object::kTabBar);
  ASSERT_NE(bar, nullptr);
  const auto tabView = [&](StringView title) -> CView* {
    for (GuiNode* tab = bar->firstChild; tab != nullptr; tab = tab->nextSibling) {
      const auto value = ItemGetValueForWidget(tab->item);
      if (value && reinterpret_cast<const char16_t*>(value->data()) == title) return tab->View();
    }
    return nullptr;
  };
  for (const auto& [choice, title, slides] : std::initializer_list<std::tuple<uint8_t, StringView, bool>>{
           {1, u"Boot", false}, {0, u"Tools", true}, {1, u"Exit", false}}) {
    setup.Set(kPageChangeByte, choice);
    CView* tab = tabView(title);
    ASSERT_NE(tab, nullptr);
    CApplication::Instance().SetFocusView(tab);
    firmware.Press(Key::Enter);
    auto* page = static_cast<CPageContainer*>(CurrentRun().currentFormPage->widget);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->IsSliding(), slides) << ToAscii(title);
    firmware.RunFor(Milliseconds(600));
  }
  Leave();
}

TEST_F(SetupTest, ADriversMenuWithNothingToChooseSaysSoAndKeepsTheLastChoice) {
  ValuesDriver driver;
  const HiiHandle handle = driver.Forms();
  ShowForms(handle);
  // The driver asks the user to pick from a list whose entries are all hidden.
  Status answer = EFI_SUCCESS;
  uint16_t selection = 1;
  bool asked = false;
  driver.onCallback = [&](const ValuesDriver::Call& call, IfrTypeValue*, BrowserActionRequest*) {
    if (call.action != BrowserAction::Changed || asked) return EFI_SUCCESS;
    asked = true;
    PostMenuItem items[2]{};
    items[0].text = items[1].text = PostMenuItem::kHiddenText;
    auto* post = LocateProtocol<PostInterface>();
    answer = post->DisplayMenu(handle, 1, 0, items, 2, &selection);
    return EFI_SUCCESS;
  };
  GuiNode* value = QuestionValue(ValuesDriver::kCount);
  ASSERT_NE(value, nullptr);
  CApplication::Instance().SetFocusView(value->View());
  firmware.Type(u"7");
  firmware.Press(Key::Enter);
  ASSERT_TRUE(asked);
  ASSERT_TRUE(PopupDialog::AnyOpen());  // "No Valid File Available ..."
  firmware.Press(Key::Enter);
  EXPECT_FALSE(PopupDialog::AnyOpen());
  EXPECT_EQ(answer, EFI_UNSUPPORTED);
  EXPECT_EQ(selection, 1);
  Leave();
}

// Another driver's message box shows the buttons of its type's low nibble, whatever the high nibble aligns; a set
// the graphical box has no buttons of (none, custom, progress) gets OK and Cancel. "Ok" alone stands in the middle,
// two buttons stand where the confirm dialog has them; a message of more lines than the band leaves it moves the
// buttons and the band's foot down, and the band's top stays.
TEST_F(SetupTest, ADriversMessageBoxShowsTheButtonsOfItsTypesLowNibble) {
  struct Case {
    uint8_t type;
    std::vector<String> buttons;
    std::vector<int32_t> xs;
    const char16_t* text = u"Stored.";
  };
  String longText;
  for (int line = 0; line < 24; ++line) longText += u"The driver stored the value, and the next start reads it again. ";
  const std::vector<int32_t> alone{480}, pair{520, 660};
  const Case cases[] = {
      {kOkButton, {u"Ok"}, alone},
      {0x10 | kOkButton, {u"Ok"}, alone},
      {0x20 | kOkButton, {u"Ok"}, alone},
      {kOkCancelButtons, {u"Ok", u"Cancel"}, pair},
      {0x10 | kOkCancelButtons, {u"Ok", u"Cancel"}, pair},
      {kYesNoButtons, {u"Yes", u"No"}, pair},
      {0x10 | kYesNoButtons, {u"Yes", u"No"}, pair},
      {ButtonsCode(PostButtons::kNone), {u"Ok", u"Cancel"}, pair},
      {ButtonsCode(PostButtons::kCustom), {u"Ok", u"Cancel"}, pair},
      {0x10 | ButtonsCode(PostButtons::kProgress), {u"Ok", u"Cancel"}, pair},
      {kOkCancelButtons, {u"Ok", u"Cancel"}, pair, longText.c_str()},
  };
  ValuesDriver driver;
  const HiiHandle handle = driver.Forms();
  uint8_t type = 0;
  const char16_t* text = nullptr;
  uint8_t answer = 0xEE;
  driver.onCallback = [&](const ValuesDriver::Call& call, IfrTypeValue*, BrowserActionRequest*) {
    if (call.action == BrowserAction::Changed && call.questionId == ValuesDriver::kCount)
      LocateProtocol<PostInterface>()->MessageBox(u"Values test driver", text, type, &answer);
    return EFI_SUCCESS;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << int{c.type});
    type = c.type;
    text = c.text;
    answer = 0xEE;
    ShowForms(handle);
    GuiNode* value = QuestionValue(ValuesDriver::kCount);
    ASSERT_NE(value, nullptr);
    CApplication::Instance().SetFocusView(value->View());
    firmware.Type(u"7");
    firmware.Press(Key::Enter);
    ASSERT_TRUE(PopupDialog::AnyOpen());
    const PopupDialog* box = PopupDialog::Innermost();
    std::vector<String> shown;
    std::vector<int32_t> xs;
    const CView* message = box->Message()->GetView();
    const int32_t messageBottom = message->ScreenY() + message->GetHeight();
    const bool grown = box->ButtonCount() > 0 && box->Button(0)->GetView()->ScreenY() > 534;
    for (size_t i = 0; i < box->ButtonCount(); ++i) {
      const CView* button = box->Button(i)->GetView();
      shown.push_back(box->Button(i)->Label()->Text());
      xs.push_back(button->ScreenX());
      if (!grown) EXPECT_EQ(button->ScreenY(), 534);
      EXPECT_GT(button->ScreenY(), messageBottom);
      EXPECT_LE(button->ScreenY() + button->GetHeight(), box->Panel()->ScreenY() + box->Panel()->GetHeight());
    }
    EXPECT_EQ(grown, StringView(c.text) != StringView(u"Stored.")) << messageBottom;
    EXPECT_EQ(box->Panel()->ScreenY(), 229);
    EXPECT_EQ(box->Panel()->GetHeight() > 350, grown);
    EXPECT_EQ(shown, c.buttons);
    EXPECT_EQ(xs, c.xs);
    firmware.Press(Key::Enter);
    EXPECT_FALSE(PopupDialog::AnyOpen());
    EXPECT_EQ(answer, 0);
    Leave();
  }
}

// F5 on the advanced page asks in a grey band across the screen over the dimmed page, with its title, message and
// buttons each in its place; Cancel leaves the values alone and takes the band away.
TEST_F(SetupTest, TheConfirmDialogIsABandAcrossTheScreenWithItsPartsInTheirPlaces) {
  Enter();
  ASSERT_EQ(firmware.display.Width(), 1024u);
  firmware.Press(Key::F5);
  const PopupDialog* dialog = PopupDialog::Innermost();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(RectOf(dialog->Panel()), (Rect{0, 229, 1024, 350}));
  EXPECT_EQ(dialog->Panel()->GetBackgroundColor(), 0xFF2B2C2Du);
  for (const auto& [x, y] : {std::pair{2, 230}, {1020, 577}, {100, 400}}) {
    EXPECT_EQ(firmware.display.PixelAt(x, y), 0x2B2C2Du) << x << ", " << y;
  }
  EXPECT_NE(firmware.display.PixelAt(100, 227), 0x2B2C2Du);
  EXPECT_NE(firmware.display.PixelAt(100, 581), 0x2B2C2Du);
  const CView* title = dialog->Title()->GetView();
  EXPECT_EQ(dialog->Title()->Text(), u"Load Optimized Defaults");
  EXPECT_EQ(std::tuple(title->ScreenX(), title->ScreenY(), title->GetWidth()), std::tuple(225, 239, 600));
  EXPECT_EQ(dialog->Title()->textSize, 18);
  EXPECT_EQ(title->GetColor(), 0xFFFFFFFFu);
  const CView* message = dialog->Message()->GetView();
  EXPECT_EQ(std::tuple(message->ScreenX(), message->ScreenY(), message->GetWidth()), std::tuple(225, 279, 600));
  EXPECT_EQ(dialog->Message()->textSize, 14);
  ASSERT_EQ(dialog->ButtonCount(), 2u);
  EXPECT_EQ(RectOf(dialog->Button(0)->GetView()), (Rect{520, 534, 130, 35}));
  EXPECT_EQ(RectOf(dialog->Button(1)->GetView()), (Rect{660, 534, 130, 35}));
  firmware.Press(Key::Right, Key::Enter);
  EXPECT_FALSE(PopupDialog::AnyOpen());
  firmware.RunFor(Milliseconds(100));
  EXPECT_NE(firmware.display.PixelAt(100, 400), 0x2B2C2Du);
  Leave();
}

// The queue modes that setup set on the board's pointer, in order.
std::vector<uint32_t> pointerQueueModes;

TEST_F(SetupTest, TheProgressBoxHoldsThePointersReportsWhileItShows) {
  ValuesDriver driver;
  const HiiHandle handle = driver.Forms();
  auto* pointer = LocateProtocol<PointerDeviceProtocol>();
  ASSERT_NE(pointer, nullptr);
  static decltype(pointer->SetQueueMode) board;
  board = pointer->SetQueueMode;
  pointer->SetQueueMode = Efi([](PointerDeviceProtocol* self, uint32_t mode) {
    pointerQueueModes.push_back(mode);
    return board(self, mode);
  });
  ShowForms(handle);
  std::vector<uint32_t> during;
  driver.onCallback = [&](const ValuesDriver::Call& call, IfrTypeValue*, BrowserActionRequest*) {
    if (call.action != BrowserAction::Changed) return EFI_SUCCESS;
    auto* post = LocateProtocol<PostInterface>();
    pointerQueueModes.clear();
    void* box = nullptr;
    post->DisplayProgress(ProgressOperation::kOpen, u"Update", u"Writing", nullptr, 0, &box, nullptr);
    during = pointerQueueModes;
    post->DisplayProgress(ProgressOperation::kClose, u"Update", u"Writing", nullptr, 100, &box, nullptr);
    return EFI_SUCCESS;
  };
  GuiNode* value = QuestionValue(ValuesDriver::kCount);
  ASSERT_NE(value, nullptr);
  CApplication::Instance().SetFocusView(value->View());
  firmware.Type(u"7");
  firmware.Press(Key::Enter);
  EXPECT_EQ(during, std::vector<uint32_t>{0});
  EXPECT_EQ(pointerQueueModes, (std::vector<uint32_t>{0, PointerDeviceProtocol::kReportsQueued}));
  pointer->SetQueueMode = board;
  Leave();
}

TEST_F(SetupTest, TheBoardsTopFormsAreTabsAndAChoiceGoesToTheCacheAndRedraws) {
  Enter();
  // In the order of the forms, the favourites form's tab among them.
  EXPECT_THAT(TabTexts(), testing::ElementsAre(u"Shortlist", u"Main", u"Tuning", u"Advanced", u"Monitor", u"Boot",
                                               u"Tools", u"Exit"));

  GuiNode* value = ValueOf(Row(u"Setup Opens In"));
  ASSERT_NE(value, nullptr);
  const ControlRecord& control = *value->item->control;
  Choose(u"Setup Opens In", u"Easy Mode");
  uint8_t stored = 0xFF;
  ASSERT_EQ(GetVariableValue(control.variable, GetQuestionStorageOffset(control), 1, &stored), EFI_SUCCESS);
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(value->item->valueText, BoundInteger(1, sizeof(uint64_t)));
  EXPECT_EQ(value->dirty, kClean);
  Leave();
}

TEST_F(SetupTest, AValueThatMatchesNoOptionIsRepairedToTheDefaultAtTheQuestionsWidth) {
  Enter();
  GuiNode* value = ValueOf(Row(u"Setup Opens In"));
  ASSERT_NE(value, nullptr);
  const ControlRecord& control = *value->item->control;
  const uint32_t offset = GetQuestionStorageOffset(control);
  const uint8_t stray = 7;
  SetVariableValueNoHook(control.variable, offset, 1, &stray);
  EXPECT_EQ(ItemGetValueForWidget(value->item), BoundInteger(0, sizeof(uint64_t)));
  uint8_t repaired = 0xFF;
  GetVariableValue(control.variable, offset, 1, &repaired);
  EXPECT_EQ(repaired, 0);
  Leave();
}

TEST_F(SetupTest, AStringThatFillsItsStorageReachesTheWidgetTerminated) {
  Enter();
  GuiNode* string = nullptr;
  for (uint16_t page = 0; string == nullptr && page < Forms().pages.Count(); ++page) {
    OpenFormByIndex(page);
    ForEachNode(CurrentRun().currentFormPage, [&](GuiNode* node) {
      if (string == nullptr && HasItem(*node) && node->item->kind == item_kind::kValue &&
          node->item->control->Is(ControlType::String)) {
        string = node;
      }
    });
  }
  ASSERT_NE(string, nullptr);
  const ControlRecord& control = *string->item->control;
  const uint16_t width = GetControlStorageWidth(control);
  const std::vector<uint8_t> full(width, 'A');
  SetVariableValueNoHook(control.variable, GetQuestionStorageOffset(control), width, full.data());
  const auto value = ItemGetValueForWidget(string->item);
  ASSERT_TRUE(value);
  ASSERT_EQ(value->size(), width + sizeof(char16_t));
  EXPECT_EQ((*value)[width], 0);
  EXPECT_EQ((*value)[width + 1], 0);
  Leave();
}

TEST_F(SetupTest, DriversHearOfSetupOnceWhetherItIsEnteredFromTheBootMenuOrDirectly) {
  static int heard = 0;
  heard = 0;
  const Result<Event> listener =
      Event::OnProtocol("71202EEE-5F53-40D9-AB3D-9E0C26D96657"_guid, Efi([](EventHandle, void*) { ++heard; }));
  ASSERT_TRUE(listener);
  const auto& progress = firmware.statusLog.progress;
  const auto entries = [&] { return std::count(progress.begin(), progress.end(), 0x03050007u); };
  PutBootOptions({{1, 1, u"UEFI Disk"}});
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  ASSERT_EQ(BuildBootPopupList(), EFI_SUCCESS);  // F8
  EXPECT_EQ(heard, 2);                           // told twice around the hook
  EXPECT_EQ(entries(), 1);
  Enter();  // and then "Enter Setup"
  Leave();
  Enter();
  Leave();
  EXPECT_EQ(heard, 2);
  EXPECT_EQ(entries(), 1);
}

TEST_F(SetupTest, DriversHearOfSetupWhenItIsEnteredDirectly) {
  static int heard = 0;
  heard = 0;
  const Result<Event> listener =
      Event::OnProtocol("71202EEE-5F53-40D9-AB3D-9E0C26D96657"_guid, Efi([](EventHandle, void*) { ++heard; }));
  ASSERT_TRUE(listener);
  Enter();
  Leave();
  EXPECT_EQ(heard, 2);
}

TEST_F(SetupTest, EnteringAndLeavingAHundredTimesLeavesPoolEventsStringsAndHandlesLevel) {
  constexpr int kRuns = 100;
  // What each entry names afresh: boot options, another driver's forms listed among the form sets, and the text of
  // an interactive string question, which its callbacks at entry are handed as a string.
  PutBootOptions({{1, LOAD_OPTION_ACTIVE, u"UEFI Disk"}, {2, LOAD_OPTION_ACTIVE, u"UEFI Network"}});
  firmware.runtime.Set({u"BootOrder", kGlobalVariableGuid}, kPersistentRuntime,
                       ElementBytes(std::vector<uint16_t>{1, 2}));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  ValuesDriver driver(false, [](IfrBuilder& ifr) {
    ifr.String(1, 1, {.questionId = 0x3A, .varStore = 1, .offset = 8, .flags = question_flag::kCallback}, 0, 4);
  });
  size_t bytes = 0, events = 0, strings = 0, handles = 0, watches = 0;
  for (int run = 1; run <= kRuns; ++run) {
    Enter();
    OpenFormByIndex(FindPageByFormId(kBootFormId)->pageNumber);
    // Left as a person leaves without saving, which discards.
    firmware.Press(Key::Esc);
    ASSERT_TRUE(PopupDialog::AnyOpen());
    firmware.Press(Key::Enter);
    ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
    ASSERT_FALSE(InsideRun());
    ASSERT_EQ(CGuiRoot::Instance().screenView, nullptr);
    // The first two runs fill caches that later runs reuse.
    if (run == 2) {
      bytes = firmware.memory.LiveBytes();
      events = firmware.events.LiveCount();
      strings = firmware.hii.StringCount();
      handles = firmware.handles.HandleCount();
      watches = firmware.handles.WatchCount();
    }
  }
  EXPECT_LE(firmware.memory.LiveBytes(), bytes);
  EXPECT_LE(firmware.events.LiveCount(), events);
  // Each string made stays in its package for the rest of the boot, and every look-up walks the package.
  EXPECT_LE(firmware.hii.StringCount(), strings);
  // Every lookup of a protocol walks the handle database, so setup would open more slowly each time.
  EXPECT_LE(firmware.handles.HandleCount(), handles);
  EXPECT_LE(firmware.handles.WatchCount(), watches);
  EXPECT_FALSE(firmware.WasReset());
}

TEST_F(SetupTest, EnteringSetupOpensAndReadsEveryInteractiveQuestionOnce) {
  ValuesDriver driver(true);
  Enter();
  Leave();
  for (const uint16_t question : {ValuesDriver::kNumber, ValuesDriver::kGuarded}) {
    for (const BrowserAction action : {BrowserAction::FormOpen, BrowserAction::Retrieve}) {
      const auto count = std::count_if(driver.calls.begin(), driver.calls.end(), [&](const ValuesDriver::Call& call) {
        return call.questionId == question && call.action == action;
      });
      EXPECT_EQ(count, 1) << "question " << question << ", action " << static_cast<int>(action);
    }
  }
}

TEST_F(SetupTest, SendFormShowsTheDriversFormsByThemselves) {
  ValuesDriver driver;
  const HiiHandle handle = driver.Forms();
  Status result = EFI_NOT_READY;
  ShowForms(handle, &result);
  EXPECT_TRUE(CurrentRun().sendForm);
  const std::vector<String> tabs = TabTexts();
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_NE(tabs[0], u"Main");
  EXPECT_EQ(HasItem(*CurrentRun().currentFormPage) ? CurrentRun().currentFormPage->item->formId : 0,
            FindPageByIndex(CurrentRun().currentFormPageNumber)->formId);
  Leave();
  EXPECT_EQ(result, EFI_SUCCESS);
  EXPECT_FALSE(firmware.WasReset());
}

TEST_F(SetupTest, EscAsksToLeaveEveryTimeAndAPopupClosedByEscTakesNoKeyWithIt) {
  Enter();
  for (int round = 0; round < 3; ++round) {
    firmware.Press(Key::Esc);
    ASSERT_TRUE(PopupDialog::AnyOpen()) << round;
    firmware.Press(Key::Esc);
    ASSERT_FALSE(PopupDialog::AnyOpen()) << round;
  }
  // A popup opened by its hot key and closed by Esc leaves the next Esc to the page.
  firmware.Press(Key::F1, Key::Esc);
  EXPECT_FALSE(PopupDialog::AnyOpen());
  firmware.Press(Key::Esc);
  EXPECT_TRUE(PopupDialog::AnyOpen());
  firmware.Press(Key::Enter);  // Ok: leave without saving
  ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
  EXPECT_FALSE(firmware.WasReset());
}

TEST_F(SetupTest, TheBootOrderPanelsExitWritesTheArrangedOrderAndTheNextSaveKeepsIt) {
  const VariableName bootOrder{u"BootOrder", kGlobalVariableGuid};
  for (uint16_t number = 1; number <= 3; ++number) {
    DevicePath path;
    path.Append(AcpiNode{AcpiNode::kPciRootId, 0}).Append(PciNode{0, static_cast<uint8_t>(number)});
    firmware.runtime.Set(GlobalVariable(LoadOptionName(u"Boot", number)), kPersistentRuntime,
                         BuildLoadOption(LOAD_OPTION_ACTIVE, u"Disk", path, {}));
  }
  const std::vector<uint16_t> order{1, 2, 3};
  firmware.runtime.Set(bootOrder, kPersistentRuntime, ElementBytes(order));
  Enter();
  const ByteVector before = firmware.runtime.Get(bootOrder);
  ASSERT_EQ(before.size(), 3 * sizeof(uint16_t));
  const std::vector<uint16_t> reversed{3, 2, 1};
  GuiConfirmScreens.editedBootOrder = reversed;
  EXPECT_TRUE(OnConfirmDialogOk(ConfirmDialogType::kBootOrderExit));
  const ByteVector written = firmware.runtime.Get(bootOrder);
  ASSERT_EQ(written.size(), before.size());
  EXPECT_EQ(std::memcmp(written.data(), reversed.data(), written.size()), 0);
  EXPECT_TRUE(GuiConfirmScreens.editedBootOrder.empty());
  // The cache took the new order, so the boot page shows it and the next save does not put the old one back.
  const Bytes cached = CopyCachedVariable(kBootOrderVariable);
  ASSERT_EQ(cached.size(), written.size());
  EXPECT_EQ(std::memcmp(cached.data(), written.data(), written.size()), 0);
  EXPECT_TRUE(SaveChangesWithoutConfirm());
  EXPECT_EQ(firmware.runtime.Get(bootOrder), written);
  Leave();
}

TEST_F(SetupTest, TheDeleteRowOffersTheOptionsAndItsChoiceLeavesTheOrderAtOnceAndNvramAtTheSave) {
  const VariableName bootOrder{u"BootOrder", kGlobalVariableGuid};
  PutBootOptions({
      {1, LOAD_OPTION_ACTIVE, u"First Disk"},
      {3, LOAD_OPTION_ACTIVE, u"Third Disk"},
      {2, LOAD_OPTION_ACTIVE, u"Second Disk"},
      {4, LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN, u"Hidden Tool"},
  });
  firmware.runtime.Set(bootOrder, kPersistentRuntime, ElementBytes(std::vector<uint16_t>{1, 3, 2, 4}));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  Enter();
  static std::vector<String> shown;
  shown.clear();
  auto* post = LocateProtocol<PostInterface>();
  ASSERT_NE(post, nullptr);
  const auto driversBox = post->MessageBox;
  post->MessageBox = Efi([](const char16_t*, const char16_t* text, uint8_t, uint8_t*) {
    shown.emplace_back(text);
    return EFI_SUCCESS;
  });
  const PageRecord* boot = FindPageByFormId(kBootFormId);
  ASSERT_NE(boot, nullptr);
  OpenFormByIndex(boot->pageNumber);

  // One row, resting on "None", that offers the options the user can see.
  const auto deleteRow = [](std::vector<String>& choices) -> GuiNode* {
    GuiNode* value = nullptr;
    size_t rows = 0;
    ForEachNode(CurrentRun().currentFormPage, [&](GuiNode* node) {
      if (!HasItem(*node) || node->item->kind != item_kind::kRowGroup) return;
      const ControlRecord* control = node->item->control;
      if (control == nullptr ||
          HiiText(reinterpret_cast<HiiHandle>(control->handle), control->prompt) != u"Delete Boot Option")
        return;
      ++rows;
      value = ValueOf(node);
    });
    EXPECT_EQ(rows, 1u);
    choices.clear();
    if (value == nullptr) return nullptr;
    EXPECT_EQ(ItemGetValueForWidget(value->item), BoundInteger(0, sizeof(uint64_t)));  // the first entry
    for (const auto& option : value->item->options->options) {
      choices.push_back(HiiText(value->item->options->strings, option.text));
    }
    return value;
  };
  std::vector<String> choices;
  GuiNode* value = deleteRow(choices);
  ASSERT_NE(value, nullptr);
  EXPECT_THAT(choices, testing::ElementsAre(u"None", u"First Disk", u"Third Disk", u"Second Disk"));

  Choose(value, u"Third Disk");
  EXPECT_THAT(shown, testing::ElementsAre(u"Boot Option Deleted Successfully"));
  EXPECT_THAT(CurrentValues()->Value(kBootOrderVariable), testing::ElementsAre(1, 0, 2, 0, 4, 0));
  EXPECT_THAT(firmware.runtime.Get(bootOrder), testing::ElementsAre(1, 0, 3, 0, 2, 0, 4, 0));
  EXPECT_TRUE(UnsavedValuesFlag);
  value = deleteRow(choices);
  ASSERT_NE(value, nullptr);
  EXPECT_THAT(choices, testing::ElementsAre(u"None", u"First Disk", u"Second Disk"));

  // "None" deletes nothing.
  Choose(value, u"None");
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(BootOptions.Count(), 3u);

  EXPECT_TRUE(SaveChangesWithoutConfirm());
  EXPECT_THAT(firmware.runtime.Get(bootOrder), testing::ElementsAre(1, 0, 2, 0, 4, 0));
  EXPECT_FALSE(firmware.runtime.Find(GlobalVariable(u"Boot0003")));
  post->MessageBox = driversBox;
  Leave();
}

// The notice of a deletion is in the language the user chose, though the text console could not draw it: the box
// that shows it is setup's own.
TEST_F(SetupTest, TheDeletionNoticeIsInTheLanguageChosenInSetup) {
  PutBootOptions({{1, LOAD_OPTION_ACTIVE, u"First Disk"}, {2, LOAD_OPTION_ACTIVE, u"Second Disk"}});
  firmware.runtime.Set(VariableName{u"BootOrder", kGlobalVariableGuid}, kPersistentRuntime,
                       ElementBytes(std::vector<uint16_t>{1, 2}));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  firmware.console.lastGlyph = u'\x7E';  // a console font of plain letters only
  Enter();
  static std::vector<String> shown;
  auto* post = LocateProtocol<PostInterface>();
  ASSERT_NE(post, nullptr);
  post->MessageBox = Efi([](const char16_t* title, const char16_t* text, uint8_t, uint8_t*) {
    shown.emplace_back(title);
    shown.emplace_back(text);
    return EFI_SUCCESS;
  });
  // The row of the board's form whose prompt is that string, in the language in use.
  const auto rowOf = [](uint16_t formId, StringId prompt) -> GuiNode* {
    const PageRecord* page = FindPageByFormId(formId);
    if (page == nullptr) return nullptr;
    OpenFormByIndex(page->pageNumber);
    return Row(HiiText(board::MainFormSetHiiHandle(), prompt));
  };
  struct Case {
    const char* code;
    const char16_t* language;
    const char16_t* option;
    const char16_t* title;
    const char16_t* text;
  };
  for (const Case& want : {Case{"ja-JP", u"日本語", u"Second Disk", u"成功", u"起動オプションを削除しました"},
                           Case{"ru-RU", u"Русский", u"First Disk", u"ГОТОВО", u"Вариант загрузки удалён"}}) {
    SCOPED_TRACE(want.code);
    shown.clear();
    Choose(ValueOf(rowOf(kStartFormId, board::str::kLanguage)), want.language);
    ASSERT_EQ(CachedPlatformLang(), want.code);
    Choose(ValueOf(rowOf(kBootFormId, board::str::kDeleteBootOption)), want.option);
    EXPECT_THAT(shown, testing::ElementsAre(want.title, want.text));
  }
  Leave();
}

// The Boot tab is built again from the lists after a delete, and the delete row stays where the user saw it, although
// the deleted option's row above it has gone.
TEST_F(SetupTest, DeletingABootOptionLeavesTheDeleteRowFocusedWhereItWas) {
  PutBootOptions({
      {1, LOAD_OPTION_ACTIVE, u"First Disk"},
      {2, LOAD_OPTION_ACTIVE, u"Second Disk"},
      {3, LOAD_OPTION_ACTIVE, u"Third Disk"},
      {4, LOAD_OPTION_ACTIVE, u"Fourth Disk"},
      {5, LOAD_OPTION_ACTIVE, u"Fifth Disk"},
      {6, LOAD_OPTION_ACTIVE, u"Sixth Disk"},
  });
  firmware.runtime.Set({u"BootOrder", kGlobalVariableGuid}, kPersistentRuntime,
                       ElementBytes(std::vector<uint16_t>{1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  Enter();
  auto* post = LocateProtocol<PostInterface>();
  ASSERT_NE(post, nullptr);
  const auto driversBox = post->MessageBox;
  post->MessageBox = Efi([](const char16_t*, const char16_t*, uint8_t, uint8_t*) { return EFI_SUCCESS; });
  const PageRecord* boot = FindPageByFormId(kBootFormId);
  ASSERT_NE(boot, nullptr);
  OpenFormByIndex(boot->pageNumber);
  firmware.RunFor(Milliseconds(200));

  Focus(Row(u"Delete Boot Option"));
  firmware.RunFor(Milliseconds(500));
  const CView* row = Row(u"Delete Boot Option")->View();
  ASSERT_NE(row, nullptr);
  const int32_t shownAt = row->ScreenY();
  ASSERT_GT(shownAt + row->GetHeight(), ScreenHeight() / 2);  // the list had to scroll to show it

  Choose(u"Delete Boot Option", u"Second Disk");
  firmware.RunFor(Milliseconds(500));
  ASSERT_EQ(BootOptions.Count(), 5u);
  GuiNode* again = Row(u"Delete Boot Option");
  ASSERT_NE(again, nullptr);
  ASSERT_NE(Focused(), nullptr);
  EXPECT_TRUE(again->View()->IsAncestorOf(Focused()));
  EXPECT_EQ(again->View()->ScreenY(), shownAt);
  post->MessageBox = driversBox;
  Leave();
}

// The Boot tab's order rows are made again on every visit, the other rows kept with their widgets: the changed
// choice shows when the user comes back, and every row is drawn in its place in the list.
TEST_F(SetupTest, ABootOrderChoiceStillShowsAfterTheUserLeavesTheTabAndComesBack) {
  PutBootOptions({
      {1, LOAD_OPTION_ACTIVE, u"First Disk"},
      {2, LOAD_OPTION_ACTIVE, u"Second Disk"},
      {3, LOAD_OPTION_ACTIVE, u"Third Disk"},
  });
  firmware.runtime.Set({u"BootOrder", kGlobalVariableGuid}, kPersistentRuntime,
                       ElementBytes(std::vector<uint16_t>{1, 2, 3}));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  Enter();
  const PageRecord* boot = FindPageByFormId(kBootFormId);
  ASSERT_NE(boot, nullptr);
  const uint16_t other = CurrentRun().currentFormPageNumber;
  ASSERT_NE(other, boot->pageNumber);
  OpenFormByIndex(boot->pageNumber);
  firmware.RunFor(Milliseconds(200));
  Choose(u"Boot Option #1", u"Third Disk");
  firmware.RunFor(Milliseconds(200));

  for (int visit = 0; visit < 2; ++visit) {
    OpenFormByIndex(other);
    firmware.RunFor(Milliseconds(200));
    OpenFormByIndex(boot->pageNumber);
    firmware.RunFor(Milliseconds(200));
    GuiNode* first = ValueOf(Row(u"Boot Option #1"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->widget, nullptr);
    EXPECT_EQ(first->widget->value, BoundInteger(2, sizeof(uint64_t)));
    // The rows lie one below the other in the order of the form.
    int32_t below = INT32_MIN;
    size_t shown = 0;
    for (GuiNode* row = NodeFindActiveSubpage(CurrentRun().currentFormPage)->firstChild; row != nullptr;
         row = row->nextSibling) {
      const CView* view = row->View();
      ASSERT_NE(view, nullptr);
      if (!view->GetVisible()) continue;
      EXPECT_GE(view->ScreenY(), below) << "row " << shown;
      below = view->ScreenY() + view->GetHeight();
      ++shown;
    }
    EXPECT_GT(shown, 5u);
  }
  Leave();
}

TEST_F(SetupTest, TheBbsMenuListsShownDevicesOnlyAndEscAsksToSaveAndExitOverIt) {
  PutBootOptions({
      {1, LOAD_OPTION_ACTIVE, u"First Disk"},
      {2, LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN, u"Hidden Tool"},
      {3, LOAD_OPTION_ACTIVE, u"Third Disk"},
  });
  firmware.runtime.Set({u"BootOrder", kGlobalVariableGuid}, kPersistentRuntime,
                       ElementBytes(std::vector<uint16_t>{1, 2, 3}));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);  // as the boot flow does before setup
  Enter();
  GuiNode* menu = CurrentRun().popups.bbsMenu;
  ASSERT_NE(menu, nullptr);
  std::vector<String> names;
  std::vector<uint32_t> entries;
  ForEachNode(menu, [&](GuiNode* node) {
    if (!HasItem(*node) || node->item->kind != item_kind::kBootNowEntry) return;
    const auto value = ItemGetValueForWidget(node->item);
    names.emplace_back(value ? reinterpret_cast<const char16_t*>(value->data()) : u"");
    entries.push_back(node->item->payload->number);
  });
  // The hidden option gets no button, and the buttons boot the entries they show.
  EXPECT_THAT(names, testing::ElementsAre(u"First Disk", u"Third Disk"));
  EXPECT_THAT(entries, testing::ElementsAre(0u, 2u));

  GuiNode* base = CurrentRun().basePage;
  ShowBbsMenuPopup();
  firmware.RunFor(Milliseconds(200));
  ASSERT_EQ(CurrentRun().shownPage, menu);
  firmware.Press(Key::Esc);
  ASSERT_TRUE(PopupDialog::AnyOpen());
  firmware.Press(Key::Esc);  // Cancel: back to the menu
  EXPECT_FALSE(PopupDialog::AnyOpen());
  EXPECT_EQ(CurrentRun().shownPage, menu);
  ChosenBootEntry = 0;
  firmware.Press(Key::Down, Key::Enter);  // the second button boots the third option; its device is not there
  EXPECT_EQ(ChosenBootEntry, 2);
  EXPECT_EQ(CurrentRun().shownPage, base);

  ShowBbsMenuPopup();
  firmware.RunFor(Milliseconds(200));
  firmware.Press(Key::Esc, Key::Enter);  // Ok leads out of the menu, and setup goes on
  EXPECT_FALSE(PopupDialog::AnyOpen());
  EXPECT_EQ(CurrentRun().shownPage, base);
  EXPECT_TRUE(firmware.Running());
  Leave();
}

TEST_F(SetupTest, TheScrollThumbStaysInSightBesideTheFocusedRow) {
  Enter();
  firmware.RunFor(Milliseconds(500));
  // The first page scrolls; the thumb runs down the form's right edge, past the focused row too.
  const CView* focused = Focused();
  ASSERT_NE(focused, nullptr);
  const auto y = static_cast<size_t>(focused->ScreenY() + focused->GetHeight() / 2);
  const auto thumbAt = [&](size_t row) {
    for (size_t x = firmware.display.Width() * 760 / 1024; x < firmware.display.Width() * 824 / 1024; ++x) {
      if (firmware.display.PixelAt(x, row) == 0xFFFFFF) return true;
    }
    return false;
  };
  ASSERT_TRUE(thumbAt(firmware.display.Height() * 300 / 768));
  EXPECT_TRUE(thumbAt(y));
  Leave();
}

// The frame of the advanced page and the search popup stand where the setup has always put them on a 1024 x 768
// screen, and in proportion on a wider one.
class PlacedSetupTest : public SetupTest, public testing::WithParamInterface<std::pair<uint32_t, uint32_t>> {
 protected:
  void SetUp() override {
    firmware.display.SetModes({{GetParam().first, GetParam().second}});
    SetupTest::SetUp();
  }

  struct Box {
    const char* name;
    int32_t x, y, width, height;  // on the 1024 x 768 layout; a height of 0 is not checked
  };

  // Each box against the view drawn for it; scaling rounds each nested offset, so a pixel or two either way.
  void ExpectPlaced(const Box& box, const CView* view) {
    SCOPED_TRACE(box.name);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->GetVisible());
    const double scaleX = ScreenWidth() / 1024.0, scaleY = ScreenHeight() / 768.0;
    const double slack = ScreenWidth() == 1024 ? 0 : 2;
    EXPECT_NEAR(view->ScreenX(), box.x * scaleX, slack);
    EXPECT_NEAR(view->ScreenY(), box.y * scaleY, slack);
    EXPECT_NEAR(view->GetWidth(), box.width * scaleX, slack);
    if (box.height != 0) EXPECT_NEAR(view->GetHeight(), box.height * scaleY, slack);
  }

  // The colour drawn at a point of the 1024 x 768 layout.
  uint32_t ColourAt(int32_t x, int32_t y) {
    return firmware.display.PixelAt(static_cast<size_t>(x * ScreenWidth() / 1024),
                                    static_cast<size_t>(y * ScreenHeight() / 768));
  }
};

TEST_P(PlacedSetupTest, TheFrameAndTheSearchStandWhereTheSetupPutsThem) {
  Enter();
  firmware.RunFor(Milliseconds(500));
  GuiNode* page = CurrentRun().advancedPage;
  const auto viewOf = [page](uint32_t object) {
    GuiNode* node = NodeFindByObjectId(page, object);
    return node != nullptr ? node->View() : nullptr;
  };
  constexpr uint32_t kLogo = 30724, kLastModified = 30772;
  const Box frame[] = {
      {"logo", 20, 15, 50, 14},
      {"page container", 0, 81, 1024, 607},
      {"tab bar", 44, 81, 749, 29},
      {"form area", 0, 81 + 30, 837, 466},
      {"help line", 50, 81 + 514, 777, 0},
      {"monitor panel", 844, 80, 180, 608},
  };
  const uint32_t objects[] = {
      kLogo, object::kSetupContainer, object::kTabBar, object::kFormArea, object::kHelpLine, object::kMonitorPanel};
  for (size_t i = 0; i < std::size(frame); ++i) ExpectPlaced(frame[i], viewOf(objects[i]));
  // Every tab, whole, inside its bar, also in the language of the longest titles; every row inside the form area.
  const CView* bar = viewOf(object::kTabBar);
  const auto expectTabsInside = [&] {
    for (GuiNode* node = NodeFindByObjectId(page, object::kTabBar)->firstChild; node != nullptr;
         node = node->nextSibling) {
      const CView* tab = node->View();
      ASSERT_NE(tab, nullptr);
      EXPECT_GE(tab->ScreenX(), bar->ScreenX());
      EXPECT_LE(tab->ScreenX() + tab->GetWidth(), bar->ScreenX() + bar->GetWidth());
      EXPECT_LE(tab->GetHeight(), bar->GetHeight());
    }
  };
  expectTabsInside();
  Choose(u"Language", u"Русский");
  ASSERT_EQ(Row(u"Language"), nullptr);  // the page reads in Russian
  expectTabsInside();
  Choose(u"Язык", u"English");
  const CView* area = viewOf(object::kFormArea);
  ForEachNode(CurrentRun().currentFormPage, [&](GuiNode* node) {
    if (!HasItem(*node) || node->item->kind != item_kind::kRowGroup || node->View() == nullptr) return;
    EXPECT_GE(node->View()->ScreenX(), area->ScreenX());
    EXPECT_LE(node->View()->ScreenX() + node->View()->GetWidth(), area->ScreenX() + area->GetWidth());
  });
  // The monitor panel is drawn from its left edge, over the page's ground.
  EXPECT_EQ(ColourAt(845, 600), theme::kPanel & 0xFFFFFF);
  EXPECT_EQ(ColourAt(841, 600), theme::kGround & 0xFFFFFF);
  const GuiNode* lastModified = NodeFindByObjectId(page, kLastModified);
  ASSERT_NE(lastModified, nullptr);
  EXPECT_EQ(static_cast<const CValueButton*>(lastModified->widget)->Label()->Text(), u"Last Modified");

  firmware.Press(Key::F9);
  firmware.Type(u"boot");
  firmware.Press(Key::Enter);
  ASSERT_TRUE(SearchShown());
  GuiNode* box = nullptr;
  GuiNode* list = nullptr;
  ForEachNode(CurrentRun().shownPage, [&](GuiNode* node) {
    if (box == nullptr && node->kind == kEditBoxNode) box = node;
    if (list == nullptr && node->kind == kVerticalListNode) list = node;
  });
  ASSERT_NE(box, nullptr);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->firstChild, nullptr);  // rows were found
  ExpectPlaced({"search bar", 0, 80, 1024, 140}, box->parent->View());
  ExpectPlaced({"edit box", 110, 80 + 30, 300, 30}, box->View());
  ExpectPlaced({"result area", 0, 220, 850, 460}, list->parent->View());
  EXPECT_EQ(ColourAt(512, 81), theme::kPanel & 0xFFFFFF);
  EXPECT_EQ(ColourAt(512, 78), theme::kGround & 0xFFFFFF);
  firmware.Press(Key::Esc);
  Leave();
}

INSTANTIATE_TEST_SUITE_P(Screens, PlacedSetupTest,
                         testing::Values(std::pair<uint32_t, uint32_t>{1024, 768},
                                         std::pair<uint32_t, uint32_t>{1920, 1080}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

class WideScreenSetupTest : public SetupTest {
 protected:
  void SetUp() override {
    firmware.display.SetModes({{1920, 1080}});
    SetupTest::SetUp();
  }
};

// A driver's POST menu at 1920 x 1080: the band, the rule, the list and Cancel stand where they stand at 1024 x 768,
// scaled; Cancel sits in the row under the list, inside the band.
TEST_F(WideScreenSetupTest, APostMenuIsABandWithItsListAndCancelScaledToTheScreen) {
  ValuesDriver driver;
  const HiiHandle handle = driver.Forms();
  std::array<PostMenuItem, 9> items{};
  for (PostMenuItem& item : items) item.text = str::kOk;
  Rect band{}, list{}, cancel{}, rule{};
  uint16_t selection = 0;
  Status status = EFI_NOT_READY;
  driver.onCallback = [&](const ValuesDriver::Call& call, IfrTypeValue*, BrowserActionRequest*) {
    if (call.action != BrowserAction::Changed || call.questionId != ValuesDriver::kCount) return EFI_SUCCESS;
    status = LocateProtocol<PostInterface>()->DisplayMenu(nullptr, str::kInfoTitle, 0, items.data(),
                                                          static_cast<uint16_t>(items.size()), &selection);
    return EFI_SUCCESS;
  };
  ShowForms(handle);
  GuiNode* value = QuestionValue(ValuesDriver::kCount);
  ASSERT_NE(value, nullptr);
  CApplication::Instance().SetFocusView(value->View());
  firmware.Type(u"7");
  firmware.Press(Key::Enter);
  const PopupDialog* popup = PopupDialog::Innermost();
  ASSERT_NE(popup, nullptr);
  band = RectOf(popup->Panel());
  cancel = RectOf(popup->Button(0)->GetView());
  // The rule and the list come after the button in the band.
  const CView* ruleView = popup->Button(0)->GetView()->GetNext();
  ASSERT_NE(ruleView, nullptr);
  ASSERT_NE(ruleView->GetNext(), nullptr);
  rule = RectOf(ruleView);
  list = RectOf(ruleView->GetNext());
  EXPECT_EQ(std::tuple(band.x, band.y, band.width), std::tuple(0, 322, 1920));  // 229 x 1080 / 768
  EXPECT_EQ(popup->Panel()->GetBackgroundColor(), 0xFF2B2C2Du);
  EXPECT_EQ(std::tuple(list.x, list.width, list.height), std::tuple(480, 960, 421));
  EXPECT_EQ(std::tuple(rule.x, rule.width, rule.height, rule.y + rule.height), std::tuple(480, 960, 14, list.y));
  EXPECT_EQ(std::tuple(cancel.width, cancel.height), std::tuple(243, 49));
  EXPECT_NEAR(cancel.x + cancel.width / 2, 960, 1);
  EXPECT_GT(cancel.y, list.y + list.height);
  EXPECT_LT(cancel.y + cancel.height, band.y + band.height);
  firmware.Press(Key::Down, Key::Enter);
  EXPECT_FALSE(PopupDialog::AnyOpen());
  EXPECT_EQ(status, EFI_SUCCESS);
  EXPECT_EQ(selection, 1);
  Leave();
}

TEST_F(SetupTest, APageLeftAloneDrawsNothingAndAChoiceRedrawsItsRowNotThePage) {
  RowsDriver rows;
  const HiiHandle forms = rows.Forms();
  ShowForms(forms);
  firmware.RunFor(Seconds(2));
  const size_t settled = firmware.display.bltCount;
  firmware.RunFor(Seconds(5));  // the clock, the monitor panel and the page's timers tick meanwhile
  EXPECT_EQ(firmware.display.bltCount, settled);

  // What the list draws while it is open is not the choice's.
  Choose(u"Setting 2", u"On", [&] { firmware.display.bltAreas.clear(); });
  firmware.RunFor(Milliseconds(300));
  const CView* row = Row(u"Setting 2")->View();
  ASSERT_FALSE(firmware.display.bltAreas.empty());
  // The changed box, and at most its row and their neighbours, are drawn again, never the page.
  size_t top = SIZE_MAX, bottom = 0;
  for (const Display::Area& drawn : firmware.display.bltAreas) {
    top = std::min(top, drawn.y);
    bottom = std::max(bottom, drawn.y + drawn.height);
  }
  const CView* box = ValueOf(Row(u"Setting 2"))->View();
  EXPECT_LE(top, static_cast<size_t>(box->ScreenY()) + 1);
  EXPECT_GE(bottom + 1, static_cast<size_t>(box->ScreenY() + box->GetHeight()));
  EXPECT_LE(bottom - top, static_cast<size_t>(3 * row->GetHeight()));
  Leave();
}

TEST_F(SetupTest, AFormThatItsDriverRebuildsInACallbackStaysShownOnItsNewQuestions) {
  ValuesDriver driver;
  const HiiHandle handle = driver.Forms();
  ShowForms(handle);
  bool extraQuestion = false;
  driver.onCallback = [&](const ValuesDriver::Call& call, IfrTypeValue*, BrowserActionRequest*) {
    if (call.action == BrowserAction::Changed) EXPECT_EQ(driver.RebuildForms(extraQuestion), EFI_SUCCESS);
    return EFI_SUCCESS;
  };
  const auto change = [&](StringView number) {
    GuiNode* row = RowOf(ValuesDriver::kNumber);
    ASSERT_NE(row, nullptr);
    const uint64_t generation = ListGeneration;
    Focus(row);
    firmware.Type(number);
    firmware.Press(Key::Enter);
    EXPECT_EQ(ListGeneration, generation + 1);
  };

  // The same questions: the page stays, and its rows read the records of the new lists.
  GuiNode* page = CurrentRun().currentFormPage;
  change(u"7");
  EXPECT_EQ(CurrentRun().currentFormPage, page);
  const ControlRecord* number = nullptr;
  Forms().controls.ForEach([&](uint32_t, ControlRecord& control) {
    if (control.questionId == ValuesDriver::kNumber && control.Opcode() != nullptr) number = &control;
  });
  ASSERT_NE(RowOf(ValuesDriver::kNumber), nullptr);
  EXPECT_EQ(RowOf(ValuesDriver::kNumber)->item->control, number);
  EXPECT_EQ(GetVariableValueAs<uint16_t>(number->variable, 0).ValueOr(0), 7);

  // A question more: the page is built again by the next pass, and shows it.
  extraQuestion = true;
  change(u"8");
  ASSERT_TRUE(firmware.RunUntil([&] { return RowOf(ValuesDriver::kExtra) != nullptr; }));
  EXPECT_NE(RowOf(ValuesDriver::kNumber), nullptr);
  Leave();
  EXPECT_FALSE(firmware.WasReset());
}

TEST_F(SetupTest, FormsThatADriverReplacesFromATimerAreTakenInByTheSetupLoopOnTheSamePage) {
  ValuesDriver driver;
  Enter();
  const auto reservedFlags = [] {
    const PageRecord* root = FindPageByFormId(kRootFormId);
    return root != nullptr ? root->flags & (page_flag::kTopLevel | page_flag::kDynamicTopLevel) : 0u;
  };
  ASSERT_EQ(reservedFlags(), page_flag::kTopLevel);
  const PageRecord* advanced = FindPageByFormId(kAdvancedFormId);
  ASSERT_NE(advanced, nullptr);
  OpenFormByIndex(advanced->pageNumber);
  GuiNode* entry = Row(u"Values test driver");
  ASSERT_NE(entry, nullptr);
  Focus(entry);
  firmware.Press(Key::Enter);
  const uint16_t number = CurrentRun().currentFormPageNumber;
  const PageRecord* shown = FindPageByIndex(number);
  ASSERT_TRUE(shown != nullptr && shown->handle == reinterpret_cast<uint64_t>(driver.Forms()));

  // The driver replaces its forms from a timer of its own, with a question more.
  auto rebuild = *CreateTimerEvent(
      TimerType::Relative, Milliseconds(50),
      Efi([](EventHandle, void* context) { static_cast<ValuesDriver*>(context)->RebuildForms(true); }), &driver);
  ASSERT_TRUE(firmware.RunUntil(ExtraRowShown));
  EXPECT_EQ(CurrentRun().currentFormPageNumber, number);
  EXPECT_FALSE(HiiNotificationsPending());
  EXPECT_EQ(reservedFlags(), page_flag::kTopLevel);  // still one of the engine's own, not another driver's
  Leave();
}

// Another driver's forms change while a popup is open over its form: they are taken in at once, also while the
// driver's own callback shows the popup, and the form shows them once the popup closes, the widget that opened it
// still whole on the way back.
TEST_F(SetupTest, FormsThatADriverChangesWhileAPopupIsOpenAreTakenInAndShownOnceItCloses) {
  ValuesDriver driver;
  const HiiHandle handle = driver.Forms();
  driver.onCallback = [&](const ValuesDriver::Call& call, IfrTypeValue*, BrowserActionRequest*) {
    if (call.questionId == ValuesDriver::kNumber && call.action == BrowserAction::Changed) {
      uint8_t answer = 0;
      LocateProtocol<PostInterface>()->MessageBox(u"Values test driver", u"Stored.", 0, &answer);
    }
    return EFI_SUCCESS;
  };
  for (const bool fromCallback : {false, true}) {
    SCOPED_TRACE(fromCallback ? "a message box of the driver's callback" : "the help popup");
    ASSERT_EQ(driver.RebuildForms(false), EFI_SUCCESS);
    ShowForms(handle);
    ASSERT_FALSE(ExtraRowShown());
    if (fromCallback) {
      firmware.Press(u'5', Key::Enter);
    } else {
      firmware.Press(Key::F1);
    }
    ASSERT_TRUE(PopupDialog::AnyOpen());
    const uint64_t generation = ListGeneration;
    ASSERT_EQ(driver.RebuildForms(true), EFI_SUCCESS);
    firmware.RunFor(Milliseconds(300));
    EXPECT_EQ(ListGeneration, generation + 1);  // taken in under the popup
    EXPECT_TRUE(PopupDialog::AnyOpen());
    firmware.Press(Key::Enter);
    EXPECT_FALSE(PopupDialog::AnyOpen());
    ASSERT_TRUE(firmware.RunUntil(ExtraRowShown));
    firmware.Press(Key::Down, Key::Up);
    Leave();
  }
}

// A new language re-reads every text: the page is shown again whole, with the focus on the row that chose it, and
// no hint in the old language is left over it.
TEST_F(PointerSetupTest, ChoosingALanguageShowsThePageAgainOnTheLanguageRowWithoutAnOldHint) {
  Enter();
  GuiNode* row = Row(u"Language");
  ASSERT_NE(row, nullptr);
  Focus(row);
  GuiNode* shortlist = NodeFindByObjectId(CurrentRun().advancedPage, 30735);
  ASSERT_NE(shortlist, nullptr);
  const CView* button = shortlist->View();
  firmware.tablet.MoveTo(button->ScreenX() + button->GetWidth() / 2, button->ScreenY() + button->GetHeight() / 2);
  firmware.RunFor(Milliseconds(300));
  const CView* tip = CGuiRoot::Instance().tooltipWidget->GetView();
  ASSERT_TRUE(tip->GetVisible());
  firmware.Press(Key::Enter, Key::Down, Key::Enter);
  EXPECT_EQ(Row(u"Language"), nullptr);  // the row reads in the new language
  EXPECT_EQ(Focused(), ValueOf(row)->View());
  EXPECT_FALSE(tip->GetVisible());
  Leave();
}

// Every text the page on the screen shows, in the order its views stand.
std::vector<String> ShownTexts() {
  std::vector<String> texts;
  const auto walk = [&](auto& self, const CView* view) -> void {
    for (const CView* child = view->GetFirstChild(); child != nullptr; child = child->GetNext()) {
      if (!child->GetVisible()) continue;
      if (child->GetOwner() != nullptr && child->GetOwner()->IsKindOf(kLabelClass))
        texts.push_back(static_cast<const CLabel*>(child->GetOwner())->Text());
      self(self, child);
    }
  };
  if (const CView* page = CurrentRun().shownPage->View()) walk(walk, page);
  return texts;
}

// F9 opens the search afresh each time: an empty box, whatever was typed before, and its texts in the language the
// user chose since.
TEST_F(SetupTest, EachSearchStartsWithAnEmptyBoxAndItsTextsInTheLanguageChosenSince) {
  Enter();
  const auto box = [] {
    GuiNode* found = nullptr;
    ForEachNode(CurrentRun().shownPage, [&](GuiNode* node) {
      if (found == nullptr && node->kind == kEditBoxNode) found = node;
    });
    return found != nullptr ? static_cast<CEditBox*>(found->widget) : nullptr;
  };
  const auto search = [&](StringView query) {
    firmware.Press(Key::F9);
    ASSERT_TRUE(SearchShown());
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->Label()->Text(), u"");
    firmware.Type(query);
    firmware.Press(Key::Enter);
    EXPECT_FALSE(PopupDialog::AnyOpen()) << "nothing found for " << ToAscii(box()->Label()->Text());
    EXPECT_EQ(box()->Label()->Text(), query);
  };
  for (int time = 0; time < 2; ++time) {
    SCOPED_TRACE(time);
    search(u"boot");
    EXPECT_EQ(ShownTexts()[0], u"Search");
    firmware.Press(Key::Esc);
    ASSERT_FALSE(SearchShown());
  }
  Choose(u"Language", u"Deutsch");
  ASSERT_EQ(Row(u"Language"), nullptr);  // the page reads in German
  search(u"boot");
  const std::vector<String> texts = ShownTexts();
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], u"Suchen");
  for (const StringView english : {u"Search", u"Exit"}) EXPECT_EQ(std::ranges::count(texts, english), 0);
  EXPECT_EQ(std::ranges::count(texts, u"Beenden"), 1);
  firmware.Press(Key::Esc);
  Leave();
}

// A header button's hint goes when its popup opens and stays away once the popup has closed, the pointer still on
// the button.
TEST_F(PointerSetupTest, AHeaderButtonsHintIsGoneWhileItsPopupIsOpenAndAfterItCloses) {
  Enter();
  GuiNode* language = NodeFindByObjectId(CurrentRun().advancedPage, 30738);
  ASSERT_NE(language, nullptr);
  const CView* button = language->View();
  firmware.tablet.MoveTo(button->ScreenX() + button->GetWidth() / 2, button->ScreenY() + button->GetHeight() / 2);
  firmware.RunFor(Milliseconds(300));
  const CView* tip = CGuiRoot::Instance().tooltipWidget->GetView();
  ASSERT_TRUE(tip->GetVisible());
  ClickOn(button);
  ASSERT_TRUE(PopupDialog::AnyOpen());
  EXPECT_FALSE(tip->GetVisible());
  firmware.Press(Key::Esc);
  firmware.RunFor(Milliseconds(300));
  EXPECT_FALSE(PopupDialog::AnyOpen());
  EXPECT_FALSE(tip->GetVisible());
  Leave();
}

// The header's date and weekday show the hover colour only while the pointer rests on them: not while the popup that
// they open is up, nor after it or the fan page has closed however the user closed it.
TEST_F(PointerSetupTest, TheHeaderClockLeavesItsHoverColourWhenItsPopupOpensAndOnceItHasClosed) {
  constexpr uint32_t kClockObject = 30729;
  const struct {
    const char* how;
    bool withPointer;  // else Esc closes the popup
    bool thenFans;     // the fan page is opened and closed after it
  } ways[] = {{"Esc", false, false}, {"the pointer", true, false}, {"Esc, then the fan page", false, true}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    Enter();
    GuiNode* node = NodeFindByObjectId(CurrentRun().advancedPage, kClockObject);
    ASSERT_TRUE(node != nullptr && node->widget != nullptr);
    auto* clock = static_cast<CCalendar*>(node->widget);
    CView* const rowFocus = Focused();
    ASSERT_FALSE(clock->GetView()->IsAncestorOf(rowFocus));
    const auto shownColour = [clock] {
      const uint32_t date = clock->DateLabel()->GetView()->GetColor();
      EXPECT_EQ(clock->WeekdayLabel()->GetView()->GetColor(), date);
      return date;
    };
    const CView* date = clock->DateLabel()->GetView();
    firmware.tablet.MoveTo(date->ScreenX() + date->GetWidth() / 2, date->ScreenY() + date->GetHeight() / 2);
    firmware.RunFor(Milliseconds(200));
    ASSERT_EQ(shownColour(), theme::kAccent);  // hovered
    ClickOn(clock->Button()->GetView());       // the calendar mark beside the time
    ASSERT_TRUE(PopupDialog::AnyOpen());
    EXPECT_EQ(clock->hovered, 0);
    EXPECT_EQ(shownColour(), theme::kText);
    if (way.withPointer) {
      // A click beside the popup leaves it open; its Cancel button closes it, and the pointer stays there.
      ClickAt(16, ScreenHeight() - 16);
      ASSERT_TRUE(PopupDialog::AnyOpen());
      EXPECT_EQ(shownColour(), theme::kText);
      ClickOn(PopupDialog::Innermost()->Button(1)->GetView());
    } else {
      firmware.Press(Key::Esc);
      firmware.RunFor(Milliseconds(300));
      firmware.tablet.MoveTo(ScreenWidth() / 3, ScreenHeight() / 2);
    }
    firmware.RunFor(Milliseconds(300));
    ASSERT_FALSE(PopupDialog::AnyOpen());
    EXPECT_EQ(shownColour(), theme::kText);
    if (way.thenFans) {
      // The fan page is built again on each opening after the first.
      firmware.Press(Key::F6, Key::Esc);
      EXPECT_EQ(Focused(), rowFocus);
      firmware.tablet.MoveTo(date->ScreenX() + date->GetWidth() / 2, date->ScreenY() + date->GetHeight() / 2);
      firmware.RunFor(Milliseconds(200));
      firmware.Press(Key::F6);
      ASSERT_NE(CurrentRun().shownPage, CurrentRun().advancedPage);
      firmware.tablet.MoveTo(ScreenWidth() / 3, ScreenHeight() / 2);
      firmware.RunFor(Milliseconds(200));
      firmware.Press(Key::Esc);
      ASSERT_EQ(CurrentRun().shownPage, CurrentRun().advancedPage);
      firmware.RunFor(Milliseconds(200));
      EXPECT_EQ(clock->hovered, 0);
      // The keys are back on the row they left, not on the clock, which would show the same colour a tick later.
      EXPECT_EQ(Focused(), rowFocus);
      firmware.RunFor(Milliseconds(1500));
      EXPECT_EQ(shownColour(), theme::kText);
    }
    Leave();
  }
}

// Each popup built from its table, opened as a user or another driver opens it, stands in its band at 1024 x 768: the
// panel, the title, the fields, the list or the bar, and the buttons each in its place.
TEST_F(PointerSetupTest, TheDateTimeBootMenuPasswordEditAndProgressPopupsStandInTheirBands) {
  constexpr int32_t kAny = INT32_MIN;  // a coordinate that the popup's layout leaves free
  struct Box {
    const char* part;
    std::function<const CView*(const PopupDialog&)> view;
    Rect at;
  };
  const auto panel = [](const PopupDialog& popup) -> const CView* { return popup.Panel(); };
  const auto title = [](const PopupDialog& popup) -> const CView* { return popup.Title()->GetView(); };
  const auto button = [](size_t index) {
    return [index](const PopupDialog& popup) -> const CView* {
      return popup.Button(index) != nullptr ? popup.Button(index)->GetView() : nullptr;
    };
  };
  // The popup's own controls in the panel's order, the buttons left out: its fields, or its list.
  const auto control = [](size_t index) {
    return [index](const PopupDialog& popup) -> const CView* {
      size_t nth = 0;
      for (const CView* child = popup.Panel()->GetFirstChild(); child != nullptr; child = child->GetNext()) {
        bool isButton = false;
        for (size_t i = 0; i < popup.ButtonCount(); ++i) isButton = isButton || child == popup.Button(i)->GetView();
        if (child->GetVisible() && child->GetFocusable() && !isButton && nth++ == index) return child;
      }
      return nullptr;
    };
  };
  const auto messageText = [](const PopupDialog& popup) -> const CView* { return popup.Message()->GetView(); };
  // The popup's own parts in the panel's order, the title, the message and the buttons left out.
  const auto part = [](size_t index) {
    return [index](const PopupDialog& popup) -> const CView* {
      size_t nth = 0;
      for (const CView* child = popup.Panel()->GetFirstChild(); child != nullptr; child = child->GetNext()) {
        bool own = child == popup.Title()->GetView() || child == popup.Message()->GetView();
        for (size_t i = 0; i < popup.ButtonCount(); ++i) own = own || child == popup.Button(i)->GetView();
        if (!own && nth++ == index) return child;
      }
      return nullptr;
    };
  };
  // The rule over the boot menu's list: the view right before it.
  const auto rule = [&control](const PopupDialog& popup) -> const CView* {
    const CView* list = control(0)(popup);
    for (const CView* child = popup.Panel()->GetFirstChild(); list != nullptr && child != nullptr;
         child = child->GetNext()) {
      if (child->GetNext() == list) return child;
    }
    return nullptr;
  };
  constexpr uint32_t kClockObject = 30729;
  // The POST menu's band stacks its parts from its top: see its row of the table.
  constexpr int32_t kPostLegend = 229 + 16 + 26 + 6;
  constexpr int32_t kPostList = kPostLegend + 64 + 16 + 10;
  const auto bootOptions = [this] {
    PutBootOptions({{1, LOAD_OPTION_ACTIVE, u"UEFI Disk"}, {2, LOAD_OPTION_ACTIVE, u"UEFI Network"}});
    firmware.runtime.Set(GlobalVariable(u"BootOrder"), kPersistentRuntime, ByteVector{1, 0, 2, 0});
    ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  };
  char16_t typed[21] = {};
  void* box = nullptr;
  const auto securityRow = [this](StringView prompt) {
    OpenFormByIndex(FindPageByFormId(board::form::kSecurity)->pageNumber);
    Focus(Row(prompt));
    firmware.Press(Key::Enter);
  };
  const struct {
    const char* popup;
    std::function<void()> before;  // ahead of setup's start
    std::function<void()> open;    // none: F8 at POST
    std::function<void()> close;   // none: Esc
    std::vector<Box> boxes;
    int32_t titleSize;
    size_t buttons;
    StringView legend = {};  // drawn line by line in its box
  } popups[] = {
      {"date and time, from the header's clock",
       {},
       [this] {
         GuiNode* node = NodeFindByObjectId(CurrentRun().advancedPage, kClockObject);
         ASSERT_TRUE(node != nullptr && node->widget != nullptr);
         ClickOn(static_cast<CCalendar*>(node->widget)->Button()->GetView());
       },
       {},
       {{"panel", panel, {0, 216, 1024, 351}},
        {"title", title, {254, 224, kAny, kAny}},
        {"month", control(0), {370, 306, 70, 46}},
        {"day", control(1), {462, 306, 70, 46}},
        {"year", control(2), {554, 306, 70, 46}},
        {"hour", control(3), {370, 386, 70, 46}},
        {"minute", control(4), {462, 386, 70, 46}},
        {"second", control(5), {554, 386, 70, 46}},
        {"Save", button(0), {493, 522, 130, 35}},
        {"Cancel", button(1), {633, 522, 130, 35}}},
       18,
       2},
      {"boot menu, F8 on the easy page",
       bootOptions,
       [this] { firmware.Press(Key::F7, Key::F8); },
       {},
       // The title, the rule and the list fill the column (256, 239, 512 x 340) from its top to its foot: the list
       // ends at 579, and the rule lies right over it.
       {{"panel", panel, {0, 229, 1024, 410}},
        {"title", title, {256, 239, kAny, kAny}},
        {"rule", rule, {256, 579 - 300 - 10, 512, 10}},
        {"list", control(0), {256, 579 - 300, 512, 300}},
        {"Cancel", button(0), {638, 594, 130, 35}}},
       18,
       1},
      {"boot menu, F8 at POST",
       bootOptions,
       {},
       {},
       // The POST protocol's menu: the selection list's band from y 229, a column 512 wide in the middle of the
       // screen that stacks the title (one line of 26 at size 18, 16 under the band's top), the legend (three lines
       // of 14, 64 high, 6 under the title), the rule (10, 16 under the legend) and the page of 360 under it: the
       // list (300) and the 60-high row with "Cancel" in its middle. The band ends with that page, so that the
       // legend's lines push the rule, the list and "Cancel" down and the band grows by them.
       {{"panel", panel, {0, 229, 1024, kPostList + 360 - 229}},
        {"title", title, {256, 229 + 16, 512, 26}},
        {"legend", messageText, {256, kPostLegend, 512, 64}},
        {"rule", rule, {256, kPostList - 10, 512, 10}},
        {"list", control(0), {256, kPostList, 512, 300}},
        {"Cancel", button(0), {256 + (512 - 130) / 2, kPostList + 300 + (60 - 35) / 2, 130, 35}}},
       18,
       1,
       u"↑ and ↓ to move selection\nENTER to select boot device\nESC to boot using defaults"},
      {"password, none set",
       {},
       [&] { securityRow(u"Administrator Password"); },
       {},
       // The new password's field and its confirmation's, in a column under the title.
       {{"title", title, {200, 244, kAny, kAny}},
        {"new", control(0), {544, 300, 280, 30}},
        {"confirmation", control(1), {544, 350, 280, 30}},
        {"Ok", button(0), {500, 526, 100, 36}},
        {"Cancel", button(1), {636, 526, 100, 36}}},
       25,
       2},
      {"password, one set",
       [this] {
         ByteVector passwords(kPasswordVariableSize);
         passwords[board::password::kUser] = 0x5A;
         firmware.runtime.Set(kPasswordVariableName, kPersistentBoot, passwords);
       },
       [&] { securityRow(u"User Password"); },
       {},
       {{"title", title, {200, 244, kAny, kAny}},
        {"current", control(0), {544, 300, 280, 30}},
        {"new", control(1), {544, 350, 280, 30}},
        {"confirmation", control(2), {544, 400, 280, 30}},
        {"Ok", button(0), {500, 526, 100, 36}},
        {"Cancel", button(1), {636, 526, 100, 36}}},
       25,
       2},
      {"another driver's edit box",
       {},
       [&] {
         FromAnotherDriver(firmware, [&typed] {
           LocateProtocol<EngineServiceProtocol>()->ServiceShowEditBox(nullptr, 0, 0, typed, std::size(typed));
         });
       },
       {},
       {{"panel", panel, {0, 229, 1024, 400}},
        {"title", title, {222, 239, 512, kAny}},
        {"prompt", messageText, {222, 275, 512, kAny}},
        {"field", control(0), {222, 475, 522, 30}},
        {"Ok", button(0), {470, 526, 130, 35}},
        {"Cancel", button(1), {610, 526, 130, 35}}},
       18,
       2},
      {"the POST protocol's progress box",
       {},
       [&] {
         FromAnotherDriver(firmware, [&box] {
           LocateProtocol<PostInterface>()->DisplayProgress(ProgressOperation::kOpen, u"Update", u"Writing", nullptr,
                                                            40, &box, nullptr);
         });
       },
       [&] {
         FromAnotherDriver(firmware, [&box] {
           LocateProtocol<PostInterface>()->DisplayProgress(ProgressOperation::kClose, u"Update", u"Writing", nullptr,
                                                            100, &box, nullptr);
         });
       },
       {{"panel", panel, {0, 229, 1024, 350}},
        {"title", title, {225, 254, 600, kAny}},
        {"message", messageText, {225, 304, 600, kAny}},
        {"bar", part(0), {300, 450, 400, 30}},
        {"progress text", part(1), {300, 404, 400, kAny}}},
       18,
       0},
  };
  for (const auto& each : popups) {
    SCOPED_TRACE(each.popup);
    // A password set for one popup would be asked for on the way into setup for the next.
    firmware.runtime.Set(kPasswordVariableName, kPersistentBoot, ByteVector(kPasswordVariableSize));
    Reboot();
    if (each.before) each.before();
    if (each.open) {
      Enter();
      each.open();
    } else {
      // F8 at POST: the handshake opens setup with its boot menu first.
      SetPostStatus(PostStatus::POST_STATUS_ENTER_SETUP);
      firmware.Start([] { gui::GuiStart(); });
    }
    ASSERT_TRUE(firmware.RunUntil([] { return PopupDialog::AnyOpen(); }));
    firmware.RunFor(Milliseconds(200));
    const PopupDialog& popup = *PopupDialog::Innermost();
    ASSERT_EQ(popup.ButtonCount(), each.buttons);
    EXPECT_EQ(popup.Panel()->GetBackgroundColor(), 0xFF2B2C2Du);
    EXPECT_EQ(popup.Title()->textSize, each.titleSize);
    for (const Box& box : each.boxes) {
      SCOPED_TRACE(box.part);
      const CView* view = box.view(popup);
      ASSERT_NE(view, nullptr);
      const Rect shown = RectOf(view);
      const auto expect = [](int32_t want, int32_t got) { return want == kAny ? got : want; };
      EXPECT_EQ(shown, (Rect{expect(box.at.x, shown.x), expect(box.at.y, shown.y), expect(box.at.width, shown.width),
                             expect(box.at.height, shown.height)}));
    }
    if (!each.legend.empty()) {
      EXPECT_EQ(popup.Message()->Text(), each.legend);
      const Rect legend = RectOf(popup.Message()->GetView());
      const std::vector<Rect> lines = DrawnLines(*popup.Message());
      EXPECT_EQ(lines.size(), static_cast<size_t>(std::count(each.legend.begin(), each.legend.end(), u'\n') + 1));
      for (const Rect& line : lines) {
        EXPECT_GE(line.y, legend.y);
        EXPECT_LE(line.y + line.height, legend.y + legend.height);
      }
    }
    if (each.close) {
      each.close();
    } else {
      firmware.Press(Key::Esc);
    }
    ASSERT_TRUE(firmware.RunUntil([] { return !PopupDialog::AnyOpen(); }));
    if (!each.open)
      ASSERT_TRUE(firmware.RunUntil([] { return InsideRun() && CurrentRun().currentFormPage != nullptr; }));
    Leave();
  }

  // F10 with one change asks in the confirm dialog's band, the change listed under its message and its buttons at the
  // confirm dialog's places.
  Enter();
  OpenFormByIndex(FindPageByFormId(kBootFormId)->pageNumber);
  Choose(u"Quiet Boot", u"Disabled");
  firmware.Press(Key::F10);
  ASSERT_TRUE(firmware.RunUntil([] { return PopupDialog::AnyOpen(); }));
  const PopupDialog* popup = PopupDialog::Innermost();
  EXPECT_EQ(RectOf(popup->Panel()), (Rect{0, 229, 1024, 350}));
  EXPECT_EQ(std::tuple(popup->Title()->GetView()->ScreenX(), popup->Title()->GetView()->ScreenY()),
            std::tuple(225, 239));
  const CView* message = popup->Message()->GetView();
  EXPECT_EQ(std::tuple(message->ScreenX(), message->ScreenY()), std::tuple(225, 279));
  ASSERT_EQ(popup->ButtonCount(), 2u);
  EXPECT_EQ(RectOf(popup->Button(0)->GetView()), (Rect{520, 534, 130, 35}));
  EXPECT_EQ(RectOf(popup->Button(1)->GetView()), (Rect{660, 534, 130, 35}));
  EXPECT_EQ(Focused(), popup->Button(0)->GetView());
  // The list stands under the message, between it and the buttons: the one part of the band beside its texts and
  // buttons.
  std::vector<Rect> others;
  for (const CView* child = popup->Panel()->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (child != popup->Title()->GetView() && child != message && child != popup->Button(0)->GetView() &&
        child != popup->Button(1)->GetView()) {
      others.push_back(RectOf(child));
    }
  }
  ASSERT_EQ(others.size(), 1u);
  const Rect rows = others[0];
  EXPECT_EQ(std::tuple(rows.x, rows.width), std::tuple(225, 600));
  EXPECT_GT(rows.y, message->ScreenY() + message->GetHeight());
  EXPECT_LT(rows.y + rows.height, 534);
  firmware.Press(Key::Esc);
  ASSERT_TRUE(firmware.RunUntil([] { return !PopupDialog::AnyOpen(); }));
  Leave();
}

// The row group whose views hold the focus on the form page shown; none when the focus is elsewhere.
GuiNode* FocusedRow(CView* focused) {
  GuiNode* found = nullptr;
  ForEachNode(CurrentRun().currentFormPage, [&](GuiNode* node) {
    if (found == nullptr && focused != nullptr && HasItem(*node) && node->item->kind == item_kind::kRowGroup &&
        node->View() != nullptr && node->View()->IsAncestorOf(focused))
      found = node;
  });
  return found;
}

// A driver's page that it rebuilds loses its rows under the focus. The focus goes to a row that is there, never to
// the path row, and the help line tells of that row, not of one that is gone.
TEST_F(SetupTest, ADriversPageBuiltAgainUnderTheFocusPutsItOnARowThatIsThere) {
  ValuesDriver driver;
  driver.onCallback = [&](const ValuesDriver::Call& call, IfrTypeValue*, BrowserActionRequest*) {
    if (call.action == BrowserAction::Changed) EXPECT_EQ(driver.RebuildForms(true), EFI_SUCCESS);
    return EFI_SUCCESS;
  };
  Enter();
  const PageRecord* advanced = FindPageByFormId(kAdvancedFormId);
  ASSERT_NE(advanced, nullptr);
  OpenFormByIndex(advanced->pageNumber);
  GuiNode* entry = Row(u"Values test driver");
  ASSERT_NE(entry, nullptr);
  Focus(entry);
  firmware.Press(Key::Enter);
  GuiNode* page = CurrentRun().currentFormPage;
  ASSERT_NE(NodeFindByObjectId(page, object::kBackRow), nullptr);

  GuiNode* number = RowOf(ValuesDriver::kNumber);
  ASSERT_NE(number, nullptr);
  Focus(number);
  EXPECT_EQ(HelpText(), u"Values test driver");
  firmware.Type(u"7");
  firmware.Press(Key::Enter);
  ASSERT_TRUE(firmware.RunUntil(
      [&] { return CurrentRun().currentFormPage != nullptr && CurrentRun().currentFormPage != page; }));
  GuiNode* back = NodeFindByObjectId(CurrentRun().currentFormPage, object::kBackRow);
  ASSERT_NE(back, nullptr);
  CView* focused = Focused();
  ASSERT_NE(focused, nullptr);
  EXPECT_FALSE(back->View()->IsAncestorOf(focused));
  GuiNode* row = FocusedRow(focused);
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->item->control, nullptr);
  const ControlRecord& control = *row->item->control;
  EXPECT_EQ(HelpText(), HiiText(reinterpret_cast<HiiHandle>(control.handle), control.help));
  Leave();
}

// A switch's two texts follow the language like every other text: when the user picks one, and when leaving for
// the front panel without saving brings back the language setup opened in.
TEST_F(SetupTest, ASwitchsTextsFollowTheLanguageChosenAndTheOneBroughtBack) {
  Enter();
  ASSERT_NE(GuiConfirmScreens.showFrontPanel, nullptr);
  const auto switchTexts = [] {
    const PageRecord* boot = FindPageByFormId(kBootFormId);
    if (boot != nullptr) OpenFormByIndex(boot->pageNumber);
    GuiNode* value = ValueOf(Row(HiiText(board::MainFormSetHiiHandle(), board::str::kPostBeep)));
    const auto* toggle =
        value != nullptr && value->kind == kSwitchNode ? static_cast<CSwitch*>(value->widget) : nullptr;
    if (toggle == nullptr) return std::pair<String, String>();
    return std::pair{toggle->FirstLabel()->Text(), toggle->SecondLabel()->Text()};
  };
  const std::string entryLanguage = CachedPlatformLang();
  const auto english = switchTexts();
  ASSERT_FALSE(english.first.empty());
  const PageRecord* start = FindPageByFormId(kStartFormId);
  ASSERT_NE(start, nullptr);
  OpenFormByIndex(start->pageNumber);
  Choose(u"Language", u"Deutsch");
  ASSERT_EQ(CachedPlatformLang(), "de-DE");
  const auto german = switchTexts();
  EXPECT_NE(german, english);
  EXPECT_FALSE(german.first.empty());
  ASSERT_TRUE(OnConfirmDialogOk(ConfirmDialogType::kExitPage));
  ASSERT_EQ(CachedPlatformLang(), entryLanguage);
  OnFrontPanelSetup(nullptr, nullptr);
  firmware.RunFor(Milliseconds(100));
  EXPECT_EQ(switchTexts(), english);
  Leave();
}

// The help line tells of the row that holds the focus on the page shown, or nothing: never of a row of a page the
// user left, nor of the row before one that has no help.
TEST_F(SetupTest, TheHelpLineFollowsTheFocusAcrossSubFormsAndTabs) {
  constexpr uint16_t kUnexplained = 0x35;  // a question of the driver's with no help
  ValuesDriver driver(false, [](IfrBuilder& ifr) {
    ifr.Numeric(1, 0, {.questionId = kUnexplained, .varStore = 1, .offset = 8}, numeric_flag::kSize2, 0, 1000, 1);
  });
  Enter();
  const auto helpOfFocus = [] {
    GuiNode* row = FocusedRow(Focused());
    const ControlRecord* control = row != nullptr && row->item->IsQuestion() ? row->item->control : nullptr;
    if (control == nullptr || control->help == 0 || control->help == kInvalidStringId) return String();
    return HiiText(reinterpret_cast<HiiHandle>(control->handle), control->help);
  };
  const String networkHelp = HiiText(board::MainFormSetHiiHandle(), board::str::kNetworkHelp);
  const PageRecord* advanced = FindPageByFormId(kAdvancedFormId);
  ASSERT_NE(advanced, nullptr);
  OpenFormByIndex(advanced->pageNumber);

  // The driver's form, opened from a row with help, and shown again from another tab on its row without any.
  Focus(Row(u"Values test driver"));
  EXPECT_EQ(HelpText(), u"Values test driver");
  firmware.Press(Key::Enter);
  GuiNode* unexplained = nullptr;
  ForEachNode(CurrentRun().currentFormPage, [&](GuiNode* node) {
    if (unexplained == nullptr && HasItem(*node) && node->item->kind == item_kind::kRowGroup &&
        node->item->control != nullptr && node->item->control->questionId == kUnexplained)
      unexplained = node;
  });
  ASSERT_NE(unexplained, nullptr);
  EXPECT_EQ(HelpText(), u"Values test driver");  // its first row's
  Focus(unexplained);
  EXPECT_EQ(HelpText(), u"");
  firmware.Press(Key::Right);
  EXPECT_NE(HelpText(), u"");
  EXPECT_EQ(HelpText(), helpOfFocus());
  firmware.Press(Key::Left);
  EXPECT_EQ(FocusedRow(Focused()), unexplained);
  EXPECT_EQ(HelpText(), u"");
  firmware.Press(Key::Esc);

  GuiNode* network = Row(u"Network");
  ASSERT_NE(network, nullptr);
  Focus(network);
  EXPECT_EQ(HelpText(), networkHelp);
  firmware.Press(Key::Enter);
  ASSERT_NE(NodeFindByObjectId(CurrentRun().currentFormPage, object::kBackRow), nullptr);
  Choose(u"Firmware Network Address", u"Fixed address");
  Focus(Row(u"IP Address"));
  firmware.Type(u"1.2");
  firmware.Press(Key::Enter);
  firmware.Press(Key::Enter);
  firmware.Press(Key::Esc);
  EXPECT_EQ(FocusedRow(Focused()), Row(u"Network"));
  EXPECT_EQ(HelpText(), networkHelp);
  // Every tab along the bar, from the Advanced tab on, and back; on each, every row down the page.
  for (int tab = 0; tab < 8; ++tab) {
    firmware.Press(tab < 4 ? Key::Right : Key::Left);
    SCOPED_TRACE(CurrentRun().currentTopFormId);
    EXPECT_EQ(HelpText(), helpOfFocus());
    if (tab >= 4) continue;
    for (int step = 0; step < 12; ++step) {
      firmware.Press(Key::Down);
      EXPECT_EQ(HelpText(), helpOfFocus()) << step;
    }
    firmware.Press(Key::Home);
  }
  Leave();
}

TEST_F(SetupTest, ASendFormFromADriversCallbackRunsASetupOfItsOwnAndGivesTheOuterOneBack) {
  ValuesDriver driver;
  const HiiHandle handle = driver.Forms();
  ShowForms(handle);
  GuiNode* outerPage = CurrentRun().currentFormPage;
  const uint8_t* outerPages = Forms().pages.Block().data();
  const ControlRecord* number = nullptr;
  Forms().controls.ForEach([&](uint32_t, ControlRecord& control) {
    if (control.questionId == ValuesDriver::kNumber && control.Opcode() != nullptr) number = &control;
  });
  ASSERT_NE(number, nullptr);
  const uint32_t store = number->variable;
  ASSERT_EQ(SetVariableValueAs<uint16_t>(store, 4, 0x1234), EFI_SUCCESS);  // an edit of the outer setup
  Status inner = EFI_NOT_READY;
  bool asked = false;
  driver.onCallback = [&](const ValuesDriver::Call& call, IfrTypeValue*, BrowserActionRequest*) {
    if (call.questionId == ValuesDriver::kNumber && call.action == BrowserAction::Changed &&
        !std::exchange(asked, true))
      inner = SendForm({&handle, 1});
    return EFI_SUCCESS;
  };

  firmware.Press(u'5', Key::Enter);  // a new number, which the driver hears of
  ASSERT_TRUE(firmware.RunUntil([] { return CurrentRun().nested && CurrentRun().currentFormPage != nullptr; }));
  EXPECT_NE(Forms().pages.Block().data(), outerPages);
  EXPECT_EQ(SetupContextDepth(), 1u);
  ResetRequiredFlag = true;  // asked for inside: it waits for the outer setup's end
  QuitSetup(false);
  ASSERT_TRUE(firmware.RunUntil([&] { return inner != EFI_NOT_READY; }));

  EXPECT_EQ(inner, EFI_SUCCESS);
  EXPECT_FALSE(CurrentRun().nested);
  EXPECT_EQ(CurrentRun().currentFormPage, outerPage);
  EXPECT_EQ(Forms().pages.Block().data(), outerPages);
  EXPECT_EQ(GetVariableValueAs<uint16_t>(store, 4).ValueOr(0), 0x1234);
  EXPECT_EQ(SetupContextDepth(), 0u);
  EXPECT_FALSE(firmware.WasReset());
  Leave();
  EXPECT_TRUE(firmware.WasReset());
}

// Another driver's form of one-ofs whose option texts carry the escapes of such texts: a colour prefix on an
// option, and a display marker as the third of three, once for a display and once leaving the box as it is.
HiiHandle AddEscapedOptionsFormSet() {
  constexpr Guid kGuid = "7A41C3E2-5B6D-4E8F-9A0B-1C2D3E4F5A90"_guid;
  IfrBuilder ifr;
  ifr.FormSet(kGuid, 1, 1, {PlatformSetupClassGuid}, [&] {
    ifr.VarStoreEfi(1, kGuid, kPersistentBoot, 3, "Escapes");
    ifr.Form(1, 1, [&] {
      ifr.OneOf(2, 1, {.questionId = 0x50, .varStore = 1, .offset = 0}, numeric_flag::kSize1, [&] {
        ifr.Option(3, 0);
        ifr.Option(4, 1);
      });
      ifr.OneOf(5, 1, {.questionId = 0x51, .varStore = 1, .offset = 1}, numeric_flag::kSize1, [&] {
        ifr.Option(6, 0);
        ifr.Option(7, 1);
        ifr.Option(8, 2);
      });
      ifr.OneOf(9, 1, {.questionId = 0x52, .varStore = 1, .offset = 2}, numeric_flag::kSize1, [&] {
        ifr.Option(6, 0);
        ifr.Option(7, 1);
        ifr.Option(10, 2);
      });
    });
  });
  constexpr uint8_t kUcs2Block = 0x14, kEndBlock = 0x00;
  ByteWriter body;
  const uint32_t headerSize = 4 + 4 + 4 + 32 + 2 + 6;
  body.Write(headerSize).Write(headerSize).Zeros(32).Write(StringId{1}).WriteAsciiString("en-US");
  for (const StringView text :
       {u"Escapes", u"Colour", u"[:C,05,FFFF0000,FF000000]Hello world", u"Plain", u"Voltage",
        u"[:C,03,FF00FF00,FF000000]Low", u"High", u"[:D,04,R,---]1.20 V", u"Mode", u"[:N,04,R,---]1.20"}) {
    body.Write(kUcs2Block).WriteUcs2String(text);
  }
  body.Write(kEndBlock);
  const ByteVector strings = MakeHiiPackage(HiiPackageType::Strings, body.View());
  return AddHiiPackageList(
             MakeHiiPackageList("7A41C3E2-5B6D-4E8F-9A0B-1C2D3E4F5A91"_guid, {ifr.FormsPackage(), strings}))
      .ValueOr(nullptr);
}

TEST_F(SetupTest, ADriversOptionTextsColourItsBoxAndAMarkerMakesOneAReadOnlyDisplay) {
  const HiiHandle handle = AddEscapedOptionsFormSet();
  ASSERT_NE(handle, nullptr);
  Enter();
  const PageRecord* page = FindPageByForm(handle, 1);
  ASSERT_NE(page, nullptr);
  OpenFormByIndex(page->pageNumber);
  ASSERT_TRUE(firmware.RunUntil([&] { return CurrentRun().currentFormPageNumber == page->pageNumber; }));

  GuiNode* colour = ValueOf(Row(u"Colour"));
  ASSERT_NE(colour, nullptr);
  auto* box = static_cast<CComboBox*>(colour->widget);
  EXPECT_EQ(box->ValueLabel()->Text(), u"Hello");
  EXPECT_EQ(box->ValueLabel()->GetView()->GetColor(), 0xFFFF0000u);
  // The keys open its list, where the option shows without its escape too.
  Focus(colour->parent);
  firmware.Press(Key::Enter);
  ASSERT_TRUE(box->IsOpen());
  EXPECT_EQ(box->List()->Row(0)->Label()->Text(), u"Hello");
  EXPECT_EQ(box->List()->Row(1)->Label()->Text(), u"Plain");
  firmware.Press(Key::Esc);
  EXPECT_FALSE(box->IsOpen());

  auto* display = static_cast<CComboBox*>(ValueOf(Row(u"Voltage"))->widget);
  EXPECT_TRUE(display->IsDisplayOnly());
  EXPECT_EQ(display->ValueLabel()->Text(), u"1.20");
  EXPECT_EQ(display->ValueLabel()->GetView()->GetColor(), 0xFFFF0037u);
  EXPECT_FALSE(display->DropButton()->GetView()->GetVisible());
  EXPECT_EQ(display->List()->RowCount(), 2);

  // A marker that leaves the box normal is no row either: the keys stay on the other two.
  GuiNode* mode = ValueOf(Row(u"Mode"));
  auto* normal = static_cast<CComboBox*>(mode->widget);
  EXPECT_FALSE(normal->IsDisplayOnly());
  // Of three options the chosen one's escape is read too, though the box keeps the colours of its style.
  EXPECT_EQ(normal->ValueLabel()->Text(), u"Low");
  EXPECT_NE(normal->ValueLabel()->GetView()->GetColor(), 0xFF00FF00u);
  Focus(mode->parent);
  firmware.Press(Key::Enter, Key::Down, Key::Down);
  EXPECT_EQ(normal->List()->RowCount(), 2);
  EXPECT_EQ(normal->List()->CurrentIndex(), 1);
  firmware.Press(Key::PageUp, Key::PageDown);
  EXPECT_EQ(normal->List()->CurrentIndex(), 1);
  firmware.Press(Key::Enter);
  EXPECT_EQ(ItemGetValueForWidget(mode->item), BoundInteger(1, sizeof(uint64_t)));
  firmware.Press(u'+');  // from the second row around to the first, chosen at once
  EXPECT_EQ(ItemGetValueForWidget(mode->item), BoundInteger(0, sizeof(uint64_t)));
  EXPECT_EQ(normal->ValueLabel()->Text(), u"Low");
  Leave();
}

TEST_F(SetupTest, ASendFormInsideTheWholeSetupLeavesTheOuterRunsQuestionsAndOptionsWhole) {
  ValuesDriver driver;
  const HiiHandle handle = driver.Forms();
  PutBootOptions({{1, 1, u"First disk"}, {2, 1, u"Second disk"}});
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  // Setup as the handshake shows it.
  firmware.Start([] {
    SetupActiveFlag = true;
    gui::GuiStart();
    SetupActiveFlag = false;
  });
  ASSERT_TRUE(firmware.RunUntil([] { return InsideRun() && CurrentRun().currentFormPage != nullptr; }));
  // What every question of the outer run, on its rows too, reads its options and conditions from.
  const auto opcodes = [] {
    std::vector<ByteVector> all;
    Forms().controls.ForEach([&](uint32_t, ControlRecord& control) {
      const ByteSpan opcode = OpcodeOf(control);
      all.emplace_back(opcode.begin(), opcode.end());
    });
    for (const auto& tree : CurrentRun().trees) {
      ForEachNode(tree.get(), [&](GuiNode* node) {
        if (!HasItem(*node) || node->item->control == nullptr) return;
        const ByteSpan opcode = OpcodeOf(*node->item->control);
        all.emplace_back(opcode.begin(), opcode.end());
      });
    }
    return all;
  };
  const size_t options = BootOptions.Count();
  const PageRecord* page = FindPageByForm(handle, 1);
  ASSERT_NE(page, nullptr);
  const uint16_t number = page->pageNumber;
  OpenFormByIndex(number);
  ASSERT_TRUE(firmware.RunUntil([&] { return CurrentRun().currentFormPageNumber == number; }));
  // The driver has its forms shown again from its callback of a change.
  Status inner = EFI_NOT_READY;
  driver.onCallback = [&](const ValuesDriver::Call& call, IfrTypeValue*, BrowserActionRequest*) {
    if (call.questionId == ValuesDriver::kNumber && call.action == BrowserAction::Changed && inner == EFI_NOT_READY) {
      inner = EFI_ALREADY_STARTED;
      inner = SendForm({&handle, 1});
    }
    return EFI_SUCCESS;
  };
  GuiNode* row = RowOf(ValuesDriver::kNumber);
  ASSERT_NE(row, nullptr);
  Focus(row);
  const std::vector<ByteVector> before = opcodes();
  firmware.Press(u'5', Key::Enter);
  ASSERT_TRUE(firmware.RunUntil([] { return CurrentRun().nested && CurrentRun().currentFormPage != nullptr; }));
  QuitSetup(false);
  ASSERT_TRUE(firmware.RunUntil([&] { return inner != EFI_NOT_READY && inner != EFI_ALREADY_STARTED; }));
  EXPECT_EQ(inner, EFI_SUCCESS);
  EXPECT_EQ(opcodes(), before);
  EXPECT_EQ(BootOptions.Count(), options);
  Leave();
}

// A question without storage has nothing to read its value from: it starts at the default its driver declared, and
// the driver's RETRIEVE, at setup entry, is offered that value.
TEST_F(SetupTest, AQuestionWithoutStorageStartsAtItsDefault) {
  constexpr uint16_t kOn = 0x37, kOff = 0x38;
  ValuesDriver driver(false, [](IfrBuilder& ifr) {
    ifr.Checkbox(1, 1, {.questionId = kOn, .varStore = 0, .offset = 0xFFFF, .flags = question_flag::kCallback}, 0,
                 [&] { ifr.Default(0, IfrValueType::Boolean, 1); });
    ifr.Checkbox(1, 1, {.questionId = kOff, .varStore = 0, .offset = 0xFFFF, .flags = question_flag::kCallback});
  });
  Enter();
  const auto retrieved = [&](uint16_t questionId) {
    std::optional<uint64_t> value;
    for (const ValuesDriver::Call& call : driver.calls) {
      if (call.questionId == questionId && call.action == BrowserAction::Retrieve) value = call.value;
    }
    return value;
  };
  EXPECT_EQ(retrieved(kOn), 1u);
  EXPECT_EQ(retrieved(kOff), 0u);
  Leave();
}

TEST_F(SetupTest, F10StopsOnATrueInconsistentIfAndTellsTheDriversItSavedForOnceItPasses) {
  constexpr uint16_t kLow = 0x35, kHigh = 0x36;
  constexpr uint16_t kLowAt = 8, kHighAt = 9;
  ValuesDriver driver(false, [](IfrBuilder& ifr) {
    ifr.Numeric(1, 1, {.questionId = kLow, .varStore = 1, .offset = kLowAt}, numeric_flag::kSize1, 0, 100, 1);
    // Low must not exceed High.
    ifr.Numeric(1, 1, {.questionId = kHigh, .varStore = 1, .offset = kHighAt}, numeric_flag::kSize1, 0, 100, 1, [&] {
      ifr.InconsistentIf(1, [&] {
        ifr.QuestionRef(kLow);
        ifr.QuestionRef(kHigh);
        ifr.Operator(IfrOp::GreaterThan);
      });
    });
  });
  Enter();
  const ControlRecord* low = nullptr;
  Forms().controls.ForEach([&](uint32_t, ControlRecord& control) {
    if (control.questionId == kLow && control.Opcode() != nullptr) low = &control;
  });
  ASSERT_NE(low, nullptr);
  const uint32_t store = low->variable;
  ASSERT_EQ(SetVariableValueAs<uint8_t>(store, kLowAt, 20), EFI_SUCCESS);
  ASSERT_EQ(SetVariableValueAs<uint8_t>(store, kHighAt, 10), EFI_SUCCESS);
  SettingsChangedFlag = true;
  const auto submitted = [&] {
    return std::count_if(driver.calls.begin(), driver.calls.end(),
                         [](const ValuesDriver::Call& call) { return call.action == BrowserAction::Submitted; });
  };

  firmware.Press(Key::F10);
  ASSERT_TRUE(firmware.RunUntil([] { return PopupDialog::AnyOpen(); }));
  firmware.Press(Key::Enter);                                             // save and reset
  ASSERT_TRUE(firmware.RunUntil([] { return PopupDialog::AnyOpen(); }));  // the check's message
  firmware.Press(Key::Enter);
  ASSERT_TRUE(firmware.RunUntil([] { return !PopupDialog::AnyOpen(); }));
  EXPECT_TRUE(InsideRun());
  EXPECT_EQ(driver.store[kLowAt], 0);                          // nothing written
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(store, kLowAt), 20);  // the edits stay
  EXPECT_EQ(submitted(), 0);

  ASSERT_EQ(SetVariableValueAs<uint8_t>(store, kLowAt, 5), EFI_SUCCESS);
  firmware.Press(Key::F10);
  ASSERT_TRUE(firmware.RunUntil([] { return PopupDialog::AnyOpen(); }));
  firmware.Press(Key::Enter);
  ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
  EXPECT_EQ(driver.store[kLowAt], 5);
  EXPECT_EQ(driver.store[kHighAt], 10);
  EXPECT_EQ(submitted(), 2);  // once for each of its interactive questions
}

// F10 with one of the values driver's questions changed through its row: its buffer store is routed to it only when
// the change was there, never with the bytes it gave itself.
struct SaveRoutingCase {
  uint16_t changed;
  bool routesBufferStore;
};

class SaveRoutingTest : public SetupTest, public testing::WithParamInterface<SaveRoutingCase> {};

TEST_P(SaveRoutingTest, F10RoutesADriversStoreOnlyWhenItsValuesChanged) {
  ValuesDriver driver;
  driver.store[2] = 0x5A;  // bytes of the driver's own that no question shows
  Enter();
  const PageRecord* page = FindPageByForm(driver.Forms(), 1);
  ASSERT_NE(page, nullptr);
  const uint16_t number = page->pageNumber;
  OpenFormByIndex(number);
  ASSERT_TRUE(firmware.RunUntil([&] { return CurrentRun().currentFormPageNumber == number; }));
  GuiNode* row = RowOf(GetParam().changed);
  ASSERT_NE(row, nullptr);
  Focus(row);
  firmware.Press(u'7', Key::Enter);
  ASSERT_TRUE(firmware.RunUntil([&] {
    return std::any_of(driver.calls.begin(), driver.calls.end(), [](const ValuesDriver::Call& call) {
      return call.action == BrowserAction::Changed && call.questionId == GetParam().changed;
    });
  }));

  firmware.Press(Key::F10);
  ASSERT_TRUE(firmware.RunUntil([] { return PopupDialog::AnyOpen(); }));
  firmware.Press(Key::Enter);
  ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
  const auto bufferStore = std::count_if(driver.routed.begin(), driver.routed.end(),
                                         [](const String& text) { return text.find(u"&OFFSET=") != String::npos; });
  EXPECT_EQ(bufferStore, GetParam().routesBufferStore ? 1 : 0);
  EXPECT_EQ(driver.count, GetParam().changed == ValuesDriver::kCount ? 57 : 5);  // the 7 typed after its 5
  EXPECT_EQ(driver.store[0], GetParam().changed == ValuesDriver::kNumber ? 7 : 0);
  EXPECT_EQ(driver.store[2], 0x5A);
}

INSTANTIATE_TEST_SUITE_P(Stores, SaveRoutingTest,
                         testing::Values(SaveRoutingCase{ValuesDriver::kCount, false},
                                         SaveRoutingCase{ValuesDriver::kNumber, true}));

// The save question's one-line list of changes leaves as much room over its line as under it, on a small screen
// and on a large one that the layout is scaled to.
TEST_F(SetupTest, TheSaveQuestionsChangeLineHasEvenRoomAboveAndBelowOnEveryScreen) {
  for (const Display::Resolution mode : {Display::Resolution{1024, 768}, Display::Resolution{1920, 1080}}) {
    SCOPED_TRACE(mode.width);
    firmware.display.SetModes({mode});
    Enter();
    OpenFormByIndex(FindPageByFormId(kBootFormId)->pageNumber);
    Choose(u"Quiet Boot", u"Disabled");
    firmware.Press(Key::F10);
    ASSERT_TRUE(firmware.RunUntil([] { return PopupDialog::AnyOpen(); }));
    firmware.RunFor(Milliseconds(300));
    // The list is the one well of the ground colour on the panel; its text is the only light ink inside it. Both are
    // read in the left half: the pointer rests in the middle of the screen, on the band.
    const Display& screen = firmware.display;
    const CView* panel = PopupDialog::Innermost()->Panel();
    const auto panelX = static_cast<size_t>(panel->ScreenX()), panelY = static_cast<size_t>(panel->ScreenY());
    size_t top = screen.Height(), bottom = 0, left = screen.Width(), right = 0;
    for (size_t y = panelY; y < panelY + static_cast<size_t>(panel->GetHeight()); ++y) {
      for (size_t x = panelX; x < panelX + static_cast<size_t>(panel->GetWidth()) / 2 - 40; ++x) {
        if (screen.PixelAt(x, y) != (theme::kGround & 0xFFFFFF)) continue;
        top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
      }
    }
    ASSERT_LT(top, bottom);
    size_t firstInk = 0, lastInk = 0;
    for (size_t y = top; y <= bottom; ++y) {
      for (size_t x = left; x <= right; ++x) {
        if ((screen.PixelAt(x, y) >> 16 & 0xFF) < 0x80) continue;
        if (firstInk == 0) firstInk = y;
        lastInk = y;
      }
    }
    ASSERT_NE(firstInk, 0u);
    const auto above = static_cast<int>(firstInk - top), below = static_cast<int>(bottom - lastInk);
    EXPECT_GE(above, 4);
    EXPECT_LE(std::abs(above - below), 3) << above << " above, " << below << " below";
    firmware.Press(Key::Esc);
    ASSERT_TRUE(firmware.RunUntil([] { return !PopupDialog::AnyOpen(); }));
    Leave();
  }
}
// A row that a value of its own hides gives up the keyboard focus: no key goes on to a row nobody sees, and the page
// hands the next arrow key to a row that is shown.
TEST_F(SetupTest, ARowHiddenWhileItHasTheFocusGivesItUp) {
  constexpr uint16_t kSelfHiding = 0x39;
  constexpr StringId kPrompt = ValuesDriver::kCountName + 1;
  ValuesDriver driver(false, [](IfrBuilder& ifr) {
    ifr.SuppressIf([&] { ifr.EqIdVal(kSelfHiding, 5); },
                   [&] {
                     ifr.Numeric(kPrompt, kPrompt, {.questionId = kSelfHiding, .varStore = 1, .offset = 8},
                                 numeric_flag::kSize1, 0, 100, 1);
                   });
  });
  Enter();
  const PageRecord* page = FindPageByForm(driver.Forms(), 1);
  ASSERT_NE(page, nullptr);
  OpenFormByIndex(page->pageNumber);
  GuiNode* row = Row(u"-");
  ASSERT_NE(row, nullptr);
  const auto focusableIn = [](auto& self, CView* view) -> CView* {
    if (view == nullptr || view->GetFocusable()) return view;
    for (CView* child = view->GetFirstChild(); child != nullptr; child = child->GetNext()) {
      if (CView* found = self(self, child)) return found;
    }
    return nullptr;
  };
  CView* field = focusableIn(focusableIn, row->View());
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(CApplication::Instance().SetFocusView(field));
  const auto focused = [] {
    CView* view = nullptr;
    CApplication::Instance().KeyListener(0)->Query(kFocusCurrent, &view);
    return view;
  };
  firmware.Press(u'5', Key::Enter);
  firmware.RunFor(Milliseconds(300));
  ASSERT_FALSE(row->View() != nullptr && row->View()->GetVisible() && field->GetVisible()) << "the row stays shown";
  EXPECT_NE(focused(), field);
  EXPECT_FALSE(field->GetOwner() != nullptr && static_cast<CControl*>(field->GetOwner())->focused);
  firmware.Press(Key::Down);
  ASSERT_NE(focused(), nullptr);
  EXPECT_NE(focused(), field);
  EXPECT_TRUE(focused()->IsOnScreen());
  Leave();
}

TEST_F(SetupTest, AnActionThatAsksForTicksHearsItsPromptAndTheRowAboveItShowsWhatTheDriverWrote) {
  constexpr uint16_t kTicking = 0x37, kOtherwise = 0x38;
  constexpr StringId kPrompt = 1, kStatus = ValuesDriver::kApplyConfiguration;
  ValuesDriver driver(false, [](IfrBuilder& ifr) {
    ifr.Text(kStatus);
    ifr.SuppressIf([&] { ifr.EqIdVal(ValuesDriver::kNumber, 11); },
                   [&] { ifr.Action(kPrompt, 1, {.questionId = kTicking, .flags = question_flag::kCallback}); });
    // A refreshing ACTION whose condition does not ask for ticks is not called on them.
    ifr.SuppressIf([&] { ifr.EqIdVal(ValuesDriver::kNumber, 12); },
                   [&] {
                     ifr.Action(kPrompt, 1, {.questionId = kOtherwise, .flags = question_flag::kCallback}, 0,
                                [&] { ifr.Refresh(1); });
                   });
  });
  const HiiHandle handle = driver.Forms();
  int ticks = 0;
  const auto said = [&ticks] {
    String text = u"Tick ";
    text.push_back(static_cast<char16_t>(u'0' + ticks % 10));
    return text;
  };
  driver.onCallback = [&](const ValuesDriver::Call& call, IfrTypeValue*, BrowserActionRequest*) {
    if (call.questionId == kTicking && call.action == BrowserAction::Changing && call.value == kPrompt) {
      ++ticks;
      SetStringAllLanguages(handle, kStatus, said());
    }
    return EFI_SUCCESS;
  };
  Enter();
  const PageRecord* page = FindPageByForm(handle, 1);
  ASSERT_NE(page, nullptr);
  OpenFormByIndex(page->pageNumber);
  ASSERT_TRUE(firmware.RunUntil([&] { return ticks >= 2; }));
  firmware.RunFor(Milliseconds(300));
  GuiNode* status = Row(said());
  ASSERT_NE(status, nullptr);
  const auto shown = [](GuiNode* row) -> String {
    for (GuiNode* child = row->firstChild; child != nullptr; child = child->nextSibling) {
      if (HasItem(*child) && child->item->kind == item_kind::kPrompt && child->widget != nullptr &&
          child->widget->value) {
        return reinterpret_cast<const char16_t*>(child->widget->value->data());
      }
    }
    return u"(nothing)";
  };
  EXPECT_EQ(shown(status), said());
  EXPECT_EQ(std::count_if(driver.calls.begin(), driver.calls.end(),
                          [](const ValuesDriver::Call& call) {
                            return call.questionId == kOtherwise && call.action == BrowserAction::Changing;
                          }),
            0);
  Leave();
}

// What a driver's callback asks of the browser. A submit or exit is about its own form set: its values are stored
// or dropped, and the browser that shows only that form set ends without asking. A reset is confirmed first.
TEST_F(SetupTest, WhatADriversCallbackAsksOfTheBrowserIsDoneForItsFormSet) {
  const struct {
    BrowserActionRequest request;
    bool confirmed, saved, reset;
  } cases[] = {
      {BrowserActionRequest::Submit, false, true, false},
      {BrowserActionRequest::Exit, false, false, false},
      {BrowserActionRequest::Reset, true, false, true},
  };
  ValuesDriver driver;
  const HiiHandle handle = driver.Forms();
  for (const auto& each : cases) {
    SCOPED_TRACE(static_cast<int>(each.request));
    driver.store.assign(ValuesDriver::kStoreSize, 0);
    driver.calls.clear();
    Status result = EFI_NOT_READY;
    ShowForms(handle, &result);
    driver.onCallback = [&](const ValuesDriver::Call& call, IfrTypeValue*, BrowserActionRequest* request) {
      if (call.questionId == ValuesDriver::kNumber && call.action == BrowserAction::Changed) *request = each.request;
      return EFI_SUCCESS;
    };

    firmware.Press(u'5', Key::Enter);
    if (each.confirmed) {
      ASSERT_TRUE(firmware.RunUntil([] { return PopupDialog::AnyOpen(); }));
      firmware.Press(Key::Enter);  // Ok
    }
    ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));

    // A reset ends it before SendForm could return to its caller.
    EXPECT_EQ(result == EFI_SUCCESS, !each.reset);
    EXPECT_EQ(driver.store[0] == 5, each.saved);
    EXPECT_EQ(firmware.WasReset(), each.reset);
    const bool told = std::any_of(driver.calls.begin(), driver.calls.end(),
                                  [](const auto& call) { return call.action == BrowserAction::Submitted; });
    EXPECT_EQ(told, each.saved);
  }
}

// Layout values are made for 1024 x 768 and scaled to the screen as a page is built.
TEST(PropertyRecordsTest, PositionsAndSizesScaleByTheirAxisAndUnknownIdsAreSkipped) {
  const float x = UiScaleX, y = UiScaleY;
  UiScaleX = 1920.0f / 1024;
  UiScaleY = 1080.0f / 768;
  constexpr GuiPropertyRecord kRun[] = {Prop(7, kPropX, 100),
                                        Prop(7, kPropHeight, 786),
                                        Prop(7, kPropTextColor, 0xFF123456),
                                        Prop(7, kPropText, 1),
                                        Prop(7, kPropY, static_cast<uint32_t>(-8)),
                                        EndOf(7),
                                        Prop(7, kPropWidth, 5),
                                        kEndOfTable};
  std::unique_ptr<GuiPropertyListBuilder> list;
  ParsePropertyRecords(list, kRun, std::end(kRun));
  std::vector<std::pair<uint32_t, uint32_t>> entries;
  for (const GuiPropertyEntry* entry = list->List().first; entry != nullptr; entry = entry->next) {
    entries.emplace_back(entry->id, entry->Number());
  }
  EXPECT_THAT(entries,
              testing::ElementsAre(testing::Pair(301, 187), testing::Pair(304, 1105), testing::Pair(305, 0xFF123456),
                                   testing::Pair(302, static_cast<uint32_t>(-11))));
  constexpr GuiPropertyRecord kEmpty[] = {EndOf(9), kEndOfTable};
  ParsePropertyRecords(list, kEmpty, std::end(kEmpty));
  EXPECT_EQ(list->List().first, nullptr);
  UiScaleX = x;
  UiScaleY = y;
}

TEST(NodeTreeTest, TemplatesBuildATreeThatFindsByObjectAndUnlinksCleanly) {
  constexpr GuiNodeTemplate kTemplates[] = {
      {nullptr, 0, 0, 0, 2001, 0, 1, 100},
      {nullptr, 0, 0, 0, 1001, 1, 2, 200},
      {nullptr, 0, 0, 0, 1001, 1, 3, 300},
      {nullptr, 0, 0, 0, 1001, 3, 4, 100},
      {},
  };
  constexpr uint32_t kLeaveOut[] = {3};
  std::unique_ptr<GuiNode> root = BuildTreeFromTemplates({kTemplates, {}, {}, kOnValue, false, {}});
  ASSERT_NE(root, nullptr);
  // The search never gives the node it starts from.
  EXPECT_EQ(NodeFindByObjectId(root.get(), 100)->elementId, 4u);
  GuiNode* second = NodeFindByObjectId(root.get(), 200);
  NodeRemoveChild(root.get(), second);
  EXPECT_EQ(root->firstChild->elementId, 3u);
  std::unique_ptr<GuiNode> smaller = BuildTreeFromTemplates({kTemplates, {}, {}, kOnValue, false, kLeaveOut});
  // The element left out takes nothing with it: its child hangs under the root.
  EXPECT_EQ(NodeFindByObjectId(smaller.get(), 300), nullptr);
  EXPECT_NE(NodeFindByObjectId(smaller.get(), 100), nullptr);
}

TEST(RefreshCountdownTest, EveryQuestionThatAsksForRefreshesGetsAtLeastOneTick) {
  struct Case {
    ControlType type;
    uint8_t interval;
    uint8_t countdown;
  };
  constexpr Case kCases[] = {
      {ControlType::OneOf, 0, 0}, {ControlType::OneOf, 5, 1}, {ControlType::OneOf, 25, 2},
      {ControlType::Date, 10, 2}, {ControlType::Time, 2, 1},  {ControlType::Action, 7, 7},
  };
  for (const Case& each : kCases) {
    ControlRecord control{};
    control.type = static_cast<uint16_t>(each.type);
    control.flags = uint32_t{each.interval} << control_flag::kRefreshShift;
    EXPECT_EQ(RefreshCountdownFor(control), each.countdown) << static_cast<int>(each.type) << " " << +each.interval;
  }
}

}  // namespace
}  // namespace foyer::test
