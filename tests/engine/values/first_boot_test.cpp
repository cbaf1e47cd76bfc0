#include "engine/values/first_boot.h"

#include "board/forms/main_form_set.h"
#include "driver/driver.h"
#include "engine/forms/form_parser.h"
#include "engine/values/defaults.h"
#include "engine/values/form_browser.h"
#include "platform/services/hii_packages.h"
#include "platform/services/ifr_builder.h"
#include "tests/engine/values/values_fixture.h"

namespace foyer::test {
namespace {

// A question of the board's "Setup" store whose default only an expression gives.
class FirstBootTest : public ValuesTest {
 protected:
  static constexpr uint16_t kComputed = 300, kDerived = 301;

  FirstBootTest() {
    EXPECT_EQ(RemoveHiiPackageList(board::MainFormSetHiiHandle()), EFI_SUCCESS);
    RegisterFixedIndexStandIns();
    IfrBuilder ifr;
    ifr.FormSet("5C1D2E3F-4A5B-4C6D-8E7F-901A2B3C4D6E"_guid, 2, 3, {PlatformSetupClassGuid}, [&] {
      ifr.VarStore(1, kSetupStore.guid, "Setup", kSetupStore.size);
      // Another driver's top form counts as dynamic, whose defaults wait for setup; its sub-forms do not.
      // A REF's default names a form, not a value of any variable.
      ifr.Form(1, 4, [&] {
        ifr.Goto(2, 7, 8, {.questionId = 0x41}, [&] { ifr.Default(kStandardDefaultId, IfrValueType::Ref, 0x4243); });
      });
      ifr.Form(2, 4, [&] {
        ifr.Numeric(5, 6, {.questionId = 0x40, .varStore = 1, .offset = kComputed}, numeric_flag::kSize1, 0, 200, 1,
                    [&] {
                      // A CONDITIONAL is only known at run time.
                      ifr.DefaultExpression(kStandardDefaultId, IfrValueType::Uint8, [&] {
                        ifr.Operator(IfrOp::True);
                        ifr.Constant(IfrValueType::Uint8, 42);
                        ifr.Constant(IfrValueType::Uint8, 42);
                        ifr.Operator(IfrOp::Conditional);
                      });
                    });
        // default value = the first question's value + 10, of no type of its own: the question's width gives it.
        ifr.Numeric(5, 6, {.questionId = 0x42, .varStore = 1, .offset = kDerived}, numeric_flag::kSize1, 0, 200, 1,
                    [&] {
                      ifr.DefaultExpression(kStandardDefaultId, IfrValueType::Other, [&] {
                        ifr.QuestionRef(0x40);
                        ifr.Constant(IfrValueType::Uint8, 10);
                        ifr.Operator(IfrOp::Add);
                      });
                    });
      });
    });
    EXPECT_TRUE(AddHiiPackageList(MakeHiiPackageList("5C1D2E3F-4A5B-4C6D-8E7F-901A2B3C4D6F"_guid, {ifr.FormsPackage()}),
                                  board::SetupStoresHandle()));
  }

  uint8_t Stored(uint16_t offset = kComputed) const {
    return firmware.runtime.Get({u"Setup", kSetupStore.guid}).at(offset);
  }
};

TEST_F(FirstBootTest, AnExpressionDefaultIsStoredOnceAndAsksForOneReset) {
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  ASSERT_EQ(LoadDefaultBuffers(), EFI_SUCCESS);
  EXPECT_EQ(Stored(), 42);
  EXPECT_EQ(firmware.runtime.Find(kFirstBootEvaluatedMarker)->value, ByteVector(8));
  EXPECT_EQ(firmware.runtime.Find(kFirstBootEvaluatedMarker)->attributes, kPersistentBoot);
  for (const VariableCache* cache : {OptimalDefaults(), FailSafeDefaults()})
    EXPECT_NE(ReadAt<uint16_t>(cache->Value(0), 0).ValueOr(0), 0x4243);

  // The next boot leaves the stored value alone.
  ByteVector setup = firmware.runtime.Get({u"Setup", kSetupStore.guid});
  setup[kComputed] = 7;
  firmware.runtime.Set({u"Setup", kSetupStore.guid}, kPersistentBoot, setup);
  ASSERT_EQ(LoadDefaultBuffers(), EFI_SUCCESS);
  EXPECT_EQ(Stored(), 7);
}

TEST_F(FirstBootTest, AnotherDriversFormsShownBySendFormAreNeverAFirstBoot) {
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  ShownHandleList().push_back(board::MainFormSetHiiHandle());  // any form set: only whether one is shown counts
  ASSERT_EQ(LoadDefaultBuffers(), EFI_SUCCESS);
  ShownHandleList().clear();
  EXPECT_EQ(Stored(), 0);
  EXPECT_FALSE(VariableExists(kFirstBootEvaluatedMarker));
  EXPECT_FALSE(VariableExists(kFirstBootMarker));
}

TEST_F(FirstBootTest, TheTriggerEvaluatesWithoutSetupAndResetsOnlyWhenTheMarkerStuck) {
  ASSERT_EQ(RegisterFirstBootDefaultsNotify(), EFI_SUCCESS);
  firmware.FailWritesTo(u"EvaluateDefaults4FirstBoot", EFI_DEVICE_ERROR);
  Handle handle = nullptr;
  ASSERT_EQ(InstallInterface(handle, kFirstBootTriggerProtocol, nullptr), EFI_SUCCESS);
  EXPECT_EQ(Stored(), 42);
  EXPECT_FALSE(firmware.WasReset());  // the marker could not be stored: a reset would come back every boot
}

// Foyer's own start listens for the platform's word; the first boot then stores every expression default, a sized
// question's untyped one too, and resets once.
TEST_F(FirstBootTest, TheDriversStartEvaluatesTheExpressionDefaultsWhenThePlatformSaysSo) {
  ASSERT_EQ(firmware.StartImage(StartFoyer), EFI_SUCCESS);
  EXPECT_FALSE(VariableExists(kFirstBootEvaluatedMarker));
  Handle handle = nullptr;
  ASSERT_EQ(InstallInterface(handle, kFirstBootTriggerProtocol, nullptr), EFI_SUCCESS);
  EXPECT_EQ(Stored(), 42);
  EXPECT_EQ(Stored(kDerived), 42 + 10);
  EXPECT_TRUE(VariableExists(kFirstBootEvaluatedMarker));
  EXPECT_TRUE(firmware.WasReset());
}

// A page of the board's "Setup" with a number, a text and a reset button.
class ResetButtonTest : public ValuesTest {
 protected:
  static constexpr uint16_t kNumber = 310, kText = 320;
  static constexpr StringId kDefaultText = 2;

  ResetButtonTest() {
    EXPECT_EQ(RemoveHiiPackageList(board::MainFormSetHiiHandle()), EFI_SUCCESS);
    RegisterFixedIndexStandIns();
    IfrBuilder ifr;
    ifr.FormSet("5C1D2E3F-4A5B-4C6D-8E7F-901A2B3C4D70"_guid, 1, 1, {PlatformSetupClassGuid}, [&] {
      ifr.VarStore(1, kSetupStore.guid, "Setup", kSetupStore.size);
      ifr.Form(1, 1, [&] { ifr.Goto(2, 1, 1, {.questionId = 0x41}); });
      ifr.Form(2, 1, [&] {
        ifr.Numeric(1, 1, {.questionId = 0x42, .varStore = 1, .offset = kNumber}, numeric_flag::kSize1, 0, 200, 1, [&] {
          ifr.Default(kStandardDefaultId, IfrValueType::Uint8, 5);
          ifr.Default(kManufacturingDefaultId, IfrValueType::Uint8, 6);
        });
        // Four characters of room for a text of three.
        ifr.String(1, 1, {.questionId = 0x43, .varStore = 1, .offset = kText}, 0, 4,
                   [&] { ifr.Default(kStandardDefaultId, IfrValueType::String, kDefaultText); });
        ifr.ResetButton(1, 1, kStandardDefaultId);
      });
    });
    const auto strings = [](std::string_view language, std::initializer_list<StringView> texts) {
      constexpr uint8_t kUcs2Block = 0x14, kEndBlock = 0;
      const auto header = static_cast<uint32_t>(4 + 4 + 4 + 32 + 2 + language.size() + 1);
      ByteWriter body;
      body.Write(header).Write(header).Zeros(32).Write(StringId{1}).WriteAsciiString(language);
      for (const StringView text : texts) body.Write(kUcs2Block).WriteUcs2String(text);
      body.Write(kEndBlock);
      return MakeHiiPackage(HiiPackageType::Strings, body.View());
    };
    // The prompt also has a keyword, as a question that a kept configuration may name.
    const ByteVector english = strings("en-US", {u"Title", u"XYZ"}), keywords = strings("X-VORN", {u"Title"});
    EXPECT_TRUE(AddHiiPackageList(
        MakeHiiPackageList("5C1D2E3F-4A5B-4C6D-8E7F-901A2B3C4D71"_guid, {ifr.FormsPackage(), english, keywords}),
        board::SetupStoresHandle()));
    EXPECT_EQ(ParseAllFormSets(), EFI_SUCCESS);
    EXPECT_EQ(BuildVariableCache(), EFI_SUCCESS);
  }

  static const ControlRecord& Button() {
    const ControlRecord* found = nullptr;
    Forms().controls.ForEach([&](uint32_t, ControlRecord& control) {
      if (control.Is(ControlType::ResetButton) && control.handle != 0) found = &control;
    });
    if (found == nullptr) Panic("no reset button");
    return *found;
  }
};

TEST_F(ResetButtonTest, AResetButtonLoadsItsDefaultsAndATextDefaultAsItsText) {
  const uint32_t setup = IndexOf(u"Setup");
  for (uint32_t at = kText; at <= kText + 8; ++at) SetVariableValueAs<uint8_t>(setup, at, 0xEE);
  SetVariableValueAs<uint8_t>(setup, kNumber, 99);
  ASSERT_EQ(LoadFormDefaults(Button(), kStandardDefaultId), EFI_SUCCESS);
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(setup, kNumber), 5);
  // The text, not its string id, padded with zeros to the question's eight bytes; the byte after is not touched.
  ByteVector text(9);
  ASSERT_EQ(GetVariableValue(setup, kText, text.size(), text.data()), EFI_SUCCESS);
  EXPECT_EQ(text, (ByteVector{'X', 0, 'Y', 0, 'Z', 0, 0, 0, 0xEE}));
  ASSERT_EQ(LoadFormDefaults(Button(), kManufacturingDefaultId), EFI_SUCCESS);
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(setup, kNumber), 6);
}

TEST_F(ResetButtonTest, AFirstBootStoresATextDefaultUnlessAKeptConfigurationNamesIt) {
  const auto storedText = [this] {
    return ToVector(ByteSpan(firmware.runtime.Get({u"Setup", kSetupStore.guid})).subspan(kText, 8));
  };
  const auto storeText = [this](uint8_t first) {
    ByteVector setup = firmware.runtime.Get({u"Setup", kSetupStore.guid});
    setup[kText] = first;
    firmware.runtime.Set({u"Setup", kSetupStore.guid}, kPersistentBoot, setup);
  };
  const ByteVector xyz{'X', 0, 'Y', 0, 'Z', 0, 0, 0};
  ASSERT_EQ(LoadDefaultBuffers(), EFI_SUCCESS);
  EXPECT_EQ(storedText(), xyz);
  EXPECT_EQ(firmware.runtime.Find(kFirstBootMarker)->value, ByteVector(8));
  EXPECT_EQ(firmware.runtime.Find(kFirstBootMarker)->attributes, kPersistentBoot);

  const struct {
    bool firstBoot, configPreserved;
    bool written;
  } cases[] = {{false, false, false}, {true, true, false}, {true, false, true}};
  for (const auto& row : cases) {
    storeText('Q');
    if (row.firstBoot) DeleteVariable(kFirstBootMarker);
    if (row.configPreserved) firmware.runtime.Set(kConfigPreservedVariable, kPersistentBoot, ByteVector{1});
    ASSERT_EQ(LoadDefaultBuffers(), EFI_SUCCESS);
    EXPECT_EQ(storedText()[0], row.written ? 'X' : 'Q') << row.firstBoot << row.configPreserved;
    DeleteVariable(kConfigPreservedVariable);
  }
}

}  // namespace
}  // namespace foyer::test
