#pragma once

// Container type 2010, the root of a popup dialog: a page container whose arrows and Tab move the focus among its
// children with wrap-around, and which keeps every other event inside the popup.

#include "widgets/containers/page_container.h"

namespace foyer {

class CPopupContainer : public CPageContainer {
 public:
  explicit CPopupContainer(CView* parent);

  void HandleEvent(uint32_t event) override;

  // A move that a user of the class sets up: from the start to the end, then the final position.
  int32_t startX = 0, startY = 0, endX = 0, endY = 0, finalX = 0, finalY = 0;
  CAnimation* moveAnimation = nullptr;
  bool moving = false;

 protected:
  ~CPopupContainer() override;

  void OnSlideStep(double progress) override;
  void OnSlideFinished() override;
};

}  // namespace foyer
