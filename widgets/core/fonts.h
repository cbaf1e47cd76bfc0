#pragma once

// How a text widget finds its typeface from a font GUID: the user-interface font table registers a resolver here.
// Without one, or for a GUID it does not know, text is drawn with the default typeface.

#include "platform/base/guid.h"
#include "platform/graphics/ref_counted.h"
#include "platform/graphics/typeface.h"

namespace foyer {

using TypefaceResolver = gfx::RefPtr<gfx::Typeface> (*)(const Guid* font);

void SetTypefaceResolver(TypefaceResolver resolver);
// Null stands for the default typeface.
gfx::RefPtr<gfx::Typeface> ResolveTypeface(const Guid* font);

}  // namespace foyer
