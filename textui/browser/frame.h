#pragma once

// A frame: one rectangle of a text setup page (title, tab line, control area, help, key help, status line). It owns
// an ordered list of controls, stacks them, scrolls them behind a scroll bar, keeps the focus and moves it with the
// cursor and page keys.

#include <vector>

#include "textui/browser/frame_layout.h"
#include "textui/objects/object.h"

namespace foyer {

struct PageRecord;

inline constexpr uint32_t kNoControl = UINT32_MAX;

struct Frame : Object {
  FrameLayoutEntry layout;
  uint32_t pageNumber;
  uint32_t controlCount;
  uint32_t reserved;
  uint32_t current;  // kNoControl when no control has the focus
  Control** controls;
  char16_t* blankLine;  // only for frames of a page other than 0
  uint8_t scrollBarShown;
  uint32_t firstVisible;
  uint32_t lastVisible;
  uint8_t* textStatement;  // owned: the SUBTITLE whose prompt a text area shows

  Control* At(uint32_t index) const { return index < controlCount ? controls[index] : nullptr; }
  Control* Current() const { return At(current); }
  uint16_t UsableHeight() const { return layout.bordered != 0 ? layout.height - 2 : layout.height; }
};

struct FrameMethods : ObjectMethods {
  Status (*AddControl)(Object* frame, const ControlRecord* record);
};
extern FrameMethods FrameClass;

// One row of the control-type table: the class that shows a control type and the frame callback it reports to.
struct ControlTypeEntry {
  uint64_t type;
  ControlMethods* methods;
  uint64_t hasCallback;
  ObjectCallback callback;
  ControlCallbackRecord* callbackRecord;
};
// Ends with an entry of type 0.
extern const ControlTypeEntry ControlTypeTable[];
const ControlTypeEntry* FindControlType(uint16_t type);

Status FrameCreate(Object** frame);
Status FrameDestroy(Object* frame, bool free);
Status FrameInitialize(Object* frame, const void* layoutEntry);
Status FrameDraw(Object* frame);
Status FrameHandleAction(Object* frame, ActionSource* source);
Status FrameAddControl(Object* frame, const ControlRecord* record);

// Fills a frame by its type: a control area with the page's controls (page 0 with the six exit items), the
// other frames with one text area.
Status FrameBuildForPage(Frame* frame, const PageRecord& page);
Status FrameLoadPageControls(Frame* frame, const PageRecord& page);
Status FrameCreateTextArea(Frame* frame, FrameType type);

bool FrameSetFocus(Frame* frame, uint32_t index);
Status FrameMoveFocus(Frame* frame, bool up);
void FramePageUp(Frame* frame);
void FramePageDown(Frame* frame);
enum class VisibleEnd : uint8_t { kFirst, kLast };
// Recomputes one end of the visible window from the other.
void FrameFindVisibleControl(Frame* frame, VisibleEnd which);

// Carry a control's result into the engine. Records of another kind, and null records, are ignored.
Status FrameValueCallback(uint64_t frame, Object* control, void* record);
Status FramePasswordCallback(uint64_t frame, Object* control, void* record);

// The condition result of each control of the control area drawn last; 2 for an empty or inactive slot.
extern std::vector<uint8_t> FrameConditionCache;
// Set when a frame finds its list changed under it; the page is drawn again.
extern bool BrowserRedrawRequested;
// The page that the browser shows.
extern uint16_t BrowserCurrentPage;

}  // namespace foyer
