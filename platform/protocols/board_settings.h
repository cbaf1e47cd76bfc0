#pragma once

// Settings that the board gives through the platform configuration entries of the hardware seam.

#include <cstddef>
#include <cstdint>

#include "platform/services/variable.h"

namespace foyer {

// The 16-bit multiplier with which stored setup passwords are encoded. Boards that share stored passwords must agree
// on it; above 0x7E, so that no encoded ASCII character is 0.
inline constexpr size_t kPasswordMultiplierPcd = 0x7A01;
inline constexpr uint16_t kLowestPasswordMultiplier = 0x7F;

// The setup passwords and the POST screen's choice, which the board creates at its first start: two encoded
// 40-byte password fields, then the quiet-boot byte (0 text POST, 1 logo, 2 scaled logo). No runtime access.
inline constexpr VariableName kPasswordVariableName{u"DODAZIZISetup", "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid};
inline constexpr size_t kPasswordVariableSize = 81;
inline constexpr size_t kQuietBootOffset = 80;

// The board's switches for items that its screens show, 35 bytes. Byte 7 at 0 hides the hint to enter setup on the
// logo and covers the 4K logo; byte 21 at 1 shows on the drive page whether the master password unlocks; byte 1 not
// 0 lets F8 open the boot menu on the easy page; byte 9 not 0 takes the header picture off the
// pages that have one.
inline constexpr VariableName kBoardItemControl{u"SIBoardItemControl", "0024FD50-3BC1-436C-BDDD-2C92515C1285"_guid};
inline constexpr size_t kBoardItemControlSize = 35;
inline constexpr size_t kBoardItemSetupHint = 7;
inline constexpr size_t kBoardItemMasterOnPage = 21;
inline constexpr size_t kBoardItemBootMenuOnEasyPage = 1;
inline constexpr size_t kBoardItemNoHeaderPicture = 9;

}  // namespace foyer
