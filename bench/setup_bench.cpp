// The setup's own work per user action on a page of fifty rows: a focus move between two rows, and a value change
// with its page refresh, each through to composed pixels, against copying one 1024 x 768 screen.

#include <benchmark/benchmark.h>

#include <cstring>
#include <optional>
#include <vector>

#include "engine/strings/strings.h"
#include "engine/values/form_browser.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/core/item_events.h"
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

// Setup open on a page of fifty choices, as a person leaves it between two keys.
class OpenSetup {
 public:
  OpenSetup() {
    LoadAssets(firmware_);
    StartDrivers(firmware_);
    rows_.emplace();
    firmware_.Start([this] {
      const HiiHandle forms = rows_->Forms();
      SendForm({&forms, 1});
    });
    firmware_.RunUntil([] { return InsideRun() && CurrentRun().currentFormPage != nullptr; });
    CCompositor::Instance().Flush();
  }
  ~OpenSetup() {
    QuitSetup(false);
    firmware_.RunUntil([this] { return !firmware_.Running(); });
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
};

void BM_SetupFocusMove(benchmark::State& state) {
  OpenSetup setup;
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
  OpenSetup setup;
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

}  // namespace
}  // namespace foyer::test
