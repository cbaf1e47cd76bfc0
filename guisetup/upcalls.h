#pragma once

// What the graphical setup needs of the layers above it, which define each. Until one does, the call finds the
// function absent and does without.

#include <optional>

#include "platform/base/text.h"
#include "platform/protocols/fan_control.h"
#include "platform/uefi/types.h"

namespace foyer {

class CControl;
class CView;
namespace gui {
struct GuiItem;
}  // namespace gui

// boardtools: the text of a summary item of the panels (a reading, with a red colour mark when it is outside its
// limits), or none for an item without one. Fan items also give their reading as the number.
[[gnu::weak]] std::optional<String> GetSummaryText(uint32_t item, uint64_t* number);

// boardtools: the live readings of the board's forms, found by the prompt string id of the question that shows one.
// Whether the key names a reading, and of which kind; then the reading of that kind as text, empty for one that the
// board does not have.
[[gnu::weak]] bool ClassifySensorKey(uint16_t key, uint8_t* kind);
[[gnu::weak]] String FormatSensorText(uint16_t key, uint8_t kind);

// boardtools: whether the owner's "Page Change" setting lets a form page slide in when the tab changes.
[[gnu::weak]] bool ReadSetupToggle();

// boardtools: a summary item's value as a number (a temperature, a clock, a speed); 0 for an item without one.
[[gnu::weak]] uint64_t ReadSummaryValue(uint32_t item);

// boardtools: the fans' settings, read again from the setup's variables for the summary's speed limits.
[[gnu::weak]] void ReadFanSettings();

// boardtools: the level of a chipset GPIO pad; EFI_UNSUPPORTED when the host does not own it.
[[gnu::weak]] Status ReadGpioPadLevel(uint32_t pad, uint32_t* level);

// boardtools: the PCI device and function of a chipset root port, by its number.
[[gnu::weak]] Status ReadRootPortLocation(uint32_t rootPort, uint32_t* pciDevice, uint32_t* function);

// boardtools: the CPU fan's curves, read again from the setup's variables and converted to a chart of that size.
[[gnu::weak]] bool ReadCpuFanChart(FanCurveRecord* chart, uint32_t width, uint32_t height);

// boardtools: the widget of node kind 2009, a fan's curve editor.
[[gnu::weak]] CControl* CreateFanCurveEditor(CView* parent);

// boardtools: F6 on the advanced or easy page, and the pages' fan entries: the fan control page.
[[gnu::weak]] void OnHotkeyAiro();
// The item handler of those entries: the pointer on the entry (value 0) shows a hint and leaving it (value 1)
// hides the hint; activation (no value) opens the page.
[[gnu::weak]] int64_t OpenAiroPage(gui::GuiItem* item, const void* value);

// boardtools: F12, a picture of the screen saved to a USB drive the user picks.
[[gnu::weak]] void OnHotkeyScreenCapture();

// boardtools: the secure-erase page. Built at the run's first entry when the SATA controller allows erasing; opened
// by its action code; shown first when a restart was asked for to release a frozen drive (false when there is no
// page). The confirm dialog runs its steps.
[[gnu::weak]] void BuildSecureErasePage();
[[gnu::weak]] void OpenSecureErasePage();
[[gnu::weak]] bool ShowSecureEraseStartPage();
[[gnu::weak]] void ContinueSecureEraseConfirm();
[[gnu::weak]] void RunSecureErase();

// boardtools: the BIOS update utility, which returns when the user leaves it.
[[gnu::weak]] Status StartFlashUtility();

}  // namespace foyer
