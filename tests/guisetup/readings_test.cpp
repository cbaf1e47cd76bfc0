// The live readings of the board's forms and the system information of its main form, as the setup shows them.

#include <cstring>

#include "board/forms/form_texts.h"
#include "board/forms/main_form_set.h"
#include "engine/strings/strings.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/entry.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/core/mapping.h"
#include "guisetup/screens/advanced_page.h"
#include "platform/protocols/board_sensors.h"
#include "platform/services/hii_strings.h"
#include "platform/services/protocol.h"
#include "strings/board/forms.h"
#include "strings/foyer/setup.h"
#include "tests/guisetup/form_rows.h"
#include "tests/support/firmware_test.h"
#include "widgets/controls/combo_box.h"
#include "widgets/core/application.h"
#include "widgets/core/control.h"

namespace foyer::test {
namespace {

using namespace gui;

class ReadingsTest : public DriverTest {
 protected:
  void Enter() {
    firmware.Start([] { gui::GuiStart(); });
    ASSERT_TRUE(firmware.RunUntil([] { return InsideRun() && CurrentRun().currentFormPage != nullptr; }));
  }

  void Leave() {
    QuitSetup(false);
    ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
  }

  static void Open(uint16_t formId) {
    const PageRecord* page = FindPageByFormId(formId);
    ASSERT_NE(page, nullptr) << formId;
    OpenFormByIndex(page->pageNumber);
  }

  static GuiNode* Child(GuiNode* row, uint32_t kind) {
    for (GuiNode* child = row != nullptr ? row->firstChild : nullptr; child != nullptr; child = child->nextSibling) {
      if (HasItem(*child) && child->item->kind == kind) return child;
    }
    return nullptr;
  }

  // What the widget of a node shows now.
  static String Shown(const GuiNode* node) {
    if (node == nullptr || node->widget == nullptr || !node->widget->value) return u"(nothing)";
    return Ucs2FromBytes(*node->widget->value);
  }
};

TEST_F(ReadingsTest, TheMonitorFormShowsEachReadingAsTextAndKeepsItLiveWhileOpen) {
  firmware.tablet.Plug();
  Enter();
  Open(kMonitorFormId);
  firmware.RunFor(Seconds(4));
  struct Case {
    StringView prompt, shown;
  };
  // The board's model: its processor and board sensors, fans at full speed, and its rails.
  for (const Case& reading : {Case{u"Processor Temperature", u"48\u00B0C"},
                              {u"Board Temperature", u"36\u00B0C"},
                              {u"Core Voltage", u"1.200 V"},
                              {u"12 V Rail", u"12.045 V"}}) {
    GuiNode* value = Child(Row(reading.prompt), item_kind::kValue);
    ASSERT_NE(value, nullptr) << ToAscii(reading.prompt);
    // Information, not a choice: plain text that takes no focus and is not greyed.
    EXPECT_EQ(value->kind, kStaticTextNode) << ToAscii(reading.prompt);
    EXPECT_EQ(value->item->conditionState, kStateNormal) << ToAscii(reading.prompt);
    EXPECT_EQ(Shown(value), reading.shown);
  }
  for (const StringView fan : {u"Processor Fan", u"Case Fan"}) {
    const String shown = Shown(Child(Row(fan), item_kind::kValue));
    EXPECT_TRUE(shown.ends_with(u" RPM") && shown != u"0 RPM") << ToAscii(fan);
  }

  // A value that went stale is replaced while the page stays open, in every language.
  const HiiHandle forms = board::MainFormSetHiiHandle();
  ASSERT_EQ(HiiWriteStringAllLanguages(forms, board::str::kReadingValue1, u"stale"), EFI_SUCCESS);
  firmware.RunFor(Seconds(5));
  EXPECT_EQ(Shown(Child(Row(u"Processor Temperature"), item_kind::kValue)), u"48\u00B0C");
  for (const char* language : {"de-DE", "ja-JP", "ru-RU"}) {
    EXPECT_EQ(HiiReadStringExactly(forms, board::str::kReadingValue1, language).ValueOr({}), u"48\u00B0C");
  }

  // While the user holds the pointer's button the readings hold still, and go on once it is let go.
  const int32_t x = ScreenWidth() - 2, y = ScreenHeight() - 2;
  firmware.tablet.Press(x, y);
  firmware.RunFor(Milliseconds(300));
  ASSERT_EQ(HiiWriteStringAllLanguages(forms, board::str::kReadingValue1, u"stale"), EFI_SUCCESS);
  ASSERT_EQ(HiiWriteStringAllLanguages(EngineHiiHandle, str::kMonitorValue2, u"stale"), EFI_SUCCESS);  // the panel's
  firmware.RunFor(Seconds(3));
  EXPECT_EQ(HiiReadStringExactly(forms, board::str::kReadingValue1, "en-US").ValueOr({}), u"stale");
  EXPECT_EQ(OwnText(str::kMonitorValue2), u"stale");
  firmware.tablet.Release(x, y);
  firmware.RunFor(Seconds(3));
  EXPECT_EQ(Shown(Child(Row(u"Processor Temperature"), item_kind::kValue)), u"48\u00B0C");
  EXPECT_NE(OwnText(str::kMonitorValue2), u"stale");
  Leave();
}

TEST_F(ReadingsTest, ReadOutsOfTheTuningFormsFollowTheSensorsWhileTheirTabIsOpen) {
  Enter();
  Open(kTuningFormId);
  firmware.RunFor(Seconds(1));
  const auto readOuts = [](StringView prompt) {
    std::vector<String> shown;
    GuiNode* row = Row(prompt);
    for (GuiNode* child = row != nullptr ? row->firstChild : nullptr; child != nullptr; child = child->nextSibling) {
      if (HasItem(*child) && child->item->kind == item_kind::kListedQuestion) shown.push_back(Shown(child));
    }
    // A reading is shown by its read-outs alone, never as a choice.
    EXPECT_EQ(Child(row, item_kind::kValue), nullptr) << ToAscii(prompt);
    return shown;
  };
  // A sensor's reading now and its highest, a rail, and a processor value from the mailbox.
  EXPECT_THAT(readOuts(u"CPU Temperature (°C)"), testing::ElementsAre(u"48", u"48"));
  EXPECT_THAT(readOuts(u"CPU Core Voltage"), testing::ElementsAre(u"1.200V"));
  EXPECT_THAT(readOuts(u"Active P-Cores"), testing::ElementsAre(u"8"));

  auto* sensors = LocateProtocol<SensorDataProtocol>();
  ASSERT_NE(sensors, nullptr);
  const uint32_t hotter = 55;
  std::memcpy(sensors->bytes, &hotter, sizeof(hotter));
  firmware.RunFor(Seconds(4));
  EXPECT_THAT(readOuts(u"CPU Temperature (°C)"), testing::ElementsAre(u"55", u"48"));

  // A form below the tab reads its own, and another tab's are not read at all.
  Open(kVoltagesFormId);
  firmware.RunFor(Seconds(1));
  EXPECT_THAT(readOuts(u"Memory Voltage"), testing::ElementsAre(u"1.350V"));
  Open(kMemoryTimingsFormId);
  firmware.RunFor(Seconds(1));
  EXPECT_THAT(readOuts(u"Current CAS Latency"), testing::ElementsAre(u"16"));
  Open(kStartFormId);
  GuiNode* voltage = nullptr;
  ForEachNode(FindFormPageNodeByFormId(kVoltagesFormId), [&](GuiNode* node) {
    if (voltage == nullptr && HasItem(*node) && node->item->kind == item_kind::kListedQuestion) voltage = node;
  });
  ASSERT_NE(voltage, nullptr);
  EXPECT_EQ(ItemGetValueForWidget(voltage->item), std::nullopt);
  Leave();
}

TEST_F(ReadingsTest, ReadOutsHoldStillUnderAnOpenDropDownAndFollowOnceItCloses) {
  Enter();
  Open(kTuningFormId);
  firmware.RunFor(Seconds(1));
  const auto temperature = [] {
    GuiNode* row = Row(u"CPU Temperature (°C)");
    return Shown(Child(row, item_kind::kListedQuestion));
  };
  ASSERT_EQ(temperature(), u"48");
  GuiNode* mode = Child(Row(u"Tuning Mode"), item_kind::kValue);
  ASSERT_NE(mode, nullptr);
  CApplication::Instance().SetFocusView(mode->View());
  firmware.Press(Key::Enter);
  ASSERT_TRUE(static_cast<CComboBox*>(mode->widget)->IsOpen());

  auto* sensors = LocateProtocol<SensorDataProtocol>();
  ASSERT_NE(sensors, nullptr);
  const uint32_t hotter = 55;
  std::memcpy(sensors->bytes, &hotter, sizeof(hotter));
  firmware.RunFor(Seconds(4));
  EXPECT_EQ(temperature(), u"48");

  firmware.Press(Key::Esc);
  ASSERT_FALSE(static_cast<CComboBox*>(mode->widget)->IsOpen());
  firmware.RunFor(Seconds(4));
  EXPECT_EQ(temperature(), u"55");
  Leave();
}

TEST_F(ReadingsTest, TheMainFormTellsTheFlashsFirmwareTheProcessorAndTheMemory) {
  Enter();
  Open(kStartFormId);
  const auto text = [](StringView prompt) {
    GuiNode* value = Child(Row(prompt), item_kind::kValue);
    return value != nullptr ? Shown(value) : String(u"(no row)");
  };
  EXPECT_EQ(text(u"Firmware Version"), u"3001");
  EXPECT_EQ(text(u"Build Date"), u"02/19/2024");
  EXPECT_NE(text(u"Processor"), u"x86-64 processor");
  EXPECT_FALSE(text(u"Processor").empty());
  Leave();

  // The size as the modules report it, in the units that the rest of setup gives sizes in, in every language.
  auto* config = LocateProtocol<PlatformConfigProtocol>();
  ASSERT_NE(config, nullptr);
  const HiiHandle forms = board::MainFormSetHiiHandle();
  struct Case {
    uint32_t megabytes;
    StringView shown;
  };
  for (const Case& memory : {Case{512, u"512 MB"}, {16384, u"16 GB"}, {1536, u"1536 MB"}}) {
    std::memcpy(config->bytes + PlatformConfigProtocol::kMemorySize, &memory.megabytes, sizeof(memory.megabytes));
    ASSERT_EQ(board::FillSystemInformation(), EFI_SUCCESS);
    for (const char* language : {"en-US", "fr-FR", "ru-RU", "ko-KR"}) {
      EXPECT_EQ(HiiReadStringExactly(forms, board::str::kInstalledMemoryValue, language).ValueOr({}), memory.shown)
          << language;
    }
  }
}

}  // namespace
}  // namespace foyer::test
