#include "engine/entry/shared_globals.h"

#include <array>

#include "engine/strings/strings.h"
#include "platform/services/protocol.h"

namespace foyer {
namespace {

using enum SharedValueId;

std::array<SharedValueBinding, 10> bindings{{
    {HiiHandle, &EngineHiiHandle},
    {LanguageList},
    {GraphicsOutput},
    {PostStatus},
    {QuietBoot},
    {PostTextState},
    {BootOrderMarker},
    {DriverOrderMarker},
    {BootLogoTable},
    {BootLogoTableKey},
}};

SharedGlobalsProtocol* provider = nullptr;

}  // namespace

void BindSharedValue(SharedValueBinding binding) {
  for (SharedValueBinding& slot : bindings) {
    if (slot.id == binding.id) slot = binding;
  }
}

SharedGlobalsProtocol* SharedGlobalsProvider() { return provider; }

Status FetchSharedSetupGlobals() {
  if (provider == nullptr) {
    void* found = nullptr;
    const Status located = Boot().LocateProtocol(&SharedGlobalsProtocol::kGuid, nullptr, &found);
    if (Failed(located)) return located;
    if (found == nullptr) return EFI_NOT_FOUND;
    provider = static_cast<SharedGlobalsProtocol*>(found);
  }
  Status last = EFI_SUCCESS;
  for (const SharedValueBinding& value : bindings) {
    last = provider->ExchangeValue(static_cast<size_t>(value.id), SharedGlobalsProtocol::kProviderToEngine, value.first,
                                   value.second);
  }
  provider->Initialize(ImageHandle(), &System());
  return last;
}

}  // namespace foyer
