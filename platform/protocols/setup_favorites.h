#pragma once

// The board's default favourites: questions of its main form set that a machine without a stored shortlist starts
// with, each named by the string id of its prompt and the id of the form that holds it.

#include <cstdint>

#include "platform/base/guid.h"

namespace foyer {

struct [[gnu::packed]] DefaultFavorite {
  uint16_t prompt;
  uint16_t formId;  // 0 ends the table
};
static_assert(sizeof(DefaultFavorite) == 4);

struct DefaultFavoritesProtocol {
  static constexpr Guid kGuid = "5C0E8B27-93D4-4A61-B2F8-7E14C6D0A953"_guid;
  const DefaultFavorite* table;
};

}  // namespace foyer
