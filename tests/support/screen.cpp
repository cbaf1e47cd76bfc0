/*
 * Prepares the GUI's global objects for one run on the simulated display, and turns clicks into
 * timed tablet input. StopScreen() releases what StartScreen() loaded.
 */
#include "tests/support/screen.h"

#include <gtest/gtest.h>

#include "engine/values/variable_cache.h"
#include "guisetup/popups/popup_host.h"
#include "platform/services/protocol.h"
#include "platform/uefi/graphics_output.h"
#include "widgets/core/application.h"
#include "widgets/core/compositor.h"
#include "widgets/core/gui_root.h"
#include "widgets/media/ui_fonts.h"

namespace foyer::test {

void StartScreen(Firmware& firmware) {
  const auto width = static_cast<int32_t>(firmware.display.Width());
  const auto height = static_cast<int32_t>(firmware.display.Height());
  auto* gop = LocateProtocol<GraphicsOutputProtocol>();
  EXPECT_NE(gop, nullptr);
  CGopBlitter::Instance().Attach(gop, width, height);
  CGuiRoot::Instance().Build(width, height);
  LoadUiFonts();
  // The host, the quit flag and the two flags below are global and outlive a screen, so leftovers
  // of an earlier run are cleared.
  gui::GuiPopupHost = {};
  CApplication::Instance().SetQuitFlag(false);
  ResetRequiredFlag = ChangesSavedFlag = false;
}

void StopScreen() {
  ReleaseUiFonts();
  gui::GuiPopupHost = {};
}

void ClickAt(Firmware& firmware, int32_t x, int32_t y) {
  firmware.tablet.MoveTo(x, y);
  firmware.RunFor(Milliseconds(200));
  firmware.tablet.Press(x, y);
  firmware.RunFor(Milliseconds(200));
  firmware.tablet.Release(x, y);
  firmware.RunFor(Milliseconds(200));
}

void ClickOn(Firmware& firmware, const CView& view) {
  // Takes screen coordinates, not those within the parent; a view at 100 with width 51 is clicked
  // at 125.
  ClickAt(firmware, view.ScreenX() + view.GetWidth() / 2, view.ScreenY() + view.GetHeight() / 2);
}

}  // namespace foyer::test
