#pragma once

namespace foyer {

// Screen width / 1024 and height / 768: layouts are made for 1024 x 768 and scaled to the screen.
extern float UiScaleX;
extern float UiScaleY;

}  // namespace foyer
