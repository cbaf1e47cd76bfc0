#pragma once

// Every object of the toolkit comes from one allocator that hands out zeroed memory, so that a field no
// constructor sets reads as zero. Objects whose last reference goes while a dispatch is running are kept until the
// dispatch returns, because the code that reported an event may still be using them.

#include <cstddef>

namespace foyer {

// Zero-filled pool memory, or null.
void* NewGuiObject(size_t size);
void FreeGuiObject(void* object);

class GuiObject {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* object) { FreeGuiObject(object); }

  virtual ~GuiObject() = default;

 protected:
  GuiObject() = default;
  GuiObject(const GuiObject&) = delete;
  GuiObject& operator=(const GuiObject&) = delete;
};

// Marks a key, pointer, timer or deferred-update dispatch. Nests.
class [[nodiscard]] DispatchScope {
 public:
  DispatchScope();
  ~DispatchScope();
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;
};

// Deletes the object now, or when the outermost dispatch returns.
void DeleteGuiObject(GuiObject* object);

}  // namespace foyer
