#pragma once

// The board's quiet-boot logo: the logo file with the badges of other drivers and the hint to enter setup, the
// logo of a 4K screen, and before a boot the graphics mode that every attached display shows well.

#include "platform/base/guid.h"
#include "platform/base/span.h"
#include "platform/uefi/types.h"

namespace foyer {

inline constexpr Guid k4kLogoFile = "88EAB212-C64F-4DE0-B83C-0DBE614EEACC"_guid;

// HOOK_DRAW_POST_LOGO: the logo that "ZELOLOGOTYPE" names, or the standard one, with the badges.
void DrawBoardBootLogo();
// The logo file, scaled when quiet boot asks for the fitted logo, then every badge; publishes the boot logo
// table for a fitted logo and draws the hint to enter setup.
void DrawLogoAndBadges(const Guid& logoFile);
// HOOK_DRAW_POST_LOGO, on a screen of 3840 columns or 2160 rows and more: the 4K logo at the bottom.
void Draw4kBoardLogo();
// HOOK_DRAW_POST_LOGO, on such a screen: a black area the 4K logo's size where Draw4kBoardLogo draws it.
void Draw4kLogoCover();

// Every badge that other drivers offer, each drawn with `draw` at its own placement. False when one could not
// be drawn. Mode changes are allowed for the first badge only, and only when `allowModeChange`.
using LogoDrawer = Status (*)(ByteSpan image, uint32_t placement, size_t x, size_t y, bool allowModeChange,
                              size_t* width, size_t* height);
bool DrawBadges(LogoDrawer draw, bool allowModeChange);

// HOOK_BEFORE_LEGACY_BOOT and HOOK_BEFORE_EFI_BOOT, and the fitted logo: with the fitted logo chosen, the mode
// of the console's display that matches every display's preferred size, or their shape, or else 1024 x 768.
void SelectCommonGopMode();

}  // namespace foyer
