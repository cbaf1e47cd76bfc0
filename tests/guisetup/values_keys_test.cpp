// Setup's values and lists as the user and other drivers reach them: the delete row, "Load Previous Values" (F2),
// "Load Optimized Defaults" (F5) and F10 on setup's pages, with the stores they end in, and other drivers' forms
// that come, change and go while setup shows a page.

#include "board/forms/main_form_set.h"
#include "engine/forms/form_parser.h"
#include "engine/strings/strings.h"
#include "engine/values/callbacks.h"
#include "engine/values/form_updates.h"
#include "engine/values/variable_cache.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/entry.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/core/item_events.h"
#include "guisetup/core/mapping.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/screens/advanced_page.h"
#include "platform/services/hii_packages.h"
#include "platform/services/ifr_builder.h"
#include "platform/services/load_option.h"
#include "platform/services/protocol.h"
#include "postboot/boot/boot_options.h"
#include "postboot/post/post_protocol.h"
#include "tests/support/firmware_test.h"
#include "tests/support/values_driver.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/view.h"

namespace foyer::test {
namespace {

using namespace gui;

constexpr VariableName kBootOrder{u"BootOrder", kGlobalVariableGuid};

class ValuesKeysTest : public DriverTest {
 protected:
  void Enter() {
    firmware.Start([] { gui::GuiStart(); });
    ASSERT_TRUE(firmware.RunUntil([] { return InsideRun() && CurrentRun().currentFormPage != nullptr; }));
  }

  // Answers a hot key's popup with its first button, as Enter does.
  void Confirm(Key key) {
    firmware.Press(key);
    ASSERT_TRUE(firmware.RunUntil([] { return PopupDialog::AnyOpen(); }));
    firmware.Press(Key::Enter);
  }

  // F10 and its Ok: the save, and the reset that ends setup.
  void SaveAndReset() {
    Confirm(Key::F10);
    ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
    EXPECT_TRUE(firmware.WasReset());
  }

  void OpenPage(const PageRecord* page) {
    ASSERT_NE(page, nullptr);
    const uint16_t number = page->pageNumber;
    OpenFormByIndex(number);
    ASSERT_TRUE(firmware.RunUntil([&] { return CurrentRun().currentFormPageNumber == number; }));
  }

  // The value box of the first row on the page shown whose prompt reads so, or whose question is that one.
  static GuiNode* ValueRow(StringView prompt, uint16_t questionId = 0) {
    GuiNode* found = nullptr;
    ForEachNode(CurrentRun().currentFormPage, [&](GuiNode* node) {
      if (found != nullptr || !HasItem(*node) || node->item->kind != item_kind::kRowGroup) return;
      const ControlRecord* control = node->item->control;
      if (control == nullptr) return;
      if (questionId != 0 ? control->questionId != questionId
                          : HiiText(reinterpret_cast<HiiHandle>(control->handle), control->prompt) != prompt)
        return;
      for (GuiNode* child = node->firstChild; child != nullptr; child = child->nextSibling) {
        if (HasItem(*child) && child->item->kind == item_kind::kValue) found = child;
      }
    });
    return found;
  }

  // Picks an option of a question's list as the user does: the focus on its box, Enter, Home, the arrows, Enter.
  void Choose(GuiNode* value, StringView option) {
    ASSERT_NE(value, nullptr);
    ASSERT_NE(value->item->options, nullptr);
    const auto& options = value->item->options->options;
    size_t index = 0;
    while (index < options.size() && HiiText(value->item->options->strings, options[index].text) != option) ++index;
    ASSERT_LT(index, options.size()) << "no option " << ToAscii(option);
    CApplication::Instance().SetFocusView(value->View());
    firmware.Press(Key::Enter, Key::Home);
    for (size_t step = 0; step < index; ++step) firmware.Press(Key::Down);
    firmware.Press(Key::Enter);
  }
};

// A disabled option deleted on the Boot page and brought back by "Load Previous Values" is the option it was: still
// disabled, in its place in the list, and the save after it writes it so.
TEST_F(ValuesKeysTest, ADeletedDisabledOptionThatTheUserTakesBackIsSavedDisabledInItsPlace) {
  for (const uint16_t number : {1, 3, 2}) {
    DevicePath path;
    path.Append(AcpiNode{AcpiNode::kPciRootId, 0}).Append(PciNode{0, static_cast<uint8_t>(number)});
    const char16_t* names[] = {u"", u"First Disk", u"Second Disk", u"Third Disk"};
    firmware.runtime.Set(GlobalVariable(LoadOptionName(u"Boot", number)), kPersistentRuntime,
                         BuildLoadOption(number == 3 ? 0 : LOAD_OPTION_ACTIVE, names[number], path, {}));
  }
  firmware.runtime.Set(kBootOrder, kPersistentRuntime, ElementBytes(std::vector<uint16_t>{1, 3, 2}));
  ASSERT_EQ(EnumerateBootOptions(), EFI_SUCCESS);
  const auto numbers = [] {
    std::vector<uint16_t> all;
    for (const BootOptionRecord& record : BootOptions.records) all.push_back(record.number);
    return all;
  };
  const std::vector<uint16_t> listed = numbers();
  ASSERT_THAT(listed, testing::ElementsAre(1, 3, 2));
  Enter();
  auto* post = LocateProtocol<PostInterface>();
  ASSERT_NE(post, nullptr);
  post->MessageBox = Efi([](const char16_t*, const char16_t*, uint8_t, uint8_t*) { return EFI_SUCCESS; });
  OpenPage(FindPageByFormId(kBootFormId));

  Choose(ValueRow(u"Delete Boot Option"), u"Third Disk");
  ASSERT_EQ(FindBootOption(3), nullptr);
  Confirm(Key::F2);  // Load Previous Values
  ASSERT_FALSE(PopupDialog::AnyOpen());
  EXPECT_EQ(numbers(), listed);
  ASSERT_NE(FindBootOption(3), nullptr);
  EXPECT_EQ(FindBootOption(3)->attributes & LOAD_OPTION_ACTIVE, 0u);

  SaveAndReset();
  const ByteVector option = firmware.runtime.Get(GlobalVariable(u"Boot0003"));
  ASSERT_GE(option.size(), 4u);
  EXPECT_EQ(LoadLittleEndian(ByteSpan(option).first(4)), 0u);
  EXPECT_EQ(firmware.runtime.Get(kBootOrder),
            ToVector(ElementBytes(std::vector<uint16_t>{1, 2, 3})));  // the inactive last
}

// A driver's sized question whose default is an expression over another question's value: "Load Optimized Defaults"
// computes it over the loaded default of the other, and F10 routes it to the driver.
TEST_F(ValuesKeysTest, LoadOptimizedDefaultsComputesADriversExpressionDefaultAndTheSaveRoutesIt) {
  constexpr uint16_t kBase = 0x38, kDerived = 0x39;
  constexpr uint16_t kBaseAt = 10, kDerivedAt = 11;
  ValuesDriver driver(false, [](IfrBuilder& ifr) {
    ifr.Numeric(1, 1, {.questionId = kBase, .varStore = 1, .offset = kBaseAt}, numeric_flag::kSize1, 0, 200, 1,
                [&] { ifr.Default(kStandardDefaultId, IfrValueType::Uint8, 7); });
    // default value = the first question's value + 10
    ifr.Numeric(1, 1, {.questionId = kDerived, .varStore = 1, .offset = kDerivedAt}, numeric_flag::kSize1, 0, 200, 1,
                [&] {
                  ifr.DefaultExpression(kStandardDefaultId, IfrValueType::Other, [&] {
                    ifr.QuestionRef(kBase);
                    ifr.Constant(IfrValueType::Uint8, 10);
                    ifr.Operator(IfrOp::Add);
                  });
                });
  });
  driver.store[kBaseAt] = 1;
  driver.store[kDerivedAt] = 2;
  Enter();
  OpenPage(FindPageByForm(driver.Forms(), 1));
  ASSERT_NE(ValueRow({}, kDerived), nullptr);

  Confirm(Key::F5);  // Load Optimized Defaults
  ASSERT_FALSE(PopupDialog::AnyOpen());
  EXPECT_EQ(ItemGetValueForWidget(ValueRow({}, kBase)->item), BoundInteger(7, 1));
  EXPECT_EQ(ItemGetValueForWidget(ValueRow({}, kDerived)->item), BoundInteger(17, 1));

  SaveAndReset();
  EXPECT_EQ(driver.store[kBaseAt], 7);
  EXPECT_EQ(driver.store[kDerivedAt], 17);
}

// Another driver's form set of one form with a question on a store of its own.
ByteVector OtherFormSet(uint8_t tag) {
  const Guid guid = {0x7A41C3E2, 0x5B6D, 0x4E8F, {0x9A, 0x0B, 0x1C, 0x2D, 0x3E, 0x4F, tag, 0x70}};
  IfrBuilder ifr;
  ifr.FormSet(guid, 1, 1, {PlatformSetupClassGuid}, [&] {
    ifr.VarStoreEfi(1, guid, kPersistentBoot, 2, "Other");
    ifr.Form(1, 1, [&] { ifr.Numeric(1, 1, {.questionId = 0x50, .varStore = 1}, numeric_flag::kSize2, 0, 100, 1); });
  });
  Guid list = guid;
  list.data4[7] = 0x71;
  return MakeHiiPackageList(list, {ifr.FormsPackage()});
}

// A form set under the board's own GUID with a form that the setup keeps for itself among its top-level forms.
ByteVector ReservedFormSet() {
  IfrBuilder ifr;
  ifr.FormSet(MainFormSetGuid, 1, 1, {PlatformSetupClassGuid}, [&] {
    ifr.VarStoreEfi(1, "7A41C3E2-5B6D-4E8F-9A0B-1C2D3E4F5A80"_guid, kPersistentBoot, 2, "Reserved");
    ifr.Form(0x2717, 1,
             [&] { ifr.Numeric(1, 1, {.questionId = 0x51, .varStore = 1}, numeric_flag::kSize2, 0, 100, 1); });
  });
  return MakeHiiPackageList("7A41C3E2-5B6D-4E8F-9A0B-1C2D3E4F5A81"_guid, {ifr.FormsPackage()});
}

// Form sets of other drivers come, change and go while setup shows one of the board's pages; the setup loop takes
// each change in. After each, every page that stays keeps its number, a form set replaced by the same forms takes
// back its control slots, a form that the setup keeps for itself is still its own top-level form, and
// "DynamicPageCount" counts the other drivers' form sets in eight bytes.
TEST_F(ValuesKeysTest, OtherDriversFormSetsComeChangeAndGoUnderTheSetupLoopWithPagesInPlace) {
  ValuesDriver driver;
  Enter();
  OpenPage(FindPageByFormId(kBootFormId));
  const uint16_t shown = CurrentRun().currentFormPageNumber;
  const VariableName countName{u"DynamicPageCount", DynamicPageCountGuid};
  const auto count = [&] { return firmware.runtime.Get(countName); };
  const auto pageOf = [](HiiHandle handle) {
    for (uint32_t number = 1; number < Forms().pages.Count(); ++number) {
      const PageRecord* page = Forms().pages.Page(static_cast<uint16_t>(number));
      if (page != nullptr && page->handle == reinterpret_cast<uint64_t>(handle)) return static_cast<uint16_t>(number);
    }
    return kNoPage;
  };
  // Every page's form set and form, by number.
  const auto pages = [] {
    std::vector<std::pair<uint64_t, uint16_t>> all;
    for (uint32_t number = 0; number < Forms().pages.Count(); ++number) {
      const PageRecord* page = Forms().pages.Page(static_cast<uint16_t>(number));
      all.emplace_back(page != nullptr ? page->handle : ~uint64_t{0}, page != nullptr ? page->formId : 0);
    }
    return all;
  };
  const ByteVector first = OtherFormSet(0x61), second = OtherFormSet(0x62), reserved = ReservedFormSet();
  HiiHandle firstHandle = nullptr, secondHandle = nullptr, reservedHandle = nullptr;
  uint64_t counted = 0;
  ASSERT_EQ(count().size(), sizeof(uint64_t));
  std::memcpy(&counted, count().data(), sizeof(counted));

  const struct Step {
    const char* what;
    std::function<void()> change;
    int counts;             // what the change does to the count
    bool sameControlSlots;  // a form set replaced by the same forms
  } steps[] = {
      {"a form set added", [&] { firstHandle = *AddHiiPackageList(first); }, +1, false},
      {"another added", [&] { secondHandle = *AddHiiPackageList(second); }, +1, false},
      {"the values driver's forms replaced by the same", [&] { ASSERT_EQ(driver.RebuildForms(false), EFI_SUCCESS); }, 0,
       true},
      {"...by forms with a question more", [&] { ASSERT_EQ(driver.RebuildForms(true), EFI_SUCCESS); }, 0, false},
      {"the first removed", [&] { ASSERT_EQ(RemoveHiiPackageList(firstHandle), EFI_SUCCESS); }, -1, false},
      {"a reserved form added", [&] { reservedHandle = *AddHiiPackageList(reserved); }, 0, false},
      {"...and replaced", [&] { ASSERT_EQ(UpdateHiiPackageList(reservedHandle, reserved), EFI_SUCCESS); }, 0, true},
  };
  const size_t startPages = pages().size();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    std::vector<std::pair<uint64_t, uint16_t>> before = pages();
    const size_t controls = Forms().controls.UsedSize();
    const uint64_t generation = ListGeneration;
    step.change();
    EXPECT_TRUE(HiiNotificationsPending());  // for the setup loop to take in
    ASSERT_TRUE(firmware.RunUntil([&] { return ListGeneration != generation && !HiiNotificationsPending(); }));
    ASSERT_TRUE(InsideRun());
    EXPECT_EQ(CurrentRun().currentFormPageNumber, shown);
    const std::vector<std::pair<uint64_t, uint16_t>> after = pages();
    ASSERT_GE(after.size(), before.size());
    for (size_t number = 0; number < before.size(); ++number) {
      // A removed form set leaves its page empty; every other page is where it was.
      if (step.counts < 0 && before[number].first == reinterpret_cast<uint64_t>(firstHandle)) {
        EXPECT_EQ(after[number].first, kEmptyPageHandle) << "page " << number;
      } else {
        EXPECT_EQ(after[number], before[number]) << "page " << number;
      }
    }
    if (step.sameControlSlots) EXPECT_EQ(Forms().controls.UsedSize(), controls);
    for (const HiiHandle own : {board::MainFormSetHiiHandle(), reservedHandle}) {
      const uint16_t number = own != nullptr ? pageOf(own) : kNoPage;
      if (number == kNoPage) continue;
      EXPECT_EQ(Forms().pages.Page(number)->flags & (page_flag::kTopLevel | page_flag::kDynamicTopLevel),
                page_flag::kTopLevel);
    }
    counted += step.counts;
    const ByteVector stored = count();
    ASSERT_EQ(stored.size(), sizeof(uint64_t));
    EXPECT_EQ(LoadLittleEndian(stored), counted);
    EXPECT_EQ(*GetVariableValueAs<uint64_t>(kDynamicPageCountVariable, 0), counted);
  }
  EXPECT_EQ(pages().size(), startPages + 3);  // the form sets added have pages of their own
  EXPECT_EQ(pageOf(firstHandle), kNoPage);
  EXPECT_NE(pageOf(secondHandle), kNoPage);
  EXPECT_NE(pageOf(driver.Forms()), kNoPage);
  EXPECT_NE(pageOf(reservedHandle), kNoPage);
  QuitSetup(false);
  ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
}

}  // namespace
}  // namespace foyer::test
