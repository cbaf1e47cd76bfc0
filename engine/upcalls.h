#pragma once

// What the engine needs of the layers above it. The engine only declares these; the layer named defines each.

#include <vector>

#include "platform/base/text.h"
#include "platform/uefi/types.h"

namespace foyer {

// postboot: the modal message box of the POST protocol, which the graphical setup draws while it runs. Gives the
// chosen button, 0 for the first, or kNoAnswer when no box could be shown.
inline constexpr uint8_t kNoAnswer = 0xFF;
uint8_t ShowEngineMessageBox(StringView title, StringView text, uint8_t buttonType);

// Button sets of that box.
inline constexpr uint8_t kOkButton = 1;
inline constexpr uint8_t kYesNoButtons = 3;

// postboot: the information box of the POST protocol, which closes by itself after the timeout. False when no box
// could be shown.
bool ShowEngineInfoBox(StringView title, StringView text, size_t timeoutSeconds);

// textui: a refresh event read the values of questions of this page again; the browser redraws it when it shows it.
[[gnu::weak]] void OnFormRefreshed(uint16_t page);

// guisetup: runs the whole graphical setup over the engine's parsed forms. Absent until a layer shows setup.
[[gnu::weak]] Status GuiStart();

// guisetup: the bits its text-entry widget holds while its nested dialog is open.
[[gnu::weak]] extern uint64_t EditStateWord;

// guisetup: modal text entry into the caller's buffer, over the titles of the handle's strings (0: our own).
[[gnu::weak]] void ShowEditBox(HiiHandle handle, StringId title, StringId prompt, char16_t* buffer, size_t maximum);

// guisetup: builds the user-profile page, shows it in place of the current one until it ends its loop, and shows
// the page that was current again. The callback is the caller's, for the page.
[[gnu::weak]] Status RunUserProfilePage(void* callback);

// postboot: the boot and driver options, as the engine edits and saves their orders.
enum class LoadOptionKind : uint8_t { Boot, Driver };
struct LoadOptionState {
  uint16_t number;
  uint32_t attributes;
};
[[gnu::weak]] std::vector<LoadOptionState> ListLoadOptions(LoadOptionKind kind);
[[gnu::weak]] uint16_t LoadOptionDisabledMarker(LoadOptionKind kind);
[[gnu::weak]] void SetLoadOptionAttributes(LoadOptionKind kind, uint16_t number, uint32_t attributes);
// The options that setup deleted since the last save; the list is emptied.
[[gnu::weak]] std::vector<uint16_t> TakeDeletedLoadOptions(LoadOptionKind kind);

// boardtools: the list of file systems, and how many of them are on USB.
[[gnu::weak]] Status RefreshUsbVolumeList();
[[gnu::weak]] Status FreeUsbVolumeList();
[[gnu::weak]] size_t CountUsbVolumes();

}  // namespace foyer
