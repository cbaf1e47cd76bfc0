// Composing a screen of stacked pages, as setup leaves every page it showed under the top one.

#include <benchmark/benchmark.h>

#include "platform/services/protocol.h"
#include "platform/uefi/graphics_output.h"
#include "tests/firmware/firmware.h"
#include "widgets/core/compositor.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/view.h"

namespace foyer::test {
namespace {

constexpr int kRowsPerPage = 12;
constexpr uint32_t kPage = 0xFF1B222C, kRow = 0x802A3A52;

CView* Box(CView* parent, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color) {
  auto* view = new CView(parent);
  view->SetX(x);
  view->SetY(y);
  view->SetWidth(w);
  view->SetHeight(h);
  view->SetOpaque(color >> 24 == 0xFF);
  view->SetBackgroundColor(color);
  return view;
}

// Full screens composed from `pages` opaque pages, each with translucent rows, the last on top.
void ComposePages(benchmark::State& state, int pages) {
  Firmware firmware;
  const auto width = static_cast<int32_t>(firmware.display.Width());
  const auto height = static_cast<int32_t>(firmware.display.Height());
  CGopBlitter::Instance().Attach(LocateProtocol<GraphicsOutputProtocol>(), width, height);
  CGuiRoot& root = CGuiRoot::Instance();
  root.Build(width, height);
  for (int page = 0; page < pages; ++page) {
    CView* view = Box(root.PageLayer(), 0, 0, width, height, kPage);
    for (int row = 0; row < kRowsPerPage; ++row) Box(view, 64, 48 + row * 56, width - 128, 48, kRow);
  }
  CCompositor& compositor = CCompositor::Instance();
  compositor.Flush();
  for (auto _ : state) {
    compositor.InvalidateView(root.screenView);
    compositor.Flush();
  }
}

void BM_ComposeOnePage(benchmark::State& state) { ComposePages(state, 1); }
void BM_ComposeTwentyPages(benchmark::State& state) { ComposePages(state, 20); }
BENCHMARK(BM_ComposeOnePage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposeTwentyPages)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace foyer::test
