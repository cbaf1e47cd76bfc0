#pragma once

// The text setup application: one page object per engine page, the page shown, and where each action goes.

#include "textui/browser/hot_key.h"
#include "textui/browser/page.h"
#include "textui/passwords/password_control.h"

namespace foyer {

struct Application : Object {
  ActionSource* source;
  uint32_t currentPage;
  uint32_t pageCount;
  Page** pages;  // by page number; null for a page without forms
  uint8_t redraw;
  uint8_t quit;
  uint8_t exitRequested;
  uint32_t redrawReason;  // kRedraw...; 0 once handled
  uint64_t hotKeyCount;
  HotKey** hotKeys;
  uint64_t hotClickCount;
  HotClick** hotClicks;
  uint64_t listGeneration;  // of the engine's lists that the page objects were made from
};

inline constexpr uint32_t kRedrawTabSwitch = 1;
inline constexpr uint32_t kRedrawPageChange = 2;
inline constexpr uint32_t kRedrawRecreateControl = 3;
extern ObjectMethods ApplicationClass;
// Null unless a text setup runs.
extern Application* ActiveApplication;

Status ApplicationCreate(Object** application);
Status ApplicationDestroy(Object* application, bool free);
// Makes the page objects of the engine's page list.
Status ApplicationInitialize(Object* application, const void* unused);
Status ApplicationHandleAction(Object* application, ActionSource* source);
Page* ApplicationPage(const Application* application, uint32_t number);

// A click on a line of the key help: F1 to F4 and Esc.
Status NavigationHelpClick(Application* application, uint32_t line);

// The control of the current page's control area that shows the question, or null.
Control* FindControlByKey(uint16_t type, uint64_t handle, uint16_t questionId);

// After a form-set callback, which may rebuild the engine's lists and the page: the control that shows the question
// of `before` now, its record taken afresh from the engine's lists, or null when the question is gone. Without a text
// application the frames are the caller's, which nothing rebuilds, so `shown` is the control.
Control* FindControlAfterCallback(const ControlRecord& before, Control* shown);

// The handlers of the hot-click areas: the application is the user data.
Status ControlAreaClick(uint64_t application, Object* hotClick, void* record);
Status NavigationHelpAreaClick(uint64_t application, Object* hotClick, void* record);

// The go-to control of a REF question: an arrow and its prompt; Enter opens the page it names.
struct GotoCtrl : PasswordCtrl {
  uint8_t countdown;
};
extern ControlMethods GotoCtrlClass;
Status GotoCtrlCreate(Object** control);
Status FrameGotoCallback(uint64_t frame, Object* control, void* record);

}  // namespace foyer
