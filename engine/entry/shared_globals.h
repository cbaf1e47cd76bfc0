#pragma once

// The engine's globals that a shared-globals provider may fill. Each owner of a value binds its variable here
// when it starts; a value whose owner has not started is passed as null, and the provider leaves it alone.

#include "platform/protocols/shared_globals.h"

namespace foyer {

// The ids of the exchange, in the order in which they are asked.
enum class SharedValueId : size_t {
  HiiHandle = 0,
  LanguageList = 3,
  GraphicsOutput = 4,
  PostStatus = 5,
  QuietBoot = 6,
  PostTextState = 7,
  BootOrderMarker = 8,
  DriverOrderMarker = 9,
  BootLogoTable = 12,
  BootLogoTableKey = 13,
};

struct SharedValueBinding {
  SharedValueId id;
  void* first = nullptr;   // a pointer-sized variable
  void* second = nullptr;  // any other variable, such as a count or a status word
};

// Lets the owner of a value name its variables; a later binding of the same id replaces the earlier one.
void BindSharedValue(SharedValueBinding binding);

// The provider, once found; null without one.
SharedGlobalsProtocol* SharedGlobalsProvider();

// At driver start: no provider known yet.
void ForgetSharedGlobalsProvider();

// Looks for a provider once it is installed, without exchanging any value.
bool SharedGlobalsProviderPresent();

// Refreshes the bound values from the provider. Success tells the caller to hand its dialog to the provider;
// without one it answers the failed look-up, and the caller draws its own.
Status FetchSharedSetupGlobals();

}  // namespace foyer
