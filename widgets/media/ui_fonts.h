#pragma once

// The display mode and the three user-interface fonts, which stand in for each other glyph by glyph in load order.

#include <cstdint>

#include "platform/graphics/typeface.h"
#include "platform/services/pool.h"
#include "platform/uefi/graphics_output.h"

namespace foyer {

// The firmware files of the fonts, in load order: the primary font, a fallback that no page names, and a font that
// a few page texts name.
inline constexpr Guid kUiFontFileGuids[] = {
    "10131007-9EDD-469F-A07A-6D875C1FF85F"_guid,
    "5C617E2E-B148-41C2-A6BA-886BC6A09420"_guid,
    "F1D5B606-ABF8-4DD1-93F3-165EFB07C8A1"_guid,
};
inline constexpr size_t kUiFontCount = std::size(kUiFontFileGuids);

// The name under which the program image stores the default font.
inline constexpr std::string_view kDefaultFontName = "DefaultFont.ttf";

struct UiFontEntry {
  Guid file{};
  Bytes data;                           // the font file, which the typeface reads from
  gfx::RefPtr<gfx::Typeface> typeface;  // null when the font engine refused the data
};

// Filled from the start in load order; a font that is absent leaves no gap.
struct UiFontTable {
  UiFontEntry entries[kUiFontCount];
  uint16_t count = 0;
};

// Sets the first mode 1024 pixels wide, whatever its height; without one the mode stays.
void SelectGraphicsMode1024(GraphicsOutputProtocol* display);

// Reads the fonts from the firmware volumes into a new table, and makes sure the default typeface exists.
// Always succeeds: fonts that cannot be read are skipped.
Status LoadUiFonts();

// Frees the table; the released typefaces leave the fallback chain.
void ReleaseUiFonts();

// The typeface of the font with this file GUID, or of the first font when none matches or the GUID is null;
// null when no font was loaded.
gfx::Typeface* FindUiFont(const Guid* file);

}  // namespace foyer
