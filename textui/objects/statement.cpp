#include "textui/objects/statement.h"

#include "engine/strings/strings.h"
#include "platform/base/byte_reader.h"

namespace foyer {
namespace {

constexpr size_t kHeaderSize = 2;
constexpr size_t kPromptOffset = 2;
constexpr size_t kHelpOffset = 4;
constexpr size_t kFormTitleOffset = 4;
constexpr size_t kFormSetTitleOffset = 18;
constexpr size_t kStorageOffsetField = 10;
constexpr size_t kQuestionHeaderEnd = 13;
constexpr uint8_t kLengthMask = 0x7F;

// The statement's bytes, as long as its header says.
ByteSpan StatementBytes(const ControlRecord& record) {
  const uint8_t* opcode = record.Opcode();
  if (opcode == nullptr) return {};
  return {opcode, static_cast<size_t>(std::max<uint8_t>(opcode[1] & kLengthMask, kHeaderSize))};
}

template <typename T>
T FieldAt(const ControlRecord& record, size_t offset, T fallback) {
  ByteReader reader(StatementBytes(record));
  if (Failed(reader.Seek(offset))) return fallback;
  return reader.Read<T>().ValueOr(fallback);
}

}  // namespace

SubtitleStatement MakeSubtitle(StringId prompt) {
  return {ifr::kSubtitle,
          sizeof(SubtitleStatement),
          static_cast<uint8_t>(prompt),
          static_cast<uint8_t>(prompt >> 8),
          0,
          0,
          0};
}

StringStatement MakeStringQuestion(StringId prompt, uint8_t maximumLength) {
  StringStatement statement{ifr::kString, sizeof(StringStatement), static_cast<uint8_t>(prompt),
                            static_cast<uint8_t>(prompt >> 8)};
  statement[kQuestionHeaderEnd + 1] = maximumLength;
  return statement;
}

ControlRecord MakeRecord(uint64_t hiiHandle, const void* statement, uint16_t type) {
  ControlRecord record{};
  record.handle = hiiHandle;
  record.flags = control_flag::kActive;
  record.type = type;
  record.opcode = reinterpret_cast<uintptr_t>(statement);
  return record;
}

uint8_t StatementOpcode(const ControlRecord& record) { return FieldAt<uint8_t>(record, 0, 0); }

bool IsQuestionOpcode(uint8_t opcode) {
  switch (opcode) {
    case ifr::kOneOf:
    case ifr::kCheckbox:
    case ifr::kNumeric:
    case ifr::kPassword:
    case ifr::kRef:
    case ifr::kDate:
    case ifr::kTime:
    case ifr::kString:
    case ifr::kOrderedList: return true;
    default: return false;
  }
}

StringId StatementTitleId(const ControlRecord& record) {
  switch (StatementOpcode(record)) {
    case ifr::kForm: return FieldAt<StringId>(record, kFormTitleOffset, kInvalidStringId);
    case ifr::kFormSet: return FieldAt<StringId>(record, kFormSetTitleOffset, kInvalidStringId);
    default: return FieldAt<StringId>(record, kPromptOffset, kInvalidStringId);
  }
}

StringId StatementPromptId(const ControlRecord& record) {
  return FieldAt<StringId>(record, kPromptOffset, kInvalidStringId);
}

StringId StatementHelpId(const ControlRecord& record) { return FieldAt<StringId>(record, kHelpOffset, 0); }

uint16_t StatementMinimum(const ControlRecord& record) {
  if (StatementOpcode(record) == ifr::kPassword) return FieldAt<uint16_t>(record, kQuestionHeaderEnd, 0);
  return FieldAt<uint8_t>(record, kQuestionHeaderEnd, 0);
}

uint16_t StatementMaximum(const ControlRecord& record) {
  if (StatementOpcode(record) == ifr::kPassword) return FieldAt<uint16_t>(record, kQuestionHeaderEnd + 2, 0);
  return FieldAt<uint8_t>(record, kQuestionHeaderEnd + 1, 0);
}

uint16_t StatementStorageOffset(const ControlRecord& record) {
  return FieldAt<uint16_t>(record, kStorageOffsetField, 0);
}

uint16_t StatementStorageWidth(const ControlRecord& record) {
  return static_cast<uint16_t>(StatementMaximum(record) * sizeof(char16_t));
}

HiiHandle RecordHiiHandle(const ControlRecord& record) {
  return ResolveHiiHandle(reinterpret_cast<HiiHandle>(static_cast<uintptr_t>(record.handle)));
}

String RecordText(const ControlRecord& record, StringId id) {
  if (id == 0 || id == kInvalidStringId) return {};
  // Every text of ours goes to the console, in its own font.
  return ConsoleHiiText(RecordHiiHandle(record), id);
}

std::vector<uint8_t> WithPrompt(const ControlRecord& record, StringId prompt) {
  const ByteSpan bytes = StatementBytes(record);
  std::vector<uint8_t> copy(bytes.begin(), bytes.end());
  if (IsQuestionOpcode(StatementOpcode(record)) && copy.size() >= kPromptOffset + sizeof(StringId)) {
    copy[kPromptOffset] = static_cast<uint8_t>(prompt);
    copy[kPromptOffset + 1] = static_cast<uint8_t>(prompt >> 8);
  }
  return copy;
}

}  // namespace foyer
