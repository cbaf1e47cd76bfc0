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
Status PageHandleAction(Object* page, ActionSource* source);

Frame* PageFrame(const Page* page, FrameType type);
// The help area shows the focused control's help, or nothing.
void PageUpdateHelp(Page* page);

}  // namespace foyer
