/*
 * Hands out zeroed pool memory for toolkit objects and puts off their deletion while a dispatch
 * runs. DispatchScope counts nesting in one shared depth; DeleteGuiObject deletes at once at depth
 * zero and otherwise queues the object, and the outermost scope empties the queue as it closes.
 */
#include "widgets/core/gui_object.h"

#include <cstring>
#include <utility>
#include <vector>

#include "platform/base/status.h"
#include "platform/services/pool.h"

namespace foyer {
namespace {

int dispatchDepth = 0;

std::vector<GuiObject*>& Graveyard() {
  static std::vector<GuiObject*> objects;
  return objects;
}

}  // namespace

void* NewGuiObject(size_t size) { return AllocZeroPool(size); }

void FreeGuiObject(void* object) {
  if (object != nullptr) FreePool(object);
}

void* GuiObject::operator new(size_t size) {
  void* object = NewGuiObject(size);
  if (object == nullptr) Panic("out of memory for the screen");
  return object;
}

DispatchScope::DispatchScope() { ++dispatchDepth; }

DispatchScope::~DispatchScope() {
  if (--dispatchDepth > 0) return;
  // A destructor may let go of further objects, which join the list behind the ones being deleted.
  std::vector<GuiObject*>& graveyard = Graveyard();
  // The depth stays at one during the drain, so objects released by destructors are queued for
  // another round instead of being deleted recursively.
  ++dispatchDepth;
  while (!graveyard.empty()) {
    std::vector<GuiObject*> dying = std::exchange(graveyard, {});
    for (GuiObject* object : dying) delete object;
  }
  --dispatchDepth;
}

void DeleteGuiObject(GuiObject* object) {
  if (object == nullptr) return;
  if (dispatchDepth > 0) {
    Graveyard().push_back(object);
  } else {
    delete object;
  }
}

}  // namespace foyer
