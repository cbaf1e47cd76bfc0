#pragma once

// What the engine needs of the layers above it. The engine only declares these; the layer named defines each.

#include <memory>
#include <optional>
#include <vector>

#include "platform/base/byte_writer.h"
#include "platform/base/text.h"
#include "platform/protocols/post_messages.h"
#include "platform/uefi/graphics_output.h"
#include "platform/uefi/types.h"

namespace foyer {

// postboot: the modal message box of the POST protocol, which the graphical setup draws while it runs. Gives the
// chosen button, kMessageAnswerOk for the first, or kNoAnswer when no box could be shown.
uint8_t ShowEngineMessageBox(StringView title, StringView text, uint8_t buttonType);

// postboot: the information box of the POST protocol, which closes by itself after the timeout. False when no box
// could be shown.
bool ShowEngineInfoBox(StringView title, StringView text, size_t timeoutSeconds);

// textui: a refresh event read the values of questions of this page again; the browser redraws it when it shows it.
[[gnu::weak]] void OnFormRefreshed(uint16_t page);

// widgets: sets the first mode of the display whose width is 1024.
[[gnu::weak]] void SelectGraphicsMode1024(GraphicsOutputProtocol* display);

// postboot: fills a version line's four numbers from the board's firmware version; fails when the board tells none.
[[gnu::weak]] Status FormatFirmwareVersion(String& format);

// guisetup: runs the whole graphical setup over the engine's parsed forms. Absent until a layer shows setup.
[[gnu::weak]] Status GuiStart();

// guisetup: its confirmation of a reset without saving that a driver's callback asks for. What the user then
// chooses is done by the dialog.
[[gnu::weak]] void ConfirmResetRequest();

// guisetup: leaves the form set of that package list for the page it was entered from, or ends the run when the
// form set is all that the run shows.
[[gnu::weak]] void LeaveFormSet(HiiHandle formSet);

// guisetup: leaves the form page it shows, for the parent page or the exit confirmation. The argument is unused.
[[gnu::weak]] Status ExitCurrentFormPage(void* unused);

// guisetup: after the engine rebuilt its lists, points its form pages and their rows at the new records.
[[gnu::weak]] void RebindPagesToQuestions();

// guisetup: the form it showed went with its form set; it opens this page in its place on its next pass.
[[gnu::weak]] void ReopenFormPage(uint16_t pageNumber);

// guisetup: the bits its text-entry widget holds while its nested dialog is open.
[[gnu::weak]] extern uint64_t EditStateWord;

// guisetup: modal text entry into the caller's buffer, over the titles of the handle's strings (0: our own).
[[gnu::weak]] void ShowEditBox(HiiHandle handle, StringId title, StringId prompt, char16_t* buffer, size_t maximum);

// guisetup: builds the user-profile page, shows it in place of the current one until it ends its loop, and shows
// the page that was current again. The callback is the caller's, for the page.
[[gnu::weak]] Status RunUserProfilePage(void* callback);

// postboot: how deeply the POST handshake runs inside itself; 1 for the first run.
[[gnu::weak]] uint64_t HandshakeNestingDepth();

// postboot: the POST screen, set up once per boot, and the option lists read again from NVRAM.
[[gnu::weak]] bool PostScreenInitialised();
[[gnu::weak]] void InitPostScreen();
[[gnu::weak]] Status EnumerateBootOptions();

// postboot: sets aside what the caller's screen shows for the setup that SendForm runs (the POST timers, the
// setup request, the text and display modes, the picture and the text on the screen) and puts it back when the
// object goes. A nested call leaves the POST logo to the setup around it.
class ScreenSetAside {
 public:
  virtual ~ScreenSetAside() = default;
};
[[gnu::weak]] std::unique_ptr<ScreenSetAside> SetAsideScreenForSetup(bool nested);

// postboot: the boot and driver options, as the engine edits and saves their orders.
enum class LoadOptionKind : uint8_t { Boot, Driver };
struct LoadOptionState {
  uint16_t number;
  uint32_t attributes;
};
[[gnu::weak]] std::vector<LoadOptionState> ListLoadOptions(LoadOptionKind kind);
[[gnu::weak]] uint16_t LoadOptionDisabledMarker(LoadOptionKind kind);
[[gnu::weak]] void SetLoadOptionAttributes(LoadOptionKind kind, uint16_t number, uint32_t attributes);
// A nested setup reads the options afresh: the outer run's lists (with its deletions) are set aside and come back
// when the object goes. FreeBootOptionLists empties the boot and driver lists.
class LoadOptionListsSetAside {
 public:
  virtual ~LoadOptionListsSetAside() = default;
};
[[gnu::weak]] std::unique_ptr<LoadOptionListsSetAside> SetAsideLoadOptionLists();
[[gnu::weak]] void FreeBootOptionLists();
// The options that setup deleted since the last save; the list is emptied.
[[gnu::weak]] std::vector<uint16_t> TakeDeletedLoadOptions(LoadOptionKind kind);
// A discard puts the deleted options back in their lists, each where it stood.
[[gnu::weak]] void RestoreDeletedLoadOptions();

// postboot: the legacy device order (variable 8). An edit of one position of the selected option's group becomes
// the whole new order, at offset 0. Saving writes the order and the disabled devices in "BootOrder" order and puts
// the groups of the cached order (same size) in that order too. False when the order could not be stored.
[[gnu::weak]] Status SetLegacyOrderEntry(uint16_t entry, uint32_t& offset, uint32_t& size, ByteVector& buffer);
[[gnu::weak]] bool SaveBootOrderVariables(MutableByteSpan cached);
// The board's default legacy order matched group by group to the stored order (none without a Legacy BIOS or when
// it does not fit), and an order rebuilt from such an image in "BootOrder" order.
[[gnu::weak]] std::optional<ByteVector> BuildDefaultLegacyDevOrder(ByteSpan defaults);
[[gnu::weak]] Status ReorderLegacyDevOrder(ByteVector& order, ByteSpan image);
// Finds the option chosen for the legacy order again in the boot list as it is now; false when it is gone.
[[gnu::weak]] bool ReselectLegacyOption();
// The number of the option chosen for the legacy order while it is still in the boot list; the choice is
// forgotten when it is not. Choosing it again by number gives its group's member count, or nothing when it is gone.
[[gnu::weak]] std::optional<uint16_t> RememberLegacySelection();
[[gnu::weak]] std::optional<uint16_t> SelectLegacyOptionByNumber(uint16_t number);

// boardtools: the list of file systems, and how many of them are on USB.
[[gnu::weak]] Status RefreshUsbVolumeList();
[[gnu::weak]] Status FreeUsbVolumeList();
[[gnu::weak]] size_t CountUsbVolumes();

}  // namespace foyer
