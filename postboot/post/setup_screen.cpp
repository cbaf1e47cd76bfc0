// What a driver's screen showed before it had its forms shown by setup, set aside and put back afterwards.

#include "engine/upcalls.h"
#include "platform/services/event.h"
#include "platform/services/system.h"
#include "postboot/handshake/handshake.h"
#include "postboot/post/gif_logo.h"
#include "postboot/post/post_screen.h"
#include "textui/screen/graphics.h"
#include "textui/screen/screen.h"

namespace foyer {
namespace {

class PostScreenSetAside final : public ScreenSetAside {
 public:
  explicit PostScreenSetAside(bool nested) : nested_(nested) {
    if (ConsoleControl != nullptr) {
      Boolean graphics = false, locked = false;
      consoleModeRead_ = Succeeded(ConsoleControl->GetMode(ConsoleControl, &consoleMode_, &graphics, &locked));
    }
    if (SimpleTextInputProtocol* input = System().conIn) input->Reset(input, false);
    // The setup reads the keys itself.
    StopKeyPollTimer();
    setupRequested_ = SetupRequested;
    columns_ = ScreenColumns;
    rows_ = ScreenRows;
    if (const SimpleTextOutputProtocol* console = System().conOut; console != nullptr && console->mode != nullptr)
      textMode_ = console->mode->mode;
    if (ConsoleGraphicsOutput == nullptr) FindGraphicsOutput();
    if (ConsoleGraphicsOutput != nullptr && ConsoleGraphicsOutput->mode != nullptr)
      displayMode_ = ConsoleGraphicsOutput->mode->mode;
    // The picture kept before (the POST logo, or the outer setup's) stays apart from the one taken now.
    earlierPicture_ = TakeSavedGraphicsScreen();
    SaveGraphicsScreen();
    text_ = SaveScreenSnapshot();
    // An animated logo pauses while the setup owns the screen.
    if (!nested_) {
      animation_ = RunningGifLogo();
      if (animation_ != nullptr) CloseEventAndNull(animation_->timer);
    }
    StopNotifyTimer();
    UpdateVersionStrings();
  }

  ~PostScreenSetAside() override {
    ScreenColumns = columns_;
    ScreenRows = rows_;
    if (SimpleTextOutputProtocol* console = System().conOut;
        console != nullptr && console->mode != nullptr && textMode_ >= 0 && console->mode->mode != textMode_) {
      console->SetMode(console, static_cast<size_t>(textMode_));
    }
    if (GraphicsOutputProtocol* display = ConsoleGraphicsOutput;
        display != nullptr && display->mode != nullptr && displayMode_ && display->mode->mode != *displayMode_) {
      display->SetMode(display, *displayMode_);
    }
    // Every cell is sent again, since the setup drew over all of them.
    if (text_ != nullptr) RestoreScreenSnapshot(text_);
    RestoreGraphicsScreen();
    PutBackSavedGraphicsScreen(std::move(earlierPicture_));
    if (animation_ != nullptr && RunningGifLogo() == animation_) ResumeAnimation();
    if (!nested_ && consoleModeRead_) ConsoleControl->SetMode(ConsoleControl, consoleMode_);
    SetupRequested = setupRequested_;
  }

 private:
  // The animation goes on with its next frame, unless setup follows: then the logo screen is not needed again.
  void ResumeAnimation() {
    if (Failed(Boot().CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnGifLogoTimer, animation_,
                                  &animation_->timer))) {
      return;
    }
    if (setupRequested_) {
      DropSavedGraphics();
    } else if (Failed(Boot().SetTimer(animation_->timer, TimerType::Relative, 0))) {
      CloseEventAndNull(animation_->timer);
    }
  }

  bool nested_;
  GifLogoState* animation_ = nullptr;
  bool consoleModeRead_ = false;
  ConsoleScreenMode consoleMode_{};
  bool setupRequested_ = false;
  size_t columns_ = 0, rows_ = 0;
  int32_t textMode_ = -1;
  std::optional<uint32_t> displayMode_;
  SavedScreen earlierPicture_;
  ScreenBuffer* text_ = nullptr;
};

}  // namespace

std::unique_ptr<ScreenSetAside> SetAsideScreenForSetup(bool nested) {
  return std::make_unique<PostScreenSetAside>(nested);
}

void LinkSetupScreenSetAside() {}

}  // namespace foyer
