#pragma once

// Forms packages that drivers add, remove or replace while setup runs: a driver that connects a device, a callback
// that rebuilds its form. The HII database reports each change; the engine only queues it there, and folds the
// queue into its lists when the setup loop, or the end of a driver's callback, asks for it.

#include <vector>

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

// Applies the queued changes that concern setup: the form sets are parsed again from the HII database, and every
// variable that is still declared keeps its values, unsaved edits included. A variable that appeared is read from
// storage; its questions' defaults go into both default caches, and into the current values only where nothing is
// stored. While SendForm shows forms only the shown form sets' notifications are taken. EFI_NOT_FOUND when
// nothing queued concerns setup.
Status ProcessHiiNotifications();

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
};
std::vector<HiiNotification> TakeHiiNotifications();
void RestoreHiiNotifications(std::vector<HiiNotification> queue);

}  // namespace foyer
