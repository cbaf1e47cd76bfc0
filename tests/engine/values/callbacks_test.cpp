#include "engine/values/callbacks.h"

#include "board/forms/store_layout.h"
#include "engine/expressions/expression.h"
#include "engine/forms/form_parser.h"
#include "engine/forms/page_access.h"
#include "engine/strings/strings.h"
#include "engine/values/config_routing.h"
#include "platform/services/hii_packages.h"
#include "platform/services/ifr_builder.h"
#include "platform/services/system.h"
#include "tests/engine/freed_memory.h"
#include "tests/engine/values/values_fixture.h"
#include "tests/support/values_driver.h"

namespace foyer::test {
namespace {

using Call = ValuesDriver::Call;

constexpr uint8_t kUint16 = 1;

class CallbacksTest : public ValuesTest {
 protected:
  CallbacksTest() {
    RegisterFixedIndexStandIns();
    driver.emplace();
    EXPECT_EQ(ParseAllFormSets(), EFI_SUCCESS);
    EXPECT_EQ(BuildVariableCache(), EFI_SUCCESS);
    store = IndexOf(u"TestStore");
  }

  const ControlRecord& Question(uint16_t id) {
    const ControlRecord* found = nullptr;
    Forms().controls.ForEach([&](uint32_t, ControlRecord& control) {
      if (control.questionId == id && control.Opcode() != nullptr && found == nullptr) found = &control;
    });
    if (found == nullptr) Panic("no such question");
    return *found;
  }

  // The road of an edit: the old value is captured, the new one stored, and the driver told.
  Status Change(uint16_t value) {
    const ControlRecord& number = Question(ValuesDriver::kNumber);
    CapturePendingValue(&number);
    SetVariableValueAs<uint16_t>(store, 0, value);
    return InvokeQuestionCallback(Question(ValuesDriver::kNumber), ValuesDriver::kNumber, EngineAction::Changed);
  }

  uint16_t Cached() { return *GetVariableValueAs<uint16_t>(store, 0); }

  std::optional<ValuesDriver> driver;
  uint32_t store = UINT32_MAX;
};

TEST_F(CallbacksTest, AChangeIsAskedWithTheOldValueCachedAndThenAnnounced) {
  ASSERT_NE(store, UINT32_MAX);
  std::vector<uint16_t> cachedDuringCalls;
  driver->onCallback = [&](const Call&, IfrTypeValue*, BrowserActionRequest*) {
    cachedDuringCalls.push_back(Cached());
    return EFI_SUCCESS;
  };
  ASSERT_EQ(Change(7), EFI_SUCCESS);
  EXPECT_THAT(driver->calls, testing::ElementsAre(Call{BrowserAction::Changing, ValuesDriver::kNumber, kUint16, 7},
                                                  Call{BrowserAction::Changed, ValuesDriver::kNumber, kUint16, 7}));
  EXPECT_THAT(cachedDuringCalls, testing::ElementsAre(0, 7));
  EXPECT_EQ(Cached(), 7);
}

TEST_F(CallbacksTest, TheDriversAnswerToChangingDecidesWhatIsKept) {
  const struct {
    const char* what;
    Status answer;
    std::optional<uint16_t> driverValue;
    BrowserActionRequest request;
    uint16_t kept;
    std::optional<uint16_t> announced;  // the value CHANGED carries, when it is sent
  } cases[] = {
      {"it takes the value", EFI_SUCCESS, std::nullopt, BrowserActionRequest::None, 7, 7},
      {"it puts its own", EFI_SUCCESS, 9, BrowserActionRequest::None, 9, 9},
      {"it does not handle it", EFI_UNSUPPORTED, 9, BrowserActionRequest::None, 7, 7},
      {"it refuses", EFI_ACCESS_DENIED, std::nullopt, BrowserActionRequest::None, 0, std::nullopt},
      {"it discards the form", EFI_SUCCESS, 9, BrowserActionRequest::FormDiscard, 0, 9},
  };
  for (const auto& row : cases) {
    SetVariableValueAs<uint16_t>(store, 0, 0);
    driver->calls.clear();
    driver->onCallback = [&](const Call& call, IfrTypeValue* value, BrowserActionRequest* request) {
      if (call.action != BrowserAction::Changing) return EFI_SUCCESS;
      if (row.driverValue) std::memcpy(value, &*row.driverValue, sizeof(uint16_t));
      *request = row.request;
      return row.answer;
    };
    const Status status = Change(7);
    EXPECT_EQ(status, Failed(row.answer) && row.answer != EFI_UNSUPPORTED ? row.answer : EFI_SUCCESS) << row.what;
    EXPECT_EQ(Cached(), row.kept) << row.what;
    ASSERT_EQ(driver->calls.size(), row.announced ? 2u : 1u) << row.what;
    if (row.announced) EXPECT_EQ(driver->calls[1].value, *row.announced) << row.what;
  }
}

TEST_F(CallbacksTest, AFormLevelRequestSubmitsOrDiscardsTheShownFormPage) {
  CurrentFormPage = Question(ValuesDriver::kNumber).page;
  for (const auto request : {BrowserActionRequest::FormApply, BrowserActionRequest::FormDiscard}) {
    driver->store[0] = driver->store[1] = 0;
    SetVariableValueAs<uint16_t>(store, 0, 0);
    driver->onCallback = [&](const Call& call, IfrTypeValue*, BrowserActionRequest* asked) {
      if (call.action == BrowserAction::Changed) *asked = request;
      return EFI_SUCCESS;
    };
    ASSERT_EQ(Change(7), EFI_SUCCESS);
    const bool applied = request == BrowserActionRequest::FormApply;
    // Applied: the page's value is in the driver's store. Discarded: the cache has the stored value back.
    EXPECT_EQ(LoadLittleEndian(ByteSpan(driver->store).first(2)), applied ? 7u : 0u);
    EXPECT_EQ(Cached(), applied ? 7 : 0);
    EXPECT_TRUE(FormList().empty());
  }
  CurrentFormPage = kFirstFormPage;
}

TEST_F(CallbacksTest, TheFirmwareRevisionDecidesWhichActionsAreSent) {
  const ControlRecord& number = Question(ValuesDriver::kNumber);
  System().header.revision = 0x2000A;
  EXPECT_EQ(InvokeQuestionCallback(number, ValuesDriver::kNumber, EngineAction::Retrieve), EFI_UNSUPPORTED);
  EXPECT_TRUE(driver->calls.empty());
  System().header.revision = 0x2001E;
  EXPECT_EQ(InvokeQuestionCallback(number, ValuesDriver::kNumber, static_cast<EngineAction>(6)), EFI_UNSUPPORTED);
  EXPECT_EQ(InvokeQuestionCallback(number, ValuesDriver::kNumber, EngineAction::Retrieve), EFI_SUCCESS);
  EXPECT_EQ(driver->calls.size(), 1u);
}

TEST_F(CallbacksTest, AValueCapturedForOneQuestionNeverReachesAnother) {
  CapturePendingValue(&Question(ValuesDriver::kCount));
  SetVariableValueAs<uint16_t>(store, 0, 7);
  ASSERT_EQ(InvokeQuestionCallback(Question(ValuesDriver::kNumber), ValuesDriver::kNumber, EngineAction::Changed),
            EFI_SUCCESS);
  EXPECT_EQ(Cached(), 7);
  EXPECT_EQ(driver->calls[0].value, 7u);
}

TEST_F(CallbacksTest, APassOverAllPagesReachesEveryInteractiveQuestion) {
  const ScopedConditionMode running(ConditionModeSetting::RunTime);  // as while setup runs
  CallAllPageCallbacks(EngineAction::Retrieve);
  EXPECT_THAT(driver->calls, testing::ElementsAre(Call{BrowserAction::Retrieve, ValuesDriver::kNumber, kUint16, 0},
                                                  Call{BrowserAction::Retrieve, ValuesDriver::kCount, kUint16, 5}));
  EXPECT_FALSE(CallbackActive);
  EXPECT_FALSE(ConfigCallActive);
}

TEST_F(CallbacksTest, ANameValueItemIsReadFromItsDriverAndRoutedBack) {
  const uint32_t item = IndexOf(u"Count");
  ASSERT_NE(item, UINT32_MAX);
  EXPECT_EQ(*GetVariableValueAs<uint16_t>(item, 0), 5);
  const uint16_t seven = 7;
  ASSERT_EQ(WriteVariableByIndex(item, BytesOf(seven)), EFI_SUCCESS);
  EXPECT_EQ(driver->count, 7);
}

TEST_F(CallbacksTest, ASetupPasswordIsStoredOnlyAsTypedAndOnlyEncoded) {
  // A driver's question over the setup passwords, the administrator's field first.
  LanguageList = {{"en-US"}};
  IfrBuilder ifr;
  ifr.FormSet("2E4A6C8E-1B3D-4F5A-8C7E-9D0B1A2C3E41"_guid, 1, 1, {PlatformSetupClassGuid}, [&] {
    ifr.VarStore(1, board::kPasswordVarStore.guid, board::kPasswordVarStore.name, board::kPasswordVarStore.size);
    ifr.Form(1, 1, [&] {
      ifr.Password(1, 1, {.questionId = 0x80, .varStore = 1, .flags = question_flag::kCallback}, 0, 20);
    });
  });
  ByteWriter strings;
  constexpr uint32_t kHeaderSize = 4 + 4 + 4 + 32 + 2 + 6;
  strings.Write(kHeaderSize).Write(kHeaderSize).Zeros(32).Write(StringId{1}).WriteAsciiString("en-US");
  strings.Write(uint8_t{0x14}).WriteUcs2String(u"Administrator").Write(uint8_t{0});
  const ByteVector forms = ifr.FormsPackage(), texts = MakeHiiPackage(HiiPackageType::Strings, strings.View());
  const HiiHandle list =
      *AddHiiPackageList(MakeHiiPackageList("2E4A6C8E-1B3D-4F5A-8C7E-9D0B1A2C3E42"_guid, {forms, texts}),
                         *GetPackageListDriver(driver->Forms()));
  // The driver answers with a text of its own.
  driver->onCallback = [&](const Call& call, IfrTypeValue* value, BrowserActionRequest*) {
    if (call.questionId == 0x80 && call.action == BrowserAction::Changing) {
      const StringId answer = NewStringAllLanguages(list, u"clear");
      std::memcpy(value, &answer, sizeof(answer));
    }
    return EFI_SUCCESS;
  };
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  const ControlRecord& password = Question(0x80);
  ASSERT_EQ(password.variable, kPasswordVariable);
  const auto field = [] {
    ByteVector bytes(40);
    EXPECT_EQ(GetVariableValue(kPasswordVariable, 0, bytes.size(), bytes.data()), EFI_SUCCESS);
    return bytes;
  };
  const ByteVector before(40, 0xA5);  // an encoded password
  ASSERT_EQ(SetVariableValue(kPasswordVariable, 0, before.size(), before.data()), EFI_SUCCESS);

  // Nothing typed: the driver's answer is not stored over the encoded field.
  ASSERT_EQ(InvokeQuestionCallback(password, 0x80, EngineAction::Changed), EFI_SUCCESS);
  EXPECT_EQ(field(), before);

  CapturePendingText(&password, u"secret");
  ASSERT_EQ(InvokeQuestionCallback(Question(0x80), 0x80, EngineAction::Changed), EFI_SUCCESS);
  const ByteVector typed = field();
  EXPECT_NE(typed, ByteVector(40));
  EXPECT_FALSE(SameBytes(ByteSpan(typed).first(12), ElementBytes(StringView(u"secret"))));  // never clear text
  EXPECT_FALSE(SameBytes(ByteSpan(typed).first(10), ElementBytes(StringView(u"clear"))));

  driver->onCallback = nullptr;  // it takes what was typed
  {
    // No copy of what was typed stays behind in memory that the call gives back.
    constexpr std::u16string_view kTyped = u"LongerSecret42";
    const FreedMemoryWatch watch(kTyped);
    CapturePendingText(&password, kTyped);
    ASSERT_EQ(InvokeQuestionCallback(Question(0x80), 0x80, EngineAction::Changed), EFI_SUCCESS);
    EXPECT_EQ(watch.Sightings(), 0);
  }
  CapturePendingText(&password, u"");  // a cleared password
  ASSERT_EQ(InvokeQuestionCallback(Question(0x80), 0x80, EngineAction::Changed), EFI_SUCCESS);
  EXPECT_EQ(field(), ByteVector(40));
}

TEST_F(CallbacksTest, ADateKeptInTheAlarmIsSentFromTheAlarmAndNoVariableIsTouched) {
  IfrBuilder ifr;
  ifr.FormSet("2E4A6C8E-1B3D-4F5A-8C7E-9D0B1A2C3E43"_guid, 1, 1, {PlatformSetupClassGuid}, [&] {
    ifr.Form(1, 1, [&] {
      ifr.Date(1, 1, {.questionId = 0x81, .flags = question_flag::kCallback}, date_time_flag::kStorageWakeup);
    });
  });
  ASSERT_TRUE(AddHiiPackageList(MakeHiiPackageList("2E4A6C8E-1B3D-4F5A-8C7E-9D0B1A2C3E44"_guid, {ifr.FormsPackage()}),
                                *GetPackageListDriver(driver->Forms())));
  ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  const ControlRecord& date = Question(0x81);
  const ByteVector before = ToVector(CurrentValues()->Value(date.variable));
  ASSERT_EQ(InvokeQuestionCallback(date, 0x81, EngineAction::Changed), EFI_SUCCESS);
  // 2026-01-01, as the alarm holds it.
  ASSERT_EQ(driver->calls.size(), 2u);
  EXPECT_EQ(driver->calls[0].value, 0x010107EAu);
  EXPECT_EQ(ToVector(CurrentValues()->Value(date.variable)), before);
}

TEST_F(CallbacksTest, AnActionSendsItsConfigurationStringToRouting) {
  const ControlRecord& apply = Question(ValuesDriver::kApply);
  const String configuration = *GetConfigHeader(*FindVariableRecord(store)) + u"&OFFSET=6&WIDTH=1&VALUE=5A";
  ASSERT_NE(SetStringForLanguage(driver->Forms(), ValuesDriver::kApplyConfiguration, "en-US", configuration),
            kInvalidStringId);
  ASSERT_EQ(ApplyRefConfigString(apply), EFI_SUCCESS);
  EXPECT_EQ(driver->store[6], 0x5A);
  EXPECT_FALSE(ConfigCallActive);
}

}  // namespace
}  // namespace foyer::test
