#pragma once

// A screen of the toolkit on the in-memory firmware: the GUI root at the display's size, fed by the machine's
// keyboard and by a pointer whose reports the test scripts.

#include <deque>

#include "platform/graphics/bitmap.h"
#include "tests/support/firmware_test.h"
#include "widgets/core/application.h"
#include "widgets/core/view.h"

namespace foyer::test {

// Reports what the test queues, one report a poll, as the board's pointer would.
class ScriptedPointer : public PointerSource {
 public:
  int64_t Poll(PointerReport& report) override;

  void MoveTo(int32_t x, int32_t y);
  void Press(int32_t x, int32_t y);
  void Release(int32_t x, int32_t y);
  void Report(const PointerReport& report) { queue_.push_back(report); }
  bool Idle() const { return queue_.empty(); }

 private:
  std::deque<PointerReport> queue_;
  PointerReport last_;
};

class ScreenTest : public FirmwareTest {
 protected:
  void SetUp() override;

  // One pass of the loop.
  void Pass();
  // Passes until the keyboard and the pointer have nothing left, and one more.
  void Settle();
  void Press(Key key);

  CView* PageLayer() const;
  // The display as 0xRRGGBB, and the same screen composed whole from the surfaces.
  std::vector<uint32_t> Shown() const;
  std::vector<uint32_t> RepaintedWhole();

  ScriptedPointer pointer;
  int32_t width = 0, height = 0;
};

}  // namespace foyer::test
