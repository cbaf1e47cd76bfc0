// The setup's own work per user action on a page of fifty rows: a focus move between two rows, and a value change
// with its page refresh, each through to composed pixels, against copying one 1024 x 768 screen. And the most
// memory that setup holds while a user visits every page.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/forms/records.h"
#include "engine/strings/strings.h"
#include "engine/values/form_browser.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/core/item_events.h"
#include "guisetup/screens/advanced_page.h"
#include "tests/firmware/firmware.h"
#include "tests/support/machine.h"
#include "tests/support/rows_driver.h"
#include "widgets/core/application.h"
#include "widgets/core/compositor.h"
#include "widgets/core/view.h"

namespace foyer::test {
namespace {

using namespace gui;

constexpr size_t kScreenBytes = size_t{1024} * 768 * 4;

void BM_ScreenCopy(benchmark::State& state) {
  std::vector<uint8_t> from(kScreenBytes, 1), to(kScreenBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kScreenBytes);
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(BM_ScreenCopy)->Unit(benchmark::kMicrosecond);

// Setup open on the board's first page, or on a page of fifty choices, as a person leaves it between two keys.
class OpenSetup {
 public:
  enum Page { kBoardSetup, kFiftyRows };

  explicit OpenSetup(Page page = kBoardSetup) {
    heapAtStart_ = Memory::HeapBytes();
    LoadAssets(firmware_);
    StartDrivers(firmware_);
    if (page == kFiftyRows) {
      rows_.emplace();
      firmware_.Start([this] {
        const HiiHandle forms = rows_->Forms();
        SendForm({&forms, 1});
      });
    } else {
      firmware_.Start([] { GuiStart(); });
    }
    firmware_.RunUntil([] { return InsideRun() && CurrentRun().currentFormPage != nullptr; });
    CCompositor::Instance().Flush();
  }
  ~OpenSetup() {
    QuitSetup(false);
    firmware_.RunUntil([this] { return !firmware_.Running(); });
  }

  // Pool at its peak, and the C++ heap as it stands now, above what the process held before the machine.
  double MemoryMib() {
    const size_t heap = Memory::HeapBytes() > heapAtStart_ ? Memory::HeapBytes() - heapAtStart_ : 0;
    heapPeak_ = std::max(heapPeak_, heap);
    return static_cast<double>(firmware_.memory.PeakBytes() + heapPeak_) / (1 << 20);
  }

  // The value nodes of the page shown, in order, that take the focus.
  std::vector<GuiNode*> Values(int32_t kind) const {
    std::vector<GuiNode*> found;
    ForEachNode(CurrentRun().currentFormPage, [&](GuiNode* node) {
      if (node->kind == kind && node->View() != nullptr && node->View()->GetFocusable()) found.push_back(node);
    });
    return found;
  }

 private:
  Firmware firmware_;
  std::optional<RowsDriver> rows_;
  size_t heapAtStart_ = 0;
  size_t heapPeak_ = 0;
};

void BM_SetupFocusMove(benchmark::State& state) {
  OpenSetup setup(OpenSetup::kFiftyRows);
  const std::vector<GuiNode*> rows = setup.Values(kComboBoxNode);
  if (rows.size() < 2) {
    state.SkipWithError("no two rows to move between");
    return;
  }
  size_t at = 0;
  for (auto _ : state) {
    at ^= 1;
    CApplication::Instance().SetFocusView(rows[at]->View());
    CCompositor::Instance().Flush();
  }
}
BENCHMARK(BM_SetupFocusMove)->Unit(benchmark::kMicrosecond);

void BM_SetupValueChange(benchmark::State& state) {
  OpenSetup setup(OpenSetup::kFiftyRows);
  const std::vector<GuiNode*> choices = setup.Values(kComboBoxNode);
  if (choices.size() < RowsDriver::kRows) {
    state.SkipWithError("the page lacks its fifty choices");
    return;
  }
  GuiNode* choice = choices.back();
  uint16_t index = 0;
  for (auto _ : state) {
    index ^= 1;
    GuiOnItemEvent(choice->item, ControlEvent{kEventActivated, {}}, &index);
    CCompositor::Instance().Flush();
  }
}
BENCHMARK(BM_SetupValueChange)->Unit(benchmark::kMicrosecond);

// A step from one tab of the board's setup to the next, as Right does, through to the first composed frame.
void BM_SetupTabChange(benchmark::State& state) {
  OpenSetup setup;
  std::vector<GuiItem*> tabs;
  if (GuiNode* bar = NodeFindByObjectId(CurrentRun().advancedPage, object::kTabBar)) {
    for (GuiNode* tab = bar->firstChild; tab != nullptr; tab = tab->nextSibling) {
      if (tab->item != nullptr && tab->item != kNoItem && tab->item->payload != nullptr) tabs.push_back(tab->item);
    }
  }
  if (tabs.size() < 2) {
    state.SkipWithError("the board's setup lacks its tabs");
    return;
  }
  size_t at = 0;
  for (auto _ : state) {
    at ^= 1;
    OnMenuTabSelected(tabs[at], nullptr);
    CCompositor::Instance().Flush();
  }
}
BENCHMARK(BM_SetupTabChange)->Unit(benchmark::kMicrosecond);

// Every page of every form set opened in turn, each composed on the screen, as a user who looks at them all.
void BM_SetupTour(benchmark::State& state) {
  double peak = 0;
  for (auto _ : state) {
    OpenSetup setup;
    for (uint16_t page = 0; page < Forms().pages.Count(); ++page) {
      if (OpenFormByIndex(page) == nullptr) continue;
      CCompositor::Instance().Flush();
      peak = std::max(peak, setup.MemoryMib());
    }
  }
  state.counters["peak_pool_mib"] = peak;
}
BENCHMARK(BM_SetupTour)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace foyer::test
