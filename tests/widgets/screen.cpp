/*
 * Puts the widget tests on a simulated display, keyboard and pointer. Pointer calls only queue
 * reports, and the widgets see them when a pass of the application loop polls the queue, while a
 * key press settles the screen by itself. For checking partial repaints, the whole view tree can
 * also be rendered again and returned as pixels to compare with what the display shows.
 */
#include "tests/widgets/screen.h"

#include "platform/base/scope.h"
#include "platform/services/protocol.h"
#include "platform/uefi/graphics_output.h"
#include "widgets/core/compositor.h"
#include "widgets/core/gui_root.h"

namespace foyer::test {

int64_t ScriptedPointer::Poll(PointerReport& report) {
  if (queue_.empty()) return -1;
  report = last_ = queue_.front();
  queue_.pop_front();
  return 0;
}

void ScriptedPointer::MoveTo(int32_t x, int32_t y) {
  // A new report starts from the latest queued one, or from the last one delivered when none
  // waits. A held button thus stays held through the moves, which makes a drag. The wheel flags
  // are cleared, or one turn would repeat with each move.
  PointerReport report = queue_.empty() ? last_ : queue_.back();
  report.x = x;
  report.y = y;
  report.wheelUp = report.wheelDown = false;
  queue_.push_back(report);
}

void ScriptedPointer::Press(int32_t x, int32_t y) {
  MoveTo(x, y);
  queue_.back().left = true;
}

void ScriptedPointer::Release(int32_t x, int32_t y) {
  MoveTo(x, y);
  // The move and the release share one report, so the button is already up when the pointer
  // arrives.
  queue_.back().left = false;
}

void ScreenTest::SetUp() {
  width = static_cast<int32_t>(firmware.display.Width());
  height = static_cast<int32_t>(firmware.display.Height());
  auto* gop = LocateProtocol<GraphicsOutputProtocol>();
  ASSERT_NE(gop, nullptr);
  CGopBlitter::Instance().Attach(gop, width, height);
  CGuiRoot::Instance().Build(width, height);
  CApplication::Instance().SetPointerSource(&pointer);
  Pass();
}

void ScreenTest::Pass() {
  // Makes Run return after one pass. The mode goes back to its former value at the end of the
  // scope.
  const ScopedValue single(SinglePassMode, 1);
  CApplication::Instance().Run();
}

void ScreenTest::Settle() {
  while (firmware.keyboard.Waiting() > 0 || !pointer.Idle()) Pass();
  Pass();
  Pass();
}

void ScreenTest::Press(Key key) {
  firmware.keyboard.Queue(key);
  Settle();
}

CView* ScreenTest::PageLayer() const { return CGuiRoot::Instance().PageLayer(); }

std::vector<uint32_t> ScreenTest::Shown() const { return firmware.display.Pixels(); }

std::vector<uint32_t> ScreenTest::RepaintedWhole() {
  CCompositor& compositor = CCompositor::Instance();
  compositor.Flush();
  // Every surface and snapshot painted anew, and the back buffer composed from nothing.
  const auto forgetSnapshots = [](auto& self, CView* view) -> void {
    view->InvalidateSnapshot();
    for (CView* child = view->GetFirstChild(); child != nullptr; child = child->GetNext()) self(self, child);
  };
  CView* root = compositor.RootView();
  forgetSnapshots(forgetSnapshots, root);
  root->ReleaseSurfaces();
  root->RenderTree();
  gfx::Bitmap* back = compositor.BackBuffer();
  back->Clear();  // as the screen began
  root->ComposeTree(*back, 1, &compositor.ScreenRect(), compositor.ScreenRect(), 0, 0);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (int32_t y = 0; y < height; ++y) {
    // The mask drops the top byte, so the result compares directly with the display's 0xRRGGBB.
    for (int32_t x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = back->At(x, y) & 0xFFFFFF;
  }
  return pixels;
}

}  // namespace foyer::test
