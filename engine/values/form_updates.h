#pragma once

// Forms packages that drivers add, remove or replace while setup runs: a driver that connects a device, a callback
// that rebuilds its form. The HII database reports each change; the engine only queues it there, and folds the
// queue into its lists when the setup loop, or the end of a driver's callback, asks for it.

#include <vector>

#include "platform/services/pool.h"
#include "platform/uefi/hii.h"

namespace foyer {

// New, remove and add notifications of forms packages, for the driver's life. Notifications that arrive while no
// parse exists are not kept: the next parse reads the database as it is then.
Status RegisterFormPackageNotify();
void UnregisterFormPackageNotify();

// Set by each kept notification, cleared when the queue has been processed or dropped; the setup loops test it.
bool HiiNotificationsPending();

// Counts the processings that rebuilt the lists; whoever holds a record from before a change looks it up again.
extern uint64_t ListGeneration;
// Set by each processing; a question's callback clears it before it calls the driver and, when it is set after,
// finds its control again in the lists.
extern bool HiiNotificationsProcessed;

// Applies the queued changes that concern setup, form set by form set, into the present lists: a form set that
// went leaves its pages marked removed and its control slots free, one that is put back takes those slots again, so
// that its pages keep their numbers, and a new one is parsed and appended. Every variable keeps its values, unsaved
// edits included; a variable that appeared is read from storage, and its questions' defaults go into both default
// caches, and into the current values only where nothing is stored. Called by the setup loops at TPL_APPLICATION,
// never from inside an event. While SendForm shows forms only the shown form sets' notifications are taken.
// EFI_NOT_FOUND when nothing queued changed the lists.
Status ProcessHiiNotifications();
// True while ProcessHiiNotifications runs: the lists are half rebuilt, and a configuration call made from inside the
// pass must not start another.
bool HiiNotificationPassActive();

// Folds the queue so that each handle's nodes say only what the HII database holds now.
Status CoalesceHiiNotifications();

// One form set's change, into the present lists. The package is the one the notification carried, or empty for
// what the database holds now. EFI_UNSUPPORTED for a form set that is not of setup; EFI_NOT_FOUND when nothing
// was there to change.
Status AddFormSetAtRuntime(HiiHandle handle, Bytes package);
Status UpdateFormSetAtRuntime(HiiHandle handle, Bytes package);
Status RemoveFormSetAtRuntime(HiiHandle handle);
// Parses the record's form set into copies of the present lists, which it then replaces.
Status ReparseFormSet(size_t record);
// Ends a remove that no add followed: the pages still marked removed become empty.
Status FinishDynamicUpdate();
// The caches follow a list that grew; the form set's conditions are weighed again.
Status ResizeVariableCaches(HiiHandle handle, uint32_t previousCount);
// A form set that the pass of FORM_OPEN and RETRIEVE callbacks has to open too.
void QueueFormSetReload(HiiHandle handle);

// Where a page of the lists before the latest rebuild is now, found by its form set's handle and form id; kNoPage
// when it is gone. A page keeps its number while everything parsed before it is unchanged.
uint16_t PageNumberAfterRebuild(uint16_t before);

// The form sets that a processing added, since the list was last taken.
std::vector<HiiHandle> TakeReloadList();

// Forgets the queue: the shown form sets' notifications while SendForm shows forms, else all of them.
void DropHiiNotifications();

// The queue, set aside for a nested SendForm and put back after it.
struct HiiNotification {
  HiiHandle handle;
  HiiNotifyType type;
  Bytes package = {};  // a copy of the forms package, for new and add packs
  uint64_t exportedSize = 0;
};
std::vector<HiiNotification> TakeHiiNotifications();
void RestoreHiiNotifications(std::vector<HiiNotification> queue);

}  // namespace foyer
