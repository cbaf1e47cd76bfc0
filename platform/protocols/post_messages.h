#pragma once

// The board's POST message printer and error list, through which the POST summary screen prints, and the small
// interfaces around it. Layouts are fixed: other drivers reach the members by offset.

#include <cstdint>

#include "platform/uefi/types.h"

namespace foyer {

// The buttons of a POST message box, the button type of the POST protocol's MessageBox and MessageBoxEx members.
// The low nibble is the set; the high nibble aligns the body.
enum class PostButtons : uint8_t {
  kNone = 0,
  kOk = 1,
  kOkCancel = 2,
  kYesNo = 3,
  kCustom = 4,
  kProgress = 5,
  kCustomNoEscape = 6,  // as kCustom; Esc is ignored when the whole type is this
};
constexpr uint8_t ButtonsCode(PostButtons buttons) { return static_cast<uint8_t>(buttons); }
inline constexpr uint8_t kOkButton = ButtonsCode(PostButtons::kOk);
inline constexpr uint8_t kOkCancelButtons = ButtonsCode(PostButtons::kOkCancel);
inline constexpr uint8_t kYesNoButtons = ButtonsCode(PostButtons::kYesNo);
// The button set of a whole button type, without the body's alignment.
constexpr PostButtons LowNibble(uint8_t type) { return static_cast<PostButtons>(type & 0x0F); }
// The answer of a message box: the first button (Ok or Yes), or the second (Cancel or No), which Esc also gives.
// kNoAnswer stands where no box could be shown.
inline constexpr uint8_t kMessageAnswerOk = 0;
inline constexpr uint8_t kMessageAnswerCancel = 1;
inline constexpr uint8_t kNoAnswer = 0xFF;

// One error that the platform collected during POST.
struct PostErrorRecord {
  PostErrorRecord* next;
  uint32_t errorClass;  // 1 to 8
  uint32_t type;        // 2 computer case open; 0, 1, 4 CPU power limits; 0, 4 RAID; 5 SATA mode
  char message[100];    // ASCII
  uint8_t beep;
  uint8_t reserved[3];
  uint32_t beepPattern;
  uint32_t reserved2;
};
static_assert(__builtin_offsetof(PostErrorRecord, message) == 16);
static_assert(__builtin_offsetof(PostErrorRecord, beep) == 116);
static_assert(__builtin_offsetof(PostErrorRecord, beepPattern) == 120);

struct PostMessageProtocol {
  static constexpr Guid kGuid = "3EBBF3E6-455B-4526-8645-AE5DF327FBCD"_guid;
  uint8_t reserved0;
  uint8_t summaryRequested;  // 1: show the summary screen
  uint8_t showErrors;        // 1: show the error list
  uint8_t reserved1[5];
  Status(EFIAPI* Refresh)();
  Status(EFIAPI* PrintLine)(const char16_t* text);
  Status(EFIAPI* NewLine)();
  void* reserved2;
  Status(EFIAPI* SetFirstTextRow)(size_t row);
  Status(EFIAPI* SetTextGeometry)(size_t columns, size_t rows);
  Status(EFIAPI* GetTextGeometry)(size_t* columns, size_t* rows);
  void* reserved3;
  PostErrorRecord*(EFIAPI* GetErrorList)();
};
static_assert(__builtin_offsetof(PostMessageProtocol, Refresh) == 8);
static_assert(__builtin_offsetof(PostMessageProtocol, SetFirstTextRow) == 0x28);
static_assert(__builtin_offsetof(PostMessageProtocol, GetErrorList) == 0x48);

// Called first thing when the summary screen may show: the board decides there whether it wants it.
struct PostScreenPrepareProtocol {
  static constexpr Guid kGuid = "2DDDC71A-CF8E-4584-9492-F19CA4109B50"_guid;
  Status(EFIAPI* Prepare)();
};

// The USB devices found: keyboards, mice, (unused), drives, hubs.
struct UsbDeviceCounts {
  uint8_t keyboards;
  uint8_t mice;
  uint8_t reserved;
  uint8_t drives;
  uint8_t hubs;
  uint8_t reserved2[3];
};
struct UsbCountProtocol {
  static constexpr Guid kGuid = "2AD8E2D2-2E91-4CD1-95F5-E78FE5EBE316"_guid;
  void* reserved;
  Status(EFIAPI* CountDevices)(UsbDeviceCounts* counts);
};

// The platform's policy for showing POST errors (bit 0 prompts, 1 class 2 pause, 2 halts, 3 class 4 pause, 4 the
// F1 and F2 prompts, 6 the timed power-off), read through the hardware seam.
inline constexpr size_t kPostErrorPolicyPcd = 304;
// The processor's performance status register, whose bits 8 to 15 are the current ratio.
inline constexpr uint32_t kPerfStatusMsr = 0x198;
// The firmware file that holds the summary screen's picture, about 40 pixels high.
inline constexpr Guid kSummaryImageFile = "63819805-67BB-46EF-AA8D-1524A19A01E4"_guid;

}  // namespace foyer
