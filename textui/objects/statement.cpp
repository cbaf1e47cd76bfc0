#include "textui/objects/statement.h"

#include <cstddef>

#include "engine/strings/strings.h"
#include "platform/base/byte_reader.h"
#include "platform/uefi/ifr.h"

namespace foyer {
namespace {

constexpr size_t kHeaderSize = sizeof(IfrOpHeader);
constexpr size_t kPromptAt = offsetof(IfrStatementOp, statement.prompt);
constexpr size_t kHelpAt = offsetof(IfrStatementOp, statement.help);
constexpr size_t kFormTitleAt = offsetof(IfrFormOp, title);
constexpr size_t kFormSetTitleAt = offsetof(IfrFormSetOp, title);
constexpr size_t kStorageOffsetAt = offsetof(IfrQuestionOp, question.varStoreInfo);

// The statement's bytes, as long as its header says.
ByteSpan StatementBytes(const ControlRecord& record) {
  const uint8_t* opcode = record.Opcode();
  if (opcode == nullptr) return {};
  return {opcode, static_cast<size_t>(std::max<uint8_t>(
                      ReadAt<IfrOpHeader>(ByteSpan(opcode, sizeof(IfrOpHeader)), 0).ValueOr(IfrOpHeader{}).Length(),
                      kHeaderSize))};
}

// A field of the statement's layout, or the fallback when the statement ends before it.
template <typename T>
T FieldAt(const ControlRecord& record, size_t offset, T fallback) {
  return ReadAt<T>(StatementBytes(record), offset).ValueOr(fallback);
}

}  // namespace

static_assert(sizeof(SubtitleStatement) == sizeof(IfrSubtitleOp));
static_assert(sizeof(StringStatement) == sizeof(IfrStringOp));

SubtitleStatement MakeSubtitle(StringId prompt) {
  SubtitleStatement statement{static_cast<uint8_t>(IfrOp::Subtitle), sizeof(SubtitleStatement)};
  WriteAt(MutableByteSpan(statement), kPromptAt, prompt);
  return statement;
}

StringStatement MakeStringQuestion(StringId prompt, uint8_t maximumLength) {
  StringStatement statement{static_cast<uint8_t>(IfrOp::String), sizeof(StringStatement)};
  WriteAt(MutableByteSpan(statement), kPromptAt, prompt);
  WriteAt(MutableByteSpan(statement), offsetof(IfrStringOp, maxSize), maximumLength);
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

IfrOp StatementOpcode(const ControlRecord& record) {
  return static_cast<IfrOp>(FieldAt<uint8_t>(record, offsetof(IfrOpHeader, opcode), 0));
}

StringId StatementTitleId(const ControlRecord& record) {
  switch (StatementOpcode(record)) {
    case IfrOp::Form: return FieldAt<StringId>(record, kFormTitleAt, kInvalidStringId);
    case IfrOp::FormSet: return FieldAt<StringId>(record, kFormSetTitleAt, kInvalidStringId);
    default: return FieldAt<StringId>(record, kPromptAt, kInvalidStringId);
  }
}

StringId StatementPromptId(const ControlRecord& record) {
  return FieldAt<StringId>(record, kPromptAt, kInvalidStringId);
}

StringId StatementHelpId(const ControlRecord& record) { return FieldAt<StringId>(record, kHelpAt, 0); }

uint16_t StatementMinimum(const ControlRecord& record) {
  if (StatementOpcode(record) == IfrOp::Password) return FieldAt<uint16_t>(record, offsetof(IfrPasswordOp, minSize), 0);
  return FieldAt<uint8_t>(record, offsetof(IfrStringOp, minSize), 0);
}

uint16_t StatementMaximum(const ControlRecord& record) {
  if (StatementOpcode(record) == IfrOp::Password) return FieldAt<uint16_t>(record, offsetof(IfrPasswordOp, maxSize), 0);
  return FieldAt<uint8_t>(record, offsetof(IfrStringOp, maxSize), 0);
}

uint16_t StatementStorageOffset(const ControlRecord& record) { return FieldAt<uint16_t>(record, kStorageOffsetAt, 0); }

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
  // A question too short for its prompt is copied as it is.
  if (IsValueQuestionOp(StatementOpcode(record))) WriteAt(MutableByteSpan(copy), kPromptAt, prompt);
  return copy;
}

}  // namespace foyer
