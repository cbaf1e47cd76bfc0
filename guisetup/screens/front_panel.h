#pragma once

// The front panel: the "Start" page of the graphical setup, a row of five panels that lead into the setup pages, out
// of setup, to the shell, to the boot-order panel and to the BBS menu. The user drags the panels into an order of
// their own, which a save keeps in "FPLayoutOrder".
//
// The boot-order panel: the "Boot" page, reached from the front panel, on which the boot options of "BootOrder" are
// rows that the user drags into a new boot order. Leaving it asks "Save & Exit Setup"; "Ok" writes the order.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "guisetup/core/gui_node.h"
#include "platform/uefi/types.h"
#include "widgets/core/bound_value.h"

namespace foyer::gui {

// The pictures' background of both panels, a file of the firmware volume.
inline constexpr Guid kPanelBackgroundPicture = "6F0B2E8A-3C51-4B7D-9E26-A18D40C5F7B3"_guid;
// Where both panels' one-line notice stands, in the background's bottom band.
inline constexpr int32_t kPanelNoticeY = 722;

// The backdrop both panels stand on, for their property tables: the root page in the ground colour and over it the
// background picture, both the size of the screen.
#define PANEL_BACKDROP(root, background, width, height)                                                               \
  SCREEN_BOX(root, 0, 0, width, height), Prop(root, kPropBackColor, theme::kGround), SCREEN_PLAIN(root), EndOf(root), \
      SCREEN_BOX(background, 0, 0, width, height),                                                                    \
      PropGuid(background, kPropNormalImageFile, kPanelBackgroundPicture), SCREEN_PLAIN(background), EndOf(background)

// A drop on either panel's reorder list: takes the ids in their new order into `order` when they are a permutation of
// those it holds, and says whether it did (anything else leaves `order` as it was).
bool TakeDroppedOrder(const void* value, std::vector<uint16_t>& order);

// Builds the run's front panel (GuiRun::popups.frontPanel) in the order that "FPLayoutOrder" holds, or in the
// default order (Setup, Exit, Shell, Boot order, BBS menu) when the variable is absent or damaged.
void BuildFrontPanel();
// Writes the panels' order to "FPLayoutOrder" and forgets it; a failed write is ignored. Runs with a save that
// went through.
void SaveFrontPanelLayout();
// Makes the front panel the base page and shows it; false when the run has none.
bool ShowFrontPanel();

// The panels' handlers, each given the panel's item.
int64_t OnFrontPanelSetup(GuiItem* item, const void* value);
int64_t OnFrontPanelExit(GuiItem* item, const void* value);
int64_t OnFrontPanelShell(GuiItem* item, const void* value);
int64_t OnFrontPanelBootOrder(GuiItem* item, const void* value);
int64_t OnFrontPanelBbsMenu(GuiItem* item, const void* value);

// Builds the run's boot-order panel (GuiRun::popups.bootOrderPanel) with one row per shown "BootOrder" entry.
void BuildBootOrderPanel();
// The rows under the boot-order list, from "BootOrder" as it is stored. EFI_NOT_FOUND without the variable (the list
// stays empty). An entry that names no boot option, a hidden one or a repeated one gets no row.
Status BuildBootOrderRows();
// Shows the boot-order panel, the rows where the user last left them.
void ShowBootOrderPanel();
// The exit button and Esc: asks "Save & Exit Setup" (confirm type 15).
int64_t OnBootOrderPanelExit(GuiItem* item, const void* value);

// The kind of device a boot option starts from, for its row's picture.
enum BootDeviceType : uint16_t { kFloppyDevice = 1, kHardDiskDevice = 2, kCdDevice = 3, kUsbDevice = 5 };
// A legacy option by its BBS device type, a UEFI option whose path begins with a CD-ROM node as a CD; every other
// option, and a number without an option, as a hard disk.
uint16_t GetBootDeviceIconType(uint16_t bootOption);

// What a boot-priority row shows: its boot option's display name (empty for a number without an option).
std::optional<BoundValue> BootOptionRowText(GuiItem& item);
// Appends the row of one boot option to a boot-priority list, in the given row style; the row shows
// BootOptionRowText and is moved by dragging.
void AppendBootPriorityRow(GuiNode* list, uint16_t bootOption, uint32_t rowStyle);

// Forget the panels at the end of a run.
void ResetFrontPanelState();
void ResetBootOrderPanelState();

}  // namespace foyer::gui
