#pragma once

// Reading a question's IFR opcode: its strings, limits, storage and options. Every reader takes the opcode's bytes
// (OpcodeOf) and answers 0 for a field that the opcode lacks.

#include <optional>
#include <span>
#include <vector>

#include "engine/forms/ifr_walk.h"

namespace foyer {

inline constexpr StringId kEnabledStringId = 5;
inline constexpr StringId kDisabledStringId = 6;
inline constexpr uint16_t kNoCompareValue = 0xFFFF;

StringId GetQuestionHelpId(ByteSpan opcode);
StringId GetQuestionPromptId(ByteSpan opcode);
StringId GetHeaderTitleId(ByteSpan opcode);
uint8_t GetQuestionOpFlags(ByteSpan opcode);
// Writes into the engine's copy of the opcode.
void SetQuestionHelpId(const ControlRecord& control, StringId help);
uint64_t GetQuestionMinimum(ByteSpan opcode);
uint64_t GetQuestionMaximum(ByteSpan opcode);
uint64_t GetQuestionStep(ByteSpan opcode);
uint16_t GetQuestionStorageWidth(ByteSpan opcode);
// 0 for a question of a name/value store of the form set that owns it: such a variable holds one value.
uint16_t GetQuestionStorageOffset(const ControlRecord& control);

struct OptionList {
  HiiHandle strings = nullptr;  // the engine's own for a checkbox
  std::vector<StringId> texts;
  std::vector<uint64_t> values;
  bool callback = false;
  uint16_t questionId = 0;

  size_t Count() const { return texts.size(); }
};

Result<OptionList> BuildOptionList(const ControlRecord& control);

// Every option of a ONE_OF in its order, hidden ones too, and whether a SUPPRESS_IF or DISABLE_IF hides it now.
struct OptionState {
  uint64_t value;
  bool hidden;
};
std::vector<OptionState> ListOptionStates(const ControlRecord& control);

// A row of the text browser's list box, which its caller lays out; this fills the text and the greyed mark.
struct [[gnu::packed]] OptionRecord {
  StringId text;
  uint8_t reserved0[30];
  uint8_t grayedOut;
  uint8_t reserved1[7];
};
static_assert(sizeof(OptionRecord) == 40);

// Fills one record per option that is neither suppressed nor disabled, while records remain. Success when at
// least one of them is greyed out, else EFI_UNSUPPORTED.
Status BuildOptionRecords(const ControlRecord& control, std::span<OptionRecord> records);

struct OptionValueType {
  uint8_t type = 0;  // 0 to 3
  uint8_t width = 1;
};
std::optional<OptionValueType> GetOptionValueType(const ControlRecord& control);

// The value that the last SUPPRESS_IF of a chain around the question compares with EQ_ID_VAL; kNoCompareValue
// when there is none.
uint16_t FindSuppressIfCompareValue(ByteSpan package, size_t chainStart, size_t question);

}  // namespace foyer
