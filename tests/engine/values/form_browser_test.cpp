#include "engine/values/form_browser.h"

#include "engine/forms/form_parser.h"
#include "engine/upcalls.h"
#include "engine/values/callbacks.h"
#include "guisetup/core/gui_setup.h"
#include "platform/services/protocol.h"
#include "tests/engine/values/values_fixture.h"
#include "tests/support/values_driver.h"

namespace foyer::test {
namespace {

class FormBrowserTest : public ValuesTest {
 protected:
  FormBrowserTest() {
    RegisterFixedIndexStandIns();
    driver.emplace();
    EXPECT_EQ(InstallEngineFormBrowser(), EFI_SUCCESS);
    EXPECT_EQ(ParseAllFormSets(), EFI_SUCCESS);
    EXPECT_EQ(BuildVariableCache(), EFI_SUCCESS);
    store = IndexOf(u"TestStore");
  }

  // Runs `during` inside the driver's callback of a RETRIEVE of the question, as a driver would call the browser.
  void InsideCallback(const std::function<void(FormBrowser2Protocol&)>& during,
                      uint16_t questionId = ValuesDriver::kNumber) {
    driver->onCallback = [&](const ValuesDriver::Call&, IfrTypeValue*, BrowserActionRequest*) {
      during(*LocateProtocol<FormBrowser2Protocol>());
      return EFI_SUCCESS;
    };
    const ControlRecord* number = nullptr;
    Forms().controls.ForEach([&](uint32_t, ControlRecord& control) {
      if (control.questionId == questionId && number == nullptr) number = &control;
    });
    ASSERT_NE(number, nullptr);
    InvokeQuestionCallback(*number, questionId, EngineAction::Retrieve);
  }

  std::optional<ValuesDriver> driver;
  uint32_t store = UINT32_MAX;
};

TEST_F(FormBrowserTest, ADriverReadsAndWritesTheBrowsersCopyOnlyFromItsCallback) {
  FormBrowser2Protocol& browser = *LocateProtocol<FormBrowser2Protocol>();
  String text = u"OFFSET=2&WIDTH=1&VALUE=7F";
  size_t size = 0;
  EXPECT_EQ(browser.BrowserCallback(&browser, &size, text.data(), false, &ValuesDriver::kStoreGuid, u"TestStore"),
            EFI_UNSUPPORTED);

  InsideCallback([&](FormBrowser2Protocol& inside) {
    EXPECT_EQ(inside.BrowserCallback(&inside, &size, text.data(), false, &ValuesDriver::kStoreGuid, u"TestStore"),
              EFI_SUCCESS);
    // Without a GUID, the variable of the question being called back.
    String beyond = u"OFFSET=F&WIDTH=2&VALUE=0101";
    EXPECT_EQ(inside.BrowserCallback(&inside, &size, beyond.data(), false, nullptr, nullptr), EFI_INVALID_PARAMETER);

    size = 0;
    ASSERT_EQ(inside.BrowserCallback(&inside, &size, nullptr, true, &ValuesDriver::kStoreGuid, u"TestStore"),
              EFI_BUFFER_TOO_SMALL);
    String answer(size / sizeof(char16_t), u'\0');
    ASSERT_EQ(inside.BrowserCallback(&inside, &size, answer.data(), true, &ValuesDriver::kStoreGuid, u"TestStore"),
              EFI_SUCCESS);
    EXPECT_EQ(answer.size() * sizeof(char16_t), size);
    EXPECT_TRUE(StringView(answer.c_str()).starts_with(u"OFFSET=0&WIDTH=10&VALUE=")) << ToAscii(answer);
  });
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(store, 2), 0x7F);
  EXPECT_TRUE(UnsavedValuesFlag);
}

// A driver called back for a question that stores nothing (an action, a goto) and asks without a store's name gets
// its form set's store, as it does for its other questions.
TEST_F(FormBrowserTest, ADriverAskingWithoutAStoreForAQuestionThatStoresNothingGetsItsFormSetsStore) {
  SetVariableValueAs<uint8_t>(store, 2, 0x5A);
  bool asked = false;
  InsideCallback(
      [&](FormBrowser2Protocol& inside) {
        asked = true;
        size_t size = 0;
        ASSERT_EQ(inside.BrowserCallback(&inside, &size, nullptr, true, nullptr, nullptr), EFI_BUFFER_TOO_SMALL);
        String answer(size / sizeof(char16_t), u'\0');
        ASSERT_EQ(inside.BrowserCallback(&inside, &size, answer.data(), true, nullptr, nullptr), EFI_SUCCESS);
        EXPECT_TRUE(StringView(answer.c_str()).starts_with(u"OFFSET=0&WIDTH=10&VALUE=")) << ToAscii(answer);
        String text = u"OFFSET=3&WIDTH=1&VALUE=6B";
        size = 0;
        EXPECT_EQ(inside.BrowserCallback(&inside, &size, text.data(), false, nullptr, nullptr), EFI_SUCCESS);
      },
      ValuesDriver::kApply);
  EXPECT_TRUE(asked);
  EXPECT_EQ(*GetVariableValueAs<uint8_t>(store, 3), 0x6B);
}

TEST_F(FormBrowserTest, ABadTextToStoreIsRefusedWholeAndChangesNothing) {
  const char16_t* const texts[] = {
      u"OFFSET=2&WIDTH=FFFFFFFFFFFFFFFF&VALUE=7F",  // a width that would wrap the end
      u"OFFSET=FFFFFFFF&WIDTH=2&VALUE=0101",        // an offset far past the variable
      u"OFFSET=F&WIDTH=2&VALUE=0101",               // one byte past its end
      u"OFFSET=2&WIDTH=0&VALUE=7F",
      u"OFFSET=2&WIDTH=1",
      u"OFFSET=2&WIDTH=1&VALUE=",
      u"OFFSET=2&WIDTH=1&VALUE=7F7F",  // more digits than the width holds
      u"OFFSET=&WIDTH=1&VALUE=7F",
      u"OFFSET=2&VALUE=7F",
      u"OFFSET=123456789&WIDTH=1&VALUE=7F",
      u"WIDTH=1&VALUE=7F",
      u"OFFSET=2&WIDTH=1&VALUE=7F&OFFSET=3&WIDTH=FFFFFFFFFFFFFFFF&VALUE=7F",  // a good block, then a bad one
  };
  const Bytes before = CopyCachedVariable(store);
  InsideCallback([&](FormBrowser2Protocol& inside) {
    for (const char16_t* text : texts) {
      String copy(text);
      size_t size = (copy.size() + 1) * sizeof(char16_t);
      EXPECT_EQ(inside.BrowserCallback(&inside, &size, copy.data(), false, &ValuesDriver::kStoreGuid, u"TestStore"),
                EFI_INVALID_PARAMETER)
          << ToAscii(copy);
    }
  });
  const Bytes after = CopyCachedVariable(store);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin(), after.end()));
}

TEST_F(FormBrowserTest, ARetrieveReadsTheCallersTextOnlyWithinItsSize) {
  InsideCallback([&](FormBrowser2Protocol& inside) {
    // No terminator within the size: the whole variable is answered, and nothing past the buffer is read.
    std::vector<char16_t> unterminated = {u'O', u'F', u'F', u'S'};
    size_t size = unterminated.size() * sizeof(char16_t);
    ASSERT_EQ(
        inside.BrowserCallback(&inside, &size, unterminated.data(), true, &ValuesDriver::kStoreGuid, u"TestStore"),
        EFI_BUFFER_TOO_SMALL);
    size_t whole = 0;
    ASSERT_EQ(inside.BrowserCallback(&inside, &whole, nullptr, true, &ValuesDriver::kStoreGuid, u"TestStore"),
              EFI_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, whole);

    // A request that lies within the size is answered block by block.
    String request = u"OFFSET=2&WIDTH=1&VALUE=00&OFFSET=4&WIDTH=2&VALUE=0000";
    request.resize(64, u'\0');
    size = request.size() * sizeof(char16_t);
    ASSERT_EQ(inside.BrowserCallback(&inside, &size, request.data(), true, &ValuesDriver::kStoreGuid, u"TestStore"),
              EFI_SUCCESS);
    const StringView answer(request.c_str());
    EXPECT_TRUE(answer.starts_with(u"OFFSET=2&WIDTH=1&VALUE=")) << ToAscii(answer);
    EXPECT_NE(answer.find(u"&OFFSET=4&WIDTH=2&VALUE="), StringView::npos) << ToAscii(answer);
  });
}

TEST_F(FormBrowserTest, AnotherDriversFormBrowserIsRemovedOnlyWhenItIsTheOnlyOne) {
  UninstallEngineFormBrowser();
  FormBrowser2Protocol first{}, second{};
  Handle firstHandle = nullptr, secondHandle = nullptr;
  ASSERT_EQ(InstallProtocol(firstHandle, first), EFI_SUCCESS);
  ASSERT_EQ(InstallProtocol(secondHandle, second), EFI_SUCCESS);
  RemoveOtherFormBrowser();
  EXPECT_EQ(LocateHandles<FormBrowser2Protocol>().size(), 2u);

  UninstallProtocol(secondHandle, second);
  EXPECT_EQ(InstallEngineFormBrowser(), EFI_SUCCESS);
  EXPECT_EQ(LocateProtocol<FormBrowser2Protocol>(), &EngineFormBrowser());
  EXPECT_EQ(LocateHandles<FormBrowser2Protocol>().size(), 1u);
}

TEST_F(FormBrowserTest, ASendFormOutsideSetupPreparesThePostScreenAndLeavesNoShownList) {
  HiiHandle handles[] = {driver->Forms()};
  FormBrowser2Protocol& browser = *LocateProtocol<FormBrowser2Protocol>();
  Status result = EFI_NOT_READY;
  firmware.Start([&] { result = browser.SendForm(&browser, handles, 1, nullptr, 0, nullptr, nullptr); });
  ASSERT_TRUE(firmware.RunUntil([] { return gui::InsideRun(); }));
  EXPECT_TRUE(PostScreenInitialised());
  gui::QuitSetup(false);
  ASSERT_TRUE(firmware.RunUntil([this] { return !firmware.Running(); }));
  EXPECT_EQ(result, EFI_SUCCESS);
  EXPECT_TRUE(ShownHandleList().empty());
  EXPECT_FALSE(Forms().shownHandleList.has_value());
  EXPECT_FALSE(firmware.WasReset());
}

TEST_F(FormBrowserTest, ANestedSendFormLeavesTheOuterSetupAsItWas) {
  SetupActiveFlag = true;  // as while setup is shown
  SetVariableValueAs<uint16_t>(store, 4, 0x1234);
  ResetRequiredFlag = true;  // the outer setup's: a nested call neither resets nor forgets it
  const uint8_t* pages = Forms().pages.Block().data();
  InsideCallback([&](FormBrowser2Protocol& inside) {
    HiiHandle handles[] = {nullptr, driver->Forms()};
    firmware.runtime.Set({u"DynamicPageCount", DynamicPageCountGuid}, kVolatileBoot, ByteVector(8, 0x77));
    // The setup around this callback is none of the graphical ones, so no graphical one nests in it.
    EXPECT_EQ(inside.SendForm(&inside, handles, 2, nullptr, 0, nullptr, nullptr), EFI_NOT_READY);
    EXPECT_EQ(inside.SendForm(&inside, handles, 0, nullptr, 0, nullptr, nullptr), EFI_INVALID_PARAMETER);
  });
  EXPECT_EQ(SetupContextDepth(), 0u);
  EXPECT_EQ(Forms().pages.Block().data(), pages);
  EXPECT_EQ(*GetVariableValueAs<uint16_t>(store, 4), 0x1234);
  EXPECT_TRUE(UnsavedValuesFlag);
  EXPECT_TRUE(SetupActiveFlag);
  EXPECT_TRUE(ResetRequiredFlag);
  EXPECT_FALSE(firmware.WasReset());
  EXPECT_TRUE(ShownHandleList().empty());
  // Other drivers read the outer setup's counts again.
  EXPECT_EQ(ReadAt<uint64_t>(firmware.runtime.Get({u"DynamicPageCount", DynamicPageCountGuid}), 0).ValueOr(9),
            Forms().dynamicPageCount);
}

}  // namespace
}  // namespace foyer::test
