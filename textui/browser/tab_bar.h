#pragma once

// The tab line of a text setup page: one tab per top-level page, in groups that fit the line, the group of the
// page shown, and Left and Right to switch to the tab beside it.

#include "textui/objects/object.h"

namespace foyer {

struct Tab {
  uint64_t handle;
  uint16_t page;
  StringId title;
};

struct TabBarCtrl : Control {
  Tab* tabs;
  uint32_t tabCount;
  uint32_t selected;
  uint8_t subPage;  // the bar shows the top page of a page further down
  uint16_t usableWidth;
  uint32_t firstShown, lastShown;
  uint8_t selectedAttribute;  // of the chosen tab
};
struct TabBarCtrlMethods : ControlMethods {
  Status (*SetTabWidth)(Object* control, uint16_t width);
};
extern TabBarCtrlMethods TabBarCtrlClass;

Status TabBarCtrlCreate(Object** control);
Status TabBarCtrlDestroy(Object* control, bool free);
Status TabBarCtrlInitialize(Object* control, const void* record);
Status TabBarCtrlDraw(Object* control);
Status TabBarCtrlHandleAction(Object* control, ActionSource* source);
Status TabBarCtrlSetDimensions(Object* control, uint16_t width, uint16_t height);
Status TabBarCtrlSetTabWidth(Object* control, uint16_t width);

// Kind 8: the tab's page becomes the page shown.
Status FrameTabCallback(uint64_t frame, Object* control, void* record);

}  // namespace foyer
