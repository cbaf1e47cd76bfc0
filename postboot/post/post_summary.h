#pragma once

// The text summary of the machine that POST can show before the boot (processor, memory, USB devices, drives), and
// the POST errors that the platform collected, with their prompts, tones, halts and timed power-off.

#include <cstdint>
#include <span>

#include "platform/base/span.h"
#include "platform/base/text.h"
#include "platform/protocols/post_messages.h"

namespace foyer {

// HOOK_HANDSHAKE_START: the summary when the board asks for it or has errors to show. A setup key pressed in its
// wait, or an error prompt that leads to setup, requests setup.
void RunPostScreenHook();

// HOOK_TEXT_POST_SCREEN: the text console starts clean when POST goes back to it.
void ResetTextPostConsole();

// The text POST screen, when it is what POST shows first: the firmware's version line and the board's line at the
// top, and the keys that open setup and the boot menu at the bottom, in the console's own font.
void ShowTextPostBanner();
// A text of ours in the language stored for the next start; one that needs glyphs the console's own font lacks comes
// in English rather than as blanks.
String ConsoleText(StringId id);
// The board's name after the board line of the summary.
String BoardBiosLine();

// 0, or 0x88000001 when setup is to be entered. The fatal and power-off paths do not return.
uint32_t ShowPostErrors();
void PlayBeepPattern(uint32_t pattern);

struct MemorySummary {
  uint32_t megabytes = 0;
  uint8_t type = 0;
  uint16_t speed = 0;
};
// Memory device records (SMBIOS type 17, formatted part): an unknown size counts nothing, a size in kilobytes is
// converted, and no field is read past a record's own length.
MemorySummary SumMemoryDevices(std::span<const ByteSpan> records);
String MemoryTypeName(uint8_t type);
String UsbCountText(const UsbDeviceCounts& counts);

}  // namespace foyer
