#include "engine/values/first_boot.h"

#include "board/forms/main_form_set.h"
#include "engine/forms/form_parser.h"
#include "engine/values/defaults.h"
#include "platform/services/ifr_builder.h"
#include "tests/engine/values/values_fixture.h"

namespace foyer::test {
namespace {

// A question of the board's "Setup" store whose default only an expression gives.
class FirstBootTest : public ValuesTest {
 protected:
  static constexpr uint16_t kComputed = 300;

  FirstBootTest() {
    EXPECT_EQ(RemoveHiiPackageList(board::MainFormSetHiiHandle()), EFI_SUCCESS);
    RegisterFixedIndexStandIns();
    IfrBuilder ifr;
    ifr.FormSet("5C1D2E3F-4A5B-4C6D-8E7F-901A2B3C4D6E"_guid, 2, 3, {PlatformSetupClassGuid}, [&] {
      ifr.VarStore(1, kSetupStore.guid, "Setup", kSetupStore.size);
      // Another driver's top form counts as dynamic, whose defaults wait for setup; its sub-forms do not.
      ifr.Form(1, 4, [&] { ifr.Goto(2, 7, 8, {.questionId = 0x41}); });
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
      });
    });
    EXPECT_TRUE(AddHiiPackageList(MakeHiiPackageList("5C1D2E3F-4A5B-4C6D-8E7F-901A2B3C4D6F"_guid, {ifr.FormsPackage()}),
                                  board::SetupStoresHandle()));
  }

  uint8_t Stored() const { return firmware.runtime.Get({u"Setup", kSetupStore.guid}).at(kComputed); }
};

TEST_F(FirstBootTest, AnExpressionDefaultIsStoredOnceAndAsksForOneReset) {
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  ASSERT_EQ(LoadDefaultBuffers(), EFI_SUCCESS);
  EXPECT_EQ(Stored(), 42);
  EXPECT_TRUE(FirstBootResetNeeded());
  EXPECT_EQ(firmware.runtime.Find(kFirstBootEvaluatedMarker)->value, ByteVector(8));
  EXPECT_EQ(firmware.runtime.Find(kFirstBootEvaluatedMarker)->attributes, kPersistentBoot);

  // The next boot leaves the stored value alone.
  ByteVector setup = firmware.runtime.Get({u"Setup", kSetupStore.guid});
  setup[kComputed] = 7;
  firmware.runtime.Set({u"Setup", kSetupStore.guid}, kPersistentBoot, setup);
  ASSERT_EQ(LoadDefaultBuffers(), EFI_SUCCESS);
  EXPECT_EQ(Stored(), 7);
}

TEST_F(FirstBootTest, TheTriggerEvaluatesWithoutSetupAndResetsOnlyWhenTheMarkerStuck) {
  ASSERT_EQ(RegisterFirstBootDefaultsNotify(), EFI_SUCCESS);
  firmware.FailWritesTo(u"EvaluateDefaults4FirstBoot", EFI_DEVICE_ERROR);
  Handle handle = nullptr;
  ASSERT_EQ(InstallInterface(handle, kFirstBootTriggerProtocol, nullptr), EFI_SUCCESS);
  EXPECT_EQ(Stored(), 42);
  EXPECT_FALSE(firmware.WasReset());  // the marker could not be stored: a reset would come back every boot
}

}  // namespace
}  // namespace foyer::test
