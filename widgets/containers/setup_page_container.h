#pragma once

// Container type 2011, the page container of the setup screens. It handles no keys itself, steers Left and Right
// to the first horizontal list among its children, and tells its owner with event 30 which item has the focus
// whenever the focus lands inside one of its nested page containers.

#include "widgets/containers/page_container.h"

namespace foyer {

class CZeloSetupPageContainer : public CPageContainer {
 public:
  explicit CZeloSetupPageContainer(CView* parent);

  bool HandleKey(ActionCode) override { return false; }
  void OnWidthChanged() override { CStyledWidget::OnWidthChanged(); }
  void OnHeightChanged() override { CStyledWidget::OnHeightChanged(); }
  void HandleEvent(uint32_t event) override;

 protected:
  ~CZeloSetupPageContainer() override = default;

 private:
  // Set while a Left or Right is being handed to the list, which may hand it back at its end.
  bool forwarding_ = false;
};

}  // namespace foyer
