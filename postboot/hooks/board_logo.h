#pragma once

// The board's members of HOOK_DRAW_POST_LOGO: its logo with the badges of other drivers and the hint that tells
// how to reach setup, and the logo for screens of 4K and more.

namespace foyer {

void DrawBoardBootLogo();
void Draw4kBoardLogo();

}  // namespace foyer
