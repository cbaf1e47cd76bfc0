#pragma once

// A whole string package at once. Reading strings one id at a time walks the package from its start for each, so a
// walk over every question of a large form set reads the package once through this instead.

#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/base/span.h"
#include "platform/base/text.h"
#include "platform/uefi/types.h"

namespace foyer {

// Every string of the package list's package of that language, indexed by string id; ids without a string of
// their own (skipped, or past the end) are empty. EFI_NOT_FOUND when the list has no package of the language.
Result<std::vector<String>> ReadStringTable(HiiHandle handle, std::string_view language);

// The same, from a string package with its header.
Result<std::vector<String>> ParseStringPackage(ByteSpan package, std::string_view language);

}  // namespace foyer
