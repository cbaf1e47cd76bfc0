#pragma once

// The easy page: one screen with the machine's summary and a few direct controls. The system and its sensors, the
// memory modules and drives, the memory profile, the RAID switch, the fans, the system tuning mode and the boot
// priority, which the user rearranges by dragging. F7 and the buttons of both pages switch between it and the
// advanced page.

#include <cstdint>
#include <span>
#include <vector>

#include "guisetup/core/gui_node.h"

namespace foyer::gui {

// Built once per setup entry, after the advanced page.
void BuildEasyPage();
// The pointer coming to (true) or leaving the RST switch: its hint shows or goes.
void OnEasySwitchPointer(bool entered);
void SwitchToEasyMode();
void SwitchToAdvancedMode();
// F7 and the mode buttons: from the advanced page to the easy page and back; nothing on any other page.
void OnHotkeyModeToggle();
bool EasyPageShown();
// After the defaults were loaded on the easy page.
void RefreshEasyPageAfterDefaults();
// Writes the boot order edited on the easy page into the cached "BootOrder"; nothing when the sizes differ.
void CopyBootOrderToCache();
// The cached "BootOrder"; empty when the cache has none.
ByteSpan FindBootOrderCache();
// The fan chart: the CPU FAN's curves read again, and also drawn again on the page. The fan page refreshes the chart
// after each change, as the page under it comes back without a switch.
void InitEasyFanChart();
void RefreshEasyFanChart();
// What a save applies of the easy page: the chosen tuning mode and the edited boot order.
void ApplyEasyPageBeforeSave();

// The boot option numbers that get a row: entries of the order that name an option which is not hidden, in order.
std::vector<uint16_t> ShownBootOptions(std::span<const uint16_t> order);

// The tuning arrows' steps through the modes (1 is skipped: its preset is Normal's).
uint8_t NextTuningMode(uint8_t mode, uint8_t count);
uint8_t PreviousTuningMode(uint8_t mode, uint8_t count);

// Forgets the page at the end of a run.
void ResetEasyPageState();

}  // namespace foyer::gui
