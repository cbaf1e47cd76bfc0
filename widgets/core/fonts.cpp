#include "widgets/core/fonts.h"

namespace foyer {
namespace {

TypefaceResolver resolver = nullptr;

}  // namespace

void SetTypefaceResolver(TypefaceResolver newResolver) { resolver = newResolver; }

gfx::RefPtr<gfx::Typeface> ResolveTypeface(const Guid* font) {
  return resolver != nullptr ? resolver(font) : gfx::RefPtr<gfx::Typeface>();
}

}  // namespace foyer
