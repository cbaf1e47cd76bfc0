#pragma once

// What the quiet-boot logo needs of the screen: the cover over a 4K logo, and before a boot (or a fitted logo) the
// graphics mode that every attached display shows well.

#include "platform/base/guid.h"
#include "platform/base/span.h"
#include "platform/uefi/types.h"

namespace foyer {

inline constexpr Guid k4kLogoFile = "88EAB212-C64F-4DE0-B83C-0DBE614EEACC"_guid;

// HOOK_DRAW_POST_LOGO, on a screen of 3840 columns or 2160 rows and more: a black area the 4K logo's size where
// Draw4kBoardLogo draws it.
void Draw4kLogoCover();

// HOOK_BEFORE_LEGACY_BOOT and HOOK_BEFORE_EFI_BOOT, and the fitted logo: with the fitted logo chosen, the mode
// of the console's display that matches every display's preferred size, or their shape, or else 1024 x 768.
void SelectCommonGopMode();

}  // namespace foyer
