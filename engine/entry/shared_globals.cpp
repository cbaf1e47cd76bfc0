#include "engine/entry/shared_globals.h"

#include <array>

#include "engine/entry/post_status.h"
#include "engine/strings/strings.h"
#include "platform/services/protocol.h"

namespace foyer {
namespace {

using enum SharedValueId;

std::array<SharedValueBinding, 10> bindings{{
    {HiiHandle, &EngineHiiHandle},
    {LanguageList},
    {GraphicsOutput},
    {PostStatus, nullptr, PostStatusWord()},
    {QuietBoot},
    {PostTextState},
    {BootOrderMarker},
    {DriverOrderMarker},
    {BootLogoTable},
    {BootLogoTableKey},
}};

SharedGlobalsProtocol* provider = nullptr;

// The language list as the provider sees it: our records, which it may read but cannot replace.
const LanguageRecord* languageView = nullptr;
size_t languageCount = 0;

}  // namespace

void BindSharedValue(SharedValueBinding binding) {
  for (SharedValueBinding& slot : bindings) {
    if (slot.id == binding.id) slot = binding;
  }
}

SharedGlobalsProtocol* SharedGlobalsProvider() { return provider; }

Status LocateSharedGlobalsProvider() {
  if (provider != nullptr) return EFI_SUCCESS;
  void* found = nullptr;
  const Status located = Boot().LocateProtocol(&SharedGlobalsProtocol::kGuid, nullptr, &found);
  if (Failed(located)) return located;
  if (found == nullptr) return EFI_NOT_FOUND;
  provider = static_cast<SharedGlobalsProtocol*>(found);
  return EFI_SUCCESS;
}

void ForgetSharedGlobalsProvider() { provider = nullptr; }

bool SharedGlobalsProviderPresent() { return Succeeded(LocateSharedGlobalsProvider()); }

Status FetchSharedSetupGlobals() {
  TRY(LocateSharedGlobalsProvider());
  languageView = foyer::LanguageList.data();
  languageCount = foyer::LanguageList.size();
  BindSharedValue({SharedValueId::LanguageList, &languageView, &languageCount});
  Status last = EFI_SUCCESS;
  // A provider that leaves a member empty has nothing to say there.
  if (provider->ExchangeValue != nullptr) {
    for (const SharedValueBinding& value : bindings) {
      last = provider->ExchangeValue(static_cast<size_t>(value.id), SharedGlobalsProtocol::kProviderToEngine,
                                     value.first, value.second);
    }
  }
  if (provider->Initialize != nullptr) provider->Initialize(ImageHandle(), &System());
  return last;
}

}  // namespace foyer
