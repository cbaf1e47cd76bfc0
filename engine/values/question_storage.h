#pragma once

// Where a question keeps its value: the byte offset in its variable that its IFR question header names.

#include <optional>

#include "engine/forms/records.h"

namespace foyer {

namespace ifr_opcode {
inline constexpr uint8_t kOneOf = 0x05;
inline constexpr uint8_t kCheckbox = 0x06;
inline constexpr uint8_t kNumeric = 0x07;
inline constexpr uint8_t kPassword = 0x08;
inline constexpr uint8_t kAction = 0x0C;
inline constexpr uint8_t kRef = 0x0F;
inline constexpr uint8_t kDate = 0x1A;
inline constexpr uint8_t kTime = 0x1B;
inline constexpr uint8_t kString = 0x1C;
inline constexpr uint8_t kOrderedList = 0x23;
}  // namespace ifr_opcode

// The opcode of a question, or 0 for a statement, a check or a control without opcode.
uint8_t QuestionOpcode(const ControlRecord& control);

// The question's storage offset: 0 in a name/value store, and nothing for a statement or a REF, whose variable
// index means no store.
std::optional<uint32_t> QuestionStorageOffset(const ControlRecord& control);

}  // namespace foyer
