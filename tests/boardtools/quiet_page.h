#pragma once

#include "boardtools/update/update_sequence.h"

namespace foyer::test {

// A page for the update sequence that shows nothing.
struct QuietPage : UpdatePage {
  void ShowImageFileInfo(const FlashImageFacts&) override {}
  void ShowChosenName(StringView) override {}
  void EnterProcessingState(bool) override {}
  void ShowStage(FlashStageText) override {}
  void ShowProgress(uint64_t, uint64_t) override {}
  void RunGuiLoopOnce() override {}
};

}  // namespace foyer::test
