#pragma once

// A text setup page: the six frames of the current layout over one engine page, drawn and driven together.

#include "engine/forms/records.h"
#include "textui/browser/frame.h"

namespace foyer {

struct Page : Object {
  PageRecord header;  // the page's record without its control offsets
  uint32_t reserved;
  uint32_t frameCount;
  Frame** frames;  // in the layout table's row order
  uint32_t hotKeyCount;
  Object** hotKeys;
  uint8_t exitRequested;  // Esc on a page without a parent
};
extern ObjectMethods PageClass;

Status PageCreate(Object** page);
Status PageDestroy(Object* page, bool free);
Status PageInitialize(Object* page, const void* pageRecord);
Status PageDraw(Object* page);
// Takes an action the frames leave: Esc goes back along the way the user came, or to the page's parent; on a top
// page with nowhere to go back to it answers EFI_ABORTED. A page switched to hears FORM_OPEN.
Status PageHandleAction(Object* page, ActionSource* source);
// The key help's Esc: a top page asks to leave setup (without a question when nothing changed), any other goes
// back unless a warning holds it there; a page that is its own parent stays.
Status PageGoBack(Page* page);

Frame* PageFrame(const Page* page, FrameType type);
// Points the text area of that type at a string; nothing without such a frame or for string 0.
void SetPageFrameText(const Page* page, FrameType type, uint64_t hiiHandle, StringId text);
// A control area's control with a popup open or an edit running is made anew from its record, closed; for a redraw
// that asks for it.
void PageRecreateActiveControl(Page* page);
// The help area shows the focused control's help, or nothing.
void PageUpdateHelp(Page* page);
// Whether a frame's current control has a popup open or an edit in progress.
bool PageHasActiveControl(const Page* page);
// The same for the page the text setup shows; false without one.
bool CurrentPageHasActiveControl();

}  // namespace foyer
