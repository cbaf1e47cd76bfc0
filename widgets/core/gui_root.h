#pragma once

// The top of the graphical setup's display tree: the screen view, the page layer under which pages and popups are
// made, and the cursor and tooltip drawn above everything.

#include "widgets/core/widget.h"

namespace foyer {

class CToolTip;

class CGuiRoot : public CWidget {
 public:
  static CGuiRoot& Instance();

  // Builds the screen view, the page layer, the tooltip and the cursor for a screen of this size, and hands them to
  // the compositor and the pointer dispatcher. The cursor starts at the centre.
  void Build(int32_t width, int32_t height);
  // The page layer: pages, popups and panels are its children.
  CView* PageLayer() const { return view_; }

  CView* screenView = nullptr;
  CWidget* cursorWidget = nullptr;
  CToolTip* tooltipWidget = nullptr;
  int32_t screenWidth = 0, screenHeight = 0;

 protected:
  ~CGuiRoot() override;

 private:
  CGuiRoot() = default;
};

}  // namespace foyer
