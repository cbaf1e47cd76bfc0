#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

namespace foyer::gfx {

// A typeface's face, and the size it was last set to.
struct FontFace {
  FT_Face face = nullptr;
  int32_t sizeUnits = 0;
};

// The one font engine, started on first use; null when it cannot start.
FT_Library FontEngine();

// Sets the face's size in 26.6 pixels unless it has it already; false when the font refuses the size.
bool SetFaceSize(FontFace& face, int32_t sizeUnits);

void ReleaseFace(FontFace* face);

}  // namespace foyer::gfx
