#pragma once

// What the graphical setup needs of the layers above it, which define each. Until one does, the call finds the
// function absent and does without.

namespace foyer {

// boardtools: F12, a picture of the screen saved to a USB drive the user picks.
[[gnu::weak]] void OnHotkeyScreenCapture();

}  // namespace foyer
