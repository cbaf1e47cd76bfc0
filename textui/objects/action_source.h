#pragma once

// Where the text objects' input comes from: one pending action at a time, a key or the 100 ms ticks counted since
// the last tick action.

#include "textui/objects/actions.h"

namespace foyer {

struct ActionSource;

struct ActionSourceMethods {
  Status (*Create)(ActionSource** source);
  Status (*Destroy)(ActionSource* source, bool free);
  Status (*GetAction)(ActionSource* source);
  Status (*ClearAction)(ActionSource* source);
};
extern ActionSourceMethods ActionSourceClass;

struct ActionSource {
  const ActionSourceMethods* methods;
  ActionRecord pending;
  uint32_t pendingTicks;  // raised by the tick notification
  EventHandle timer;
};

Status ActionSourceCreate(ActionSource** source);
Status ActionSourceDestroy(ActionSource* source, bool free);
// Success when an action is pending, a key came or ticks elapsed; EFI_UNSUPPORTED for none.
Status ActionSourceGetAction(ActionSource* source);
Status ActionSourceClearAction(ActionSource* source);

// The one source that the text dialogs share while one runs.
extern ActionSource* SharedActionSource;

// Creates the shared source for one dialog when none exists, and destroys it again when it made it.
class [[nodiscard]] SharedActionSourceScope {
 public:
  SharedActionSourceScope();
  SharedActionSourceScope(const SharedActionSourceScope&) = delete;
  SharedActionSourceScope& operator=(const SharedActionSourceScope&) = delete;
  ~SharedActionSourceScope();

  Status status() const { return status_; }
  ActionSource* source() const { return SharedActionSource; }

 private:
  Status status_ = EFI_SUCCESS;
  bool created_ = false;
};

// A source of one's own for the time of a scope.
class [[nodiscard]] OwnActionSource {
 public:
  OwnActionSource() : status_(ActionSourceCreate(&source_)) {}
  OwnActionSource(const OwnActionSource&) = delete;
  OwnActionSource& operator=(const OwnActionSource&) = delete;
  ~OwnActionSource() { ActionSourceDestroy(source_, true); }

  Status status() const { return status_; }
  ActionSource* source() const { return source_; }

 private:
  ActionSource* source_ = nullptr;
  Status status_;
};

// Waits at most 50 ms for one key and discards any that follow it. A modifier pressed alone is no key.
Status ReadDialogKey(KeyRecord& key);
// One read without waiting, through an input the caller has found.
struct KeyCodeInputProtocol;
Status ReadKeyNoWait(InputKey& key, KeyRecord& record, KeyCodeInputProtocol*& input);

}  // namespace foyer
