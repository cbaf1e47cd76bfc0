#include "widgets/controls/applet_host.h"

#include "board/keypad/keypad.h"
#include "platform/protocols/pointer_device.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "tests/widgets/controls_fixture.h"
#include "widgets/controls/applet_window.h"
#include "widgets/controls/edit_box.h"
#include "widgets/core/compositor.h"
#include "widgets/core/gui_root.h"

namespace foyer::test {
namespace {

// The board's pointer as the applet sees it through the host: a position and a button state that the test sets.
struct FakePointer {
  int32_t x = 0, y = 0;
  uint32_t state = PointerDeviceProtocol::kIdle;
};
FakePointer fake;

class AppletHostTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    fake = {};
    device_.GetPosition = Efi([](PointerDeviceProtocol*, int32_t* x, int32_t* y, int32_t* z) {
      *x = fake.x;
      *y = fake.y;
      *z = 0;
      return EFI_SUCCESS;
    });
    device_.GetButtonState = Efi([](PointerDeviceProtocol*, uint32_t* state) {
      *state = fake.state;
      return EFI_SUCCESS;
    });
    // The test's pointer stands in for the board's.
    for (Handle handle : LocateHandles<PointerDeviceProtocol>()) {
      UninstallProtocol(handle, *HandleProtocol<PointerDeviceProtocol>(handle));
    }
    ASSERT_EQ(InstallProtocol(device_), EFI_SUCCESS);
    owner.widths[9] = sizeof(uint64_t);
  }

  // Opens the keypad over a number box, as a click on the box does.
  CEditBox* OpenOverNumber() {
    auto* box = Make<CEditBox>(PageLayer(), 100, 100, 300, 36);
    box->SetOptions(new NumericEditor<uint8_t>{{kEditorUnsigned8}, 0, 255, 1, kDisplayUnsigned});
    box->SetValueType(kValueU8);
    box->commitOnLeave = true;
    box->SetValue(BoundInteger(5, 8));
    Focus(box);
    const auto [x, y] = Centre(box->GetView());
    Click(x, y);
    return box;
  }

  // The screen point of a key of the digit keypad: column and row of its grid.
  std::pair<int32_t, int32_t> KeyPoint(int column, int row) const {
    InputAppletProtocol* applet = ConnectedApplet();
    uint32_t top = 0, left = 0;
    applet->GetPosition(applet, 0, &top, &left);
    return {static_cast<int32_t>(left) + 8 + column * 62 + 28, static_cast<int32_t>(top) + 8 + row * 50 + 22};
  }

  // The pointer goes down and up over a point, as the pointer poll hands it to the applet.
  void Tap(std::pair<int32_t, int32_t> at) {
    fake.x = at.first;
    fake.y = at.second;
    fake.state = PointerDeviceProtocol::kLeft;
    EXPECT_TRUE(UpdateAppletFocusByPointer(fake.x, fake.y));
    fake.state = PointerDeviceProtocol::kIdle;
    UpdateAppletFocusByPointer(fake.x, fake.y);
    Settle();
  }

  PointerDeviceProtocol device_{};
};

TEST_F(AppletHostTest, TheKeypadOpensOverANumberAndTypesIntoIt) {
  CEditBox* box = OpenOverNumber();
  InputAppletProtocol* applet = ConnectedApplet();
  ASSERT_NE(applet, nullptr);
  EXPECT_NE(applet->active, 0);
  CAppletWindow* window = AppletWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->GetView()->GetVisible());
  uint32_t width = 0, height = 0;
  applet->GetSize(applet, &width, &height);
  EXPECT_EQ(window->Picture()->GetWidth(), static_cast<int32_t>(width));
  EXPECT_EQ(window->Picture()->GetHeight(), static_cast<int32_t>(height));
  EXPECT_EQ(window->titleHeight, static_cast<int32_t>(height) / 5);

  Tap(KeyPoint(0, 0));  // 7
  Tap(KeyPoint(1, 2));  // 2
  EXPECT_EQ(*box->EditBuffer(), u"72");
  Tap(KeyPoint(2, 3));  // Enter
  ASSERT_NE(owner.Last(kEventActivated), nullptr);
  EXPECT_EQ(owner.Last(kEventActivated)->Number(), 72u);
  EXPECT_EQ(applet->active, 0);  // Enter closes the keypad that the box opened
  EXPECT_FALSE(window->GetView()->GetVisible());
}

TEST_F(AppletHostTest, TheAppletSeesThePointerOnlyOverItsPicture) {
  CEditBox* box = OpenOverNumber();
  CAppletWindow* window = AppletWindow();
  const int32_t frameX = window->GetView()->ScreenX() + 1, frameY = window->GetView()->ScreenY() + 1;
  fake = {frameX, frameY, PointerDeviceProtocol::kLeft};
  EXPECT_FALSE(UpdateAppletFocusByPointer(frameX, frameY));
  fake.state = PointerDeviceProtocol::kIdle;
  UpdateAppletFocusByPointer(frameX, frameY);
  Settle();
  EXPECT_EQ(*box->EditBuffer(), u"5");  // a press on the frame typed nothing

  // A press that starts on a key and ends off the picture is given up.
  const auto key = KeyPoint(0, 0);
  fake = {key.first, key.second, PointerDeviceProtocol::kLeft};
  EXPECT_TRUE(UpdateAppletFocusByPointer(fake.x, fake.y));
  fake = {frameX, frameY, PointerDeviceProtocol::kIdle};
  UpdateAppletFocusByPointer(fake.x, fake.y);
  Settle();
  EXPECT_EQ(*box->EditBuffer(), u"5");
}

TEST_F(AppletHostTest, APartialBltChangesOnlyItsRectangleAndAnEmptyOneHidesTheWindow) {
  OpenOverNumber();
  InputAppletProtocol* applet = ConnectedApplet();
  uint32_t top = 0, left = 0;
  applet->GetPosition(applet, 0, &top, &left);
  CAppletWindow* window = AppletWindow();
  const gfx::Bitmap* before = window->Picture()->GetImage();
  ASSERT_NE(before, nullptr);
  const uint32_t untouched = before->At(0, 0);

  // The keypad redraws a pressed key alone.
  const auto key = KeyPoint(1, 1);
  fake.x = key.first;
  fake.y = key.second;
  fake.state = PointerDeviceProtocol::kLeft;
  UpdateAppletFocusByPointer(fake.x, fake.y);
  const gfx::Bitmap* after = window->Picture()->GetImage();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->At(0, 0), untouched);
  EXPECT_NE(after->At(key.first - static_cast<int32_t>(left), key.second - static_cast<int32_t>(top) - 20), 0u);

  applet->Deactivate(applet);
  EXPECT_FALSE(window->GetView()->GetVisible());
}

TEST_F(AppletHostTest, DraggingTheFrameMovesTheWindowAndTellsTheApplet) {
  OpenOverNumber();
  InputAppletProtocol* applet = ConnectedApplet();
  CView* window = AppletWindow()->GetView();
  const int32_t x = window->ScreenX() + 4, y = window->ScreenY() + 4;
  pointer.MoveTo(x, y);
  pointer.Press(x, y);
  pointer.MoveTo(x - 2000, y - 2000);  // far past the screen's corner
  pointer.Release(x - 2000, y - 2000);
  Settle();
  EXPECT_EQ(window->GetX(), 0);
  EXPECT_EQ(window->GetY(), 0);
  uint32_t top = 0, left = 0;
  applet->GetPosition(applet, 0, &top, &left);
  EXPECT_EQ(static_cast<int32_t>(left), AppletWindow()->ContentView()->ScreenX() + 2);
  EXPECT_EQ(static_cast<int32_t>(top), AppletWindow()->ContentView()->ScreenY() + AppletWindow()->titleHeight);
}

// The graphics interface that the applet was handed, caught on its way in.
GraphicsOutputProtocol* appletGraphics = nullptr;

TEST_F(AppletHostTest, TheAppletsModeCallsReachTheScreensDriverAsItsOwn) {
  auto* applet = LocateProtocol<InputAppletProtocol>();
  ASSERT_NE(applet, nullptr);
  static decltype(applet->SetGraphicsOutput) handOn;
  handOn = applet->SetGraphicsOutput;
  appletGraphics = nullptr;
  applet->SetGraphicsOutput = Efi([](InputAppletProtocol* self, GraphicsOutputProtocol* output, uint8_t enabled) {
    if (enabled != 0) appletGraphics = output;
    return handOn(self, output, enabled);
  });
  OpenOverNumber();
  ASSERT_NE(appletGraphics, nullptr);
  GraphicsOutputProtocol* screen = CGopBlitter::Instance().Gop();
  ASSERT_NE(appletGraphics, screen);
  size_t size = 0;
  GraphicsModeInfo* info = nullptr;
  ASSERT_EQ(appletGraphics->QueryMode(appletGraphics, screen->mode->mode, &size, &info), EFI_SUCCESS);
  EXPECT_EQ(info->width, screen->mode->info->width);
  FreePool(info);
  EXPECT_EQ(appletGraphics->SetMode(appletGraphics, 99), EFI_UNSUPPORTED);  // the driver's own answer
  applet->SetGraphicsOutput = handOn;
}

}  // namespace
}  // namespace foyer::test
