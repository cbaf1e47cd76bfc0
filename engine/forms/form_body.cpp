/*
 * Turns the opcodes of one form into control records and lists them on a page. ParseFormBody walks
 * the form, tracks open scopes and conditions in a BodyState, and calls MakeControl for each
 * opcode that has a control type. MakeControl has ParseQuestionScope gather a question's storage,
 * defaults and flags, then AppendControl stores the record and adds its offset to the page. Checks
 * inside a question follow it as controls of their own. The page buffer must already begin with
 * its PageRecord, whose numbers the controls copy and whose flags the walk sets.
 */
#include <algorithm>

#include "engine/expressions/expression.h"
#include "engine/forms/parse_context.h"
#include "engine/forms/questions.h"
#include "engine/strings/strings.h"
#include "engine/values/config_routing.h"
#include "platform/base/byte_writer.h"

namespace foyer {
namespace {

using IfrOp::Form, IfrOp::Subtitle, IfrOp::Text, IfrOp::OneOf, IfrOp::Checkbox, IfrOp::Numeric, IfrOp::Password,
    IfrOp::OneOfOption, IfrOp::SuppressIf, IfrOp::Locked, IfrOp::Action, IfrOp::ResetButton, IfrOp::Ref,
    IfrOp::NoSubmitIf, IfrOp::InconsistentIf, IfrOp::Rule, IfrOp::GrayOutIf, IfrOp::Date, IfrOp::Refresh,
    IfrOp::DisableIf, IfrOp::Map, IfrOp::OrderedList, IfrOp::VarStore, IfrOp::VarStoreNameValue, IfrOp::VarStoreEfi,
    IfrOp::VarStoreDevice, IfrOp::End, IfrOp::Read, IfrOp::Write, IfrOp::Uint8, IfrOp::Uint16, IfrOp::Uint32,
    IfrOp::Uint64, IfrOp::Conditional, IfrOp::Value, IfrOp::Default, IfrOp::FormMap, IfrOp::ModalTag, IfrOp::RefreshId,
    IfrOp::WarningIf;

// Room for the widest integer default, so one- to eight-byte defaults need no growth. Wider ones
// go through Widen.
constexpr size_t kDefaultBufferSize = 8;
constexpr uint16_t kRefDefaultWidth = sizeof(HiiRef);
// The first REFRESH interval whose fivefold count no longer fits in eight bits: 51 gives 255, and
// 52 would give 260.
constexpr uint8_t kRefreshSeconds = 52;
constexpr uint8_t kRefreshLongest = 255;
constexpr uint16_t kActionRefreshCompareValue = 11;
constexpr Guid CheckboxStyleGuid = "7FDE1BF0-D936-4E50-AEF6-56A16D461CB6"_guid;

// These opcodes count as open conditions during the form walk. The three that IsCheck also names
// become controls as well, while the other three only govern what lies inside them.
bool IsCondition(IfrOp op) {
  return op == SuppressIf || op == GrayOutIf || op == DisableIf || op == NoSubmitIf || op == InconsistentIf ||
         op == WarningIf;
}

bool IsCheck(IfrOp op) { return op == NoSubmitIf || op == InconsistentIf || op == WarningIf; }

// Guards the reads of an opcode as IfrQuestionOp, so an opcode belongs here only if it starts with
// the full question header.
bool HasQuestionHeader(IfrOp op) {
  switch (op) {
    case OneOf:
    case Checkbox:
    case Numeric:
    case Password:
    case Action:
    case Ref:
    case Date:
    case IfrOp::Time:
    case IfrOp::String:
    case OrderedList: return true;
    default: return false;
  }
}

// An opcode without a type makes no control. Each opcode IsCheck accepts must have one, because
// MakeCheckControls uses the result without testing it. The type given for a checkbox is
// provisional: MakeControl settles it from the checkbox's scope.
std::optional<ControlType> ControlTypeOf(IfrOp op) {
  switch (op) {
    case Subtitle: return ControlType::Subtitle;
    case Text: return ControlType::Text;
    case OneOf:
    case Checkbox: return ControlType::OneOf;
    case Numeric: return ControlType::Numeric;
    case Password: return ControlType::Password;
    case Action: return ControlType::Action;
    case ResetButton: return ControlType::ResetButton;
    case Ref: return ControlType::Submenu;
    case Date: return ControlType::Date;
    case IfrOp::Time: return ControlType::Time;
    case IfrOp::String: return ControlType::String;
    case OrderedList: return ControlType::OrderedList;
    case Rule: return ControlType::Rule;
    case NoSubmitIf: return ControlType::NoSubmitCheck;
    case InconsistentIf:
    case WarningIf: return ControlType::InconsistentCheck;
    case Locked:
    case ModalTag: return ControlType::Locked;
    default: return std::nullopt;
  }
}

// What one question's scope gives: its storage, defaults and flags.
struct QuestionScope {
  // Zero means the question has no variable.
  uint32_t variable = 0;
  uint16_t offset = 0;
  uint8_t questionFlags = 0;
  // The width that the question opcode itself fixes, or 0 where it fixes none and a default's own
  // width counts.
  uint16_t questionWidth = 0;
  // Zero means no default was stored, and the record then carries no default bytes.
  uint16_t width = 0;  // of the defaults
  ByteVector optimal = ByteVector(kDefaultBufferSize);
  ByteVector failSafe = ByteVector(kDefaultBufferSize);
  // The two set marks tell a default of zero from no default at all, since the buffers start out
  // as zeros.
  bool optimalSet = false;
  bool failSafeSet = false;
  // Defaults by id, each with the bytes its opcode gave. They can differ in width until
  // AppendControl fits them to the record.
  std::vector<std::pair<uint16_t, ByteVector>> entries;
  uint32_t flags = control_flag::kActive;
  StringId devicePath = 0;
  bool checks = false;
  bool readWrite = false;
  // An ordered list's option values, in option order, and the size of one element.
  std::vector<uint64_t> options;
  uint8_t elementSize = 1;
  // Nonzero marks an ordered list, which ReadDefault relies on.
  uint8_t containers = 0;
};

// Grows both buffers with zeros and never shrinks them, so bytes already stored are kept and
// either buffer can then be read at the given width.
void Widen(QuestionScope& q, size_t width) {
  if (q.optimal.size() < width) q.optimal.resize(width);
  if (q.failSafe.size() < width) q.failSafe.resize(width);
}

// Replaces the earlier count instead of adding to it, and caps it so that it can't spill into
// neighbouring flags.
void SetRefresh(QuestionScope& q, uint32_t units) {
  q.flags = (q.flags & ~control_flag::kRefreshMask) | (std::min<uint32_t>(units, 0xFF) << control_flag::kRefreshShift);
}

// The width of a typed IFR value and its bytes; width 0 for a type that gives none.
uint16_t TypedValueWidth(IfrValueType type, ByteSpan defaultOp, uint16_t callerWidth) {
  // A date is a two-byte year, a month and a day; a time is three single bytes. Buffer and Ref
  // have no width of their own and take the caller's.
  switch (type) {
    case IfrValueType::Uint8:
    case IfrValueType::Boolean: return 1;
    case IfrValueType::Uint16:
    case IfrValueType::String: return 2;
    case IfrValueType::Uint32:
    case IfrValueType::Date: return 4;
    case IfrValueType::Uint64: return 8;
    case IfrValueType::Time: return 3;
    case IfrValueType::Buffer:
    case IfrValueType::Ref: return callerWidth;
    default: (void)defaultOp; return 0;
  }
}

// OTHER: a constant held by a VALUE in the DEFAULT's scope.
std::optional<std::pair<uint16_t, uint64_t>> OtherConstant(ByteSpan package, size_t defaultAt) {
  // Expects DEFAULT, VALUE, one constant and END in that order. A UINT16 constant 5 gives the pair
  // {2, 5}; anything else gives nothing, and the caller treats the default as computed.
  IfrWalker walk(package, defaultAt);
  if (!HasScope(walk.Next())) return std::nullopt;
  const ByteSpan value = walk.Next();
  if (OpOf(value) != Value) return std::nullopt;
  const ByteSpan constant = walk.Next();
  // Only a VALUE that is one constant and nothing more is known before run time.
  if (OpOf(walk.Next()) != End) return std::nullopt;
  switch (OpOf(constant)) {
    case Uint8: return std::pair<uint16_t, uint64_t>{1, OpcodeFields<IfrUint8Op>(constant).value};
    case Uint16: return std::pair<uint16_t, uint64_t>{2, OpcodeFields<IfrUint16Op>(constant).value};
    case Uint32: return std::pair<uint16_t, uint64_t>{4, OpcodeFields<IfrUint32Op>(constant).value};
    case Uint64: return std::pair<uint16_t, uint64_t>{8, OpcodeFields<IfrUint64Op>(constant).value};
    default: return std::nullopt;
  }
}

// The default order of an ordered list: the buffer's elements that are options, then the other options.
void ApplyOrderedListDefault(const QuestionScope& q, ByteSpan buffer, ByteVector& into) {
  // Without options or containers the target stays as it was. Options are gathered as the scope is
  // walked, so those that come after the DEFAULT are not known here.
  if (q.options.empty() || q.containers == 0) return;
  std::vector<uint64_t> order;
  // Unknown and repeated elements are dropped, and a cut element at the end is not read. With
  // options 1, 2, 3, three containers and the buffer 3, 3, 9, the order starts as 3 and is
  // completed to 3, 1, 2.
  for (size_t at = 0; at + q.elementSize <= buffer.size(); at += q.elementSize) {
    const uint64_t element = LoadLittleEndian(buffer.subspan(at, q.elementSize));
    if (std::find(q.options.begin(), q.options.end(), element) != q.options.end() &&
        std::find(order.begin(), order.end(), element) == order.end()) {
      order.push_back(element);
    }
  }
  for (const uint64_t option : q.options) {
    if (std::find(order.begin(), order.end(), option) == order.end()) order.push_back(option);
  }
  // No more elements than the list has containers.
  if (order.size() > q.containers) order.resize(q.containers);
  const size_t width = size_t{q.elementSize} * q.containers;
  if (into.size() < width) into.resize(width);
  // Clears what an earlier default left, so containers beyond the last option hold zero.
  std::fill(into.begin(), into.end(), 0);
  for (size_t i = 0; i < order.size(); ++i) {
    StoreLittleEndian(MutableByteSpan(into).subspan(i * q.elementSize, q.elementSize), order[i]);
  }
}

// An ordered list whose stored order is all zero shows nothing: its default order goes to storage at once.
void StoreOrderWhenUnset(const QuestionScope& q, ByteSpan order) {
  const VariableRecord* record = BuildingVariable(q.variable);
  if (record == nullptr || order.empty() || q.options.empty()) return;
  const Result<Bytes> stored = ExtractVarStoreData(*record, q.offset, static_cast<uint32_t>(order.size()));
  // Storage that can't be read is left alone, and a single nonzero byte counts as an order already
  // chosen, which must not be overwritten.
  if (!stored || std::any_of(stored->begin(), stored->end(), [](uint8_t byte) { return byte != 0; })) return;
  RouteVarStoreData(*record, order, q.offset);
}

void ReadDefault(FormSetParse& formSet, QuestionScope& q, ByteSpan op, size_t at) {
  const IfrDefaultOp fields = OpcodeFields<IfrDefaultOp>(op);
  const uint16_t id = fields.defaultId;
  const auto type = static_cast<IfrValueType>(fields.type);
  const ByteSpan value = op.size() > sizeof(IfrDefaultOp) ? op.subspan(sizeof(IfrDefaultOp)) : ByteSpan();
  uint16_t width = 0;
  // A buffer's width is whatever the opcode holds after its fixed fields.
  if (type == IfrValueType::Buffer) width = static_cast<uint16_t>(value.size());
  if (type == IfrValueType::Ref) width = kRefDefaultWidth;

  if (HasScope(op) && type >= IfrValueType::Ref) {
    q.flags |= control_flag::kComputedDefault;
    return;
  }
  ByteVector bytes;
  width = TypedValueWidth(type, op, width);
  if (type == IfrValueType::Other) {
    if (const auto constant = OtherConstant(formSet.package, at)) {
      width = constant->first;
      bytes.resize(width);
      StoreLittleEndian(bytes, constant->second);
    } else if (HasScope(op)) {
      // Its VALUE is an expression, evaluated when the defaults are loaded, whatever the question's width.
      q.flags |= control_flag::kComputedDefault;
      return;
    }
  } else {
    // Copies no more than the opcode really holds and fills up with zeros, so a shortened opcode
    // is not read past its end.
    bytes.assign(value.begin(), value.begin() + std::min<size_t>(width, value.size()));
    bytes.resize(width);
  }
  if (HasScope(op)) {
    // An expression that holds MAP or CONDITIONAL is computed at run time.
    IfrWalker walk(formSet.package, at);
    walk.Next();
    for (ByteSpan inner = walk.Next(); !inner.empty() && walk.Depth() > 0; inner = walk.Next()) {
      if (OpOf(inner) == Map || OpOf(inner) == Conditional) {
        q.flags |= control_flag::kComputedDefault;
        // A width of 0 keeps the literal value out of the buffers, the entries and the record
        // width below.
        width = 0;
        break;
      }
    }
  }
  const bool orderedList = q.containers != 0;
  const bool optimal = id == kStandardDefaultId;
  const bool failSafe = id == kManufacturingDefaultId || id == 0x20;
  if (width > 0 && (optimal || failSafe)) {
    if (orderedList && type == IfrValueType::Buffer) {
      ByteVector& into = optimal ? q.optimal : q.failSafe;
      // This can return without touching the buffer, so the Widen after it still has to make room
      // for the whole list.
      ApplyOrderedListDefault(q, bytes, into);
      width = static_cast<uint16_t>(size_t{q.elementSize} * q.containers);
      Widen(q, width);
      StoreOrderWhenUnset(q, ByteSpan(into).first(std::min<size_t>(width, into.size())));
    } else {
      Widen(q, width);
      ByteVector& into = optimal ? q.optimal : q.failSafe;
      // Clears the whole buffer first, so a narrow default leaves no high bytes of a wider one
      // before it. A later DEFAULT with the same id therefore fully replaces an earlier one or an
      // option's default.
      std::fill(into.begin(), into.end(), 0);
      CopyBytes(into, bytes);
    }
    (optimal ? q.optimalSet : q.failSafeSet) = true;
  }
  // The question's own width wins: a one-byte default 7 for a two-byte numeric is kept as 07 00
  // with width 2. An ordered list instead takes the width worked out for the whole list.
  if (width > 0) q.width = q.questionWidth != 0 && !orderedList ? q.questionWidth : width;
  if (width == 0 && q.questionWidth == 0 && type == IfrValueType::Other) q.flags |= control_flag::kComputedDefault;
  // Entries are kept for each id, not just the two that have buffers.
  if (type != IfrValueType::Ref && width > 0) q.entries.emplace_back(id, bytes);
}

// Walks a question and its scope for storage, defaults and flags.
QuestionScope ParseQuestionScope(FormSetParse& formSet, size_t at, const uint8_t* chainStart, bool checkPass) {
  // Works in three stages: the question opcode gives storage and width, the opcodes in its scope
  // add defaults and flags, and the question flags are merged in last. The scope loop depends on
  // the first stage, since options and defaults are sized by questionWidth and containers.
  QuestionScope q;
  IfrWalker walk(formSet.package, at);
  const ByteSpan question = walk.Next();
  const IfrOp kind = OpOf(question);
  const auto storage = [&] {
    const IfrQuestionHeader header = OpcodeFields<IfrQuestionOp>(question).question;
    q.variable = ResolveQuestionVariable(formSet, header.varStoreId, question);
    q.offset = header.varStoreInfo;
    q.questionFlags = header.flags;
  };
  switch (kind) {
    case OneOf:
    case Numeric:
      storage();
      // Sizes above 8 bytes do not exist; the top bits are display flags.
      q.questionWidth =
          static_cast<uint16_t>(1u << (OpcodeFields<IfrNumericOp>(question).flags & numeric_flag::kSizeMask));
      if (kind == Numeric) SetRefresh(q, 0);
      break;
    case Checkbox: {
      storage();
      q.questionWidth = 1;
      const uint8_t flags = OpcodeFields<IfrCheckboxOp>(question).flags;
      // Either flag marks the standard default as set, so with the manufacturing flag alone the
      // standard default is an explicit 0.
      if ((flags & (checkbox_flag::kDefault | checkbox_flag::kManufacturingDefault)) != 0) {
        q.optimal[0] = (flags & checkbox_flag::kDefault) != 0;
        q.failSafe[0] = (flags & checkbox_flag::kManufacturingDefault) != 0;
        q.optimalSet = true;
        q.failSafeSet = (flags & checkbox_flag::kManufacturingDefault) != 0;
        q.width = 1;
      }
      SetRefresh(q, 0);
      break;
    }
    case Password:
    case IfrOp::String: storage(); break;
    case Date:
    case IfrOp::Time:
      storage();
      if ((OpcodeFields<IfrDateTimeOp>(question).flags & date_time_flag::kStorageMask) ==
          date_time_flag::kStorageRealTimeClock) {
        // The same count a REFRESH with interval 1 gives.
        SetRefresh(q, 5);
      }
      break;
    case OrderedList:
      storage();
      // Set before the scope is walked, because ReadDefault tells an ordered list by its
      // containers.
      q.containers = OpcodeFields<IfrOrderedListOp>(question).maxContainers;
      q.questionWidth = q.containers;
      break;
    case Action:
      storage();
      if (chainStart != nullptr) {
        const size_t chain = static_cast<size_t>(chainStart - formSet.package.data());
        // The chain must lie in this package before it can be searched. A pointer from before the
        // package wraps to a huge offset and fails this test as well.
        if (chain < formSet.package.size() &&
            FindSuppressIfCompareValue(formSet.package, chain, at) == kActionRefreshCompareValue) {
          SetRefresh(q, 1);
        }
      }
      break;
    // Takes only the flags: no variable is resolved, so the record's variable stays 0.
    case Ref: q.questionFlags = OpcodeFields<IfrRefOp>(question).question.flags; break;
    default: break;
  }

  if (HasScope(question)) {
    // Visits nested scopes too, so an option or default inside a condition counts like one
    // directly under the question.
    for (ByteSpan op = walk.Next(); !op.empty(); op = walk.Next()) {
      // Kept because ReadDefault walks the DEFAULT's own scope again from its start.
      const size_t opAt = walk.Offset();
      switch (OpOf(op)) {
        case OneOfOption: {
          const IfrOneOfOptionOp option = OpcodeFields<IfrOneOfOptionOp>(op);
          const uint8_t flags = option.flags;
          const auto type = static_cast<IfrValueType>(option.type);
          // The low two bits of the type give the size: 0, 1, 2 and 3 stand for 1, 2, 4 and 8
          // bytes. If the opcode is too short for that size, the option's value reads as 0.
          const uint8_t size = static_cast<uint8_t>(1u << (static_cast<uint8_t>(type) & 3));
          const Result<ByteSpan> value = Slice(op, sizeof(IfrOneOfOptionOp), size);
          const uint64_t number = value ? LoadLittleEndian(*value) : 0;
          // An ordered list collects its options here and ignores their default flags; its order
          // comes from a buffer DEFAULT.
          if (kind == OrderedList) {
            q.elementSize = size;
            q.options.push_back(number);
          }
          const uint16_t width = q.questionWidth != 0 ? q.questionWidth : size;
          // The first flagged option wins, and it gives way to a DEFAULT already read. Widen has
          // to come before the store, because first(width) needs that many bytes.
          if ((flags & option_flag::kDefault) != 0 && !q.optimalSet && kind != OrderedList) {
            Widen(q, width);
            StoreLittleEndian(MutableByteSpan(q.optimal).first(width), number);
            q.optimalSet = true;
            q.width = width;
          }
          if ((flags & option_flag::kManufacturingDefault) != 0 && !q.failSafeSet && kind != OrderedList) {
            Widen(q, width);
            StoreLittleEndian(MutableByteSpan(q.failSafe).first(width), number);
            q.failSafeSet = true;
            q.width = width;
          }
          break;
        }
        // Goes through the question flags, since a read-only bit set directly in q.flags would be
        // cleared by the merge below.
        case Locked: q.questionFlags |= question_flag::kReadOnly; break;
        case NoSubmitIf:
        case InconsistentIf:
        case WarningIf:
          if (!checkPass) q.checks = true;
          break;
        case Refresh: {
          const uint8_t interval = OpcodeFields<IfrRefreshOp>(op).interval;
          SetRefresh(q, interval < kRefreshSeconds ? interval * 5u : kRefreshLongest);
          break;
        }
        case RefreshId: q.flags |= control_flag::kRefreshEvent; break;
        case VarStoreDevice: q.devicePath = OpcodeFields<IfrVarStoreDeviceOp>(op).devicePath; break;
        case Read:
        case Write:
        case Map: q.readWrite = true; break;
        case Default: ReadDefault(formSet, q, op, opAt); break;
        default: break;
      }
      // Tested after the opcode is handled: depth 0 means the question's END was just read, and
      // what follows belongs to the next statement.
      if (walk.Depth() == 0) break;
    }
  }

  // The question's own flags replace the bits they stand for.
  q.flags &= ~(control_flag::kResetRequired | control_flag::kReadOnly | control_flag::kCallback |
               control_flag::kReconnectRequired);
  if ((q.questionFlags & question_flag::kResetRequired) != 0) q.flags |= control_flag::kResetRequired;
  if ((q.questionFlags & question_flag::kReadOnly) != 0) q.flags |= control_flag::kReadOnly;
  if ((q.questionFlags & question_flag::kCallback) != 0) q.flags |= control_flag::kCallback;
  if ((q.questionFlags & question_flag::kReconnectRequired) != 0) q.flags |= control_flag::kReconnectRequired;

  if (q.variable != 0) {
    // For a record with storage flags the question's offset is a string id, and that string names
    // the record if it has no name yet.
    if (VariableRecord* record = BuildingVariable(q.variable); record != nullptr && record->storageFlags != 0) {
      record->nameString = q.offset;
      if (record->Name().empty()) {
        if (const Result<String> name = GetHiiString(formSet.Hii(), q.offset)) record->SetName(*name);
      }
    }
  }
  // Without a fail-safe default of its own the question gets the optimal one. Widening first makes
  // room for the copy.
  if (!q.failSafeSet) {
    Widen(q, q.optimal.size());
    std::copy(q.optimal.begin(), q.optimal.end(), q.failSafe.begin());
  }
  return q;
}

// What the walk carries from one control to the next. chainStart points at the outermost open
// condition, and openConditions tells when that one has closed.
struct BodyState {
  bool locked = false;
  const uint8_t* chainStart = nullptr;
  uint32_t openConditions = 0;
  uint16_t sequence = 0;
  uint16_t pageNumber = 0;
  uint16_t formSetIndex = 0;
};

Status AppendControl(FormSetParse& formSet, BodyState& state, GrowableBuffer& page, const ControlRecord& header,
                     const QuestionScope* q) {
  const uint16_t width = header.defaultWidth;
  const uint8_t count = header.defaultCount;
  // The record and its defaults share one block sized by width and count, so both must be final
  // before this call.
  ByteVector bytes(ControlRecordSize(width, count));
  auto& record = *reinterpret_cast<ControlRecord*>(bytes.data());
  record = header;
  if (q != nullptr && width > 0) {
    CopyBytes(record.FailSafeDefault(), q->failSafe);
    CopyBytes(record.OptimalDefault(), q->optimal);
    if (HasDefaultEntries(width)) {
      for (uint8_t i = 0; i < count; ++i) {
        // Works on a copy, padded or cut to the record's width, because the slots in a record are
        // equally wide.
        ByteVector value = q->entries[i].second;
        value.resize(width);
        record.SetDefaultEntry(i, q->entries[i].first, value);
      }
    }
  }
  // The record is stored first, because the page lists offsets of records and not the records
  // themselves.
  const uint32_t offset = TRY(AppendControlRecord(bytes));
  TRY(AppendPageControl(page, BytesOf(offset)));
  (void)formSet;
  (void)state;
  return EFI_SUCCESS;
}

Status MakeControl(FormSetParse& formSet, BodyState& state, GrowableBuffer& page, ByteSpan op, size_t at,
                   ControlType type, bool checkPass);

// The checks in a question's scope become controls that follow it on the page.
Status MakeCheckControls(FormSetParse& formSet, BodyState& state, GrowableBuffer& page, size_t question) {
  const uint8_t* suspended = std::exchange(formSet.formSetCondition, nullptr);
  // A copy, so the checks are numbered from 0 for each question and the page's own sequence
  // doesn't move.
  BodyState checks = state;
  checks.sequence = 0;
  IfrWalker walk(formSet.package, question);
  walk.Next();
  Status status = EFI_SUCCESS;
  for (ByteSpan op = walk.Next(); !op.empty() && walk.Depth() > 0; op = walk.Next()) {
    if (!IsCheck(OpOf(op))) continue;
    status = MakeControl(formSet, checks, page, op, walk.Offset(), *ControlTypeOf(OpOf(op)), true);
    // Leaves the loop instead of returning, so that formSetCondition is put back on failure too.
    if (Failed(status)) break;
    // Passes over the check's expression; the next turn reads its END.
    if (HasScope(op)) walk.SkipScope();
  }
  formSet.formSetCondition = suspended;
  return status;
}

Status MakeControl(FormSetParse& formSet, BodyState& state, GrowableBuffer& page, ByteSpan op, size_t at,
                   ControlType type, bool checkPass) {
  const IfrOp kind = OpOf(op);
  ControlRecord record{};
  record.handle = formSet.handle;
  record.type = static_cast<uint16_t>(type);
  record.page = state.pageNumber;
  record.destinationPage = kNoPage;
  record.sequence = state.sequence++;
  record.formSetIndex = state.formSetIndex;
  // A check stores no opcode address. Its condition field, set below, points at the check itself
  // instead of at the conditions around it.
  record.opcode = IsCheckControl(type) ? 0 : reinterpret_cast<uint64_t>(formSet.Address(at));
  // A condition on the form set takes precedence over one opened inside the form.
  const uint8_t* chain = formSet.formSetCondition != nullptr ? formSet.formSetCondition : state.chainStart;
  record.condition = reinterpret_cast<uint64_t>(chain);
  if (IsCheckControl(type)) {
    record.condition = reinterpret_cast<uint64_t>(formSet.Address(at));
    record.prompt = OpcodeFields<IfrCheckIfOp>(op).error;
  }

  QuestionScope q;
  q.flags = control_flag::kActive;
  bool haveScope = false;
  if (HasQuestionHeader(kind) || kind == ResetButton || kind == Text || kind == Subtitle) {
    const IfrStatementHeader statement = OpcodeFields<IfrStatementOp>(op).statement;
    record.prompt = statement.prompt;
    if (kind != Subtitle) record.help = statement.help;
  }
  if (HasQuestionHeader(kind)) record.questionId = OpcodeFields<IfrQuestionOp>(op).question.questionId;
  // A reset button keeps its default id where a question keeps its id.
  if (kind == ResetButton) record.questionId = OpcodeFields<IfrResetButtonOp>(op).defaultId;
  if (kind == Rule) {
    record.questionId = OpcodeFields<IfrRuleOp>(op).ruleId;
    // Points past the RULE opcode, straight at the expression it holds.
    record.condition = reinterpret_cast<uint64_t>(formSet.Address(at + sizeof(IfrRuleOp)));
  }
  if (kind == Ref) {
    // The opcode's length tells the REF forms apart, so a field is read only if the opcode is long
    // enough to hold it.
    if (op.size() >= sizeof(IfrRefOp)) {
      record.destinationPage = LookupFormMapPage(formSet, OpcodeFields<IfrRefOp>(op).formId);
    } else {
      record.destinationPage = state.pageNumber;  // a REF5 leads where its value says, once that is resolved
    }
    if (op.size() >= sizeof(IfrRef2Op)) record.destinationQuestion = OpcodeFields<IfrRef2Op>(op).questionId;
  }
  // Texts, subtitles, reset buttons and rules take this path as well. They get no storage from
  // their opcode, but their scopes can still set flags.
  if (!IsCheckControl(type) && type != ControlType::Locked) {
    q = ParseQuestionScope(formSet, at, chain, checkPass);
    haveScope = true;
  }
  if (haveScope) {
    record.variable = q.variable;
    record.devicePath = q.devicePath;
    record.flags = q.flags;
    // The count is a single byte, so entries past 255 are dropped.
    const size_t entries = std::min<size_t>(q.entries.size(), 0xFF);
    record.defaultCount = q.width > 0 ? static_cast<uint8_t>(entries) : 0;
    record.valueWidth = record.defaultWidth = q.width;
    if (q.readWrite && HasScope(op)) record.flags |= control_flag::kReadWriteExpression;
  } else {
    record.flags = control_flag::kActive;
  }
  if (type == ControlType::Locked && kind == Locked) record.flags |= control_flag::kReadOnly;
  // A LOCKED seen earlier in the form makes the controls after it read-only; those before it keep
  // their own flags.
  if (state.locked) record.flags |= control_flag::kReadOnly;
  if (kind == Checkbox) record.type = static_cast<uint16_t>(GetSelectionControlType(formSet.package, at));
  // The default buffers can be wider than the record's width when a default was cut; keep them in step.
  if (haveScope) Widen(q, q.width);
  TRY(AppendControl(formSet, state, page, record, haveScope ? &q : nullptr));
  // Comes after the question has been appended, which puts its checks behind it on the page.
  if (haveScope && q.checks) TRY(MakeCheckControls(formSet, state, page, at));
  return EFI_SUCCESS;
}

// Whether a SUBTITLE's scope holds more than its END: then its statements belong to the page.
bool SubtitleHoldsStatements(ByteSpan package, size_t at) {
  // Call this only for a SUBTITLE that opens a scope. Without one, the opcode looked at would be
  // the next statement.
  IfrWalker walk(package, at);
  walk.Next();
  return OpOf(walk.Next()) != End;
}

}  // namespace

bool DisableIfRemovesScope(ByteSpan package, size_t at) {
  // The mode object has to stay alive until the condition has been evaluated, so it needs a name
  // and can't be a temporary.
  const ScopedConditionMode mode(ConditionModeSetting::EvaluateDisableIf);
  return IsDisableIfTrueAtParse(package, at);
}

// A checkbox without a scope is a plain one. With a scope it is shown as a one-of, unless the
// scope holds the style GUID at any depth.
ControlType GetSelectionControlType(ByteSpan package, size_t checkbox) {
  IfrWalker walk(package, checkbox);
  if (!HasScope(walk.Next())) return ControlType::Checkbox;
  for (ByteSpan op = walk.Next(); !op.empty() && walk.Depth() > 0; op = walk.Next()) {
    if (OpOf(op) == IfrOp::Guid && OpcodeFields<IfrGuidOp>(op).guid == CheckboxStyleGuid)
      return ControlType::GuidCheckbox;
  }
  return ControlType::OneOf;
}

uint16_t LookupFormMapPage(const FormSetParse& formSet, uint16_t formId) {
  for (const FormMapEntry& entry : formSet.formMap) {
    if (entry.formId == formId) return entry.page;
  }
  // A form that is not in the map gives page 0, with no separate sign of failure.
  return 0;
}

// Returns the offset just past the form's END. If the opcodes run out or a control can't be made,
// it returns the package size, which ends the caller's walk over the package.
size_t ParseFormBody(FormSetParse& formSet, size_t offset, GrowableBuffer& page) {
  const ByteSpan package = formSet.package;
  BodyState state;
  if (const Result<PageRecord> header = ReadAt<PageRecord>(page.View(), 0)) {
    state.pageNumber = header->pageNumber;
    state.formSetIndex = header->formSetIndex;
  }
  // An END doesn't say what it closes, so the kinds of the open scopes are kept here. The first
  // entry is the form itself.
  std::vector<IfrOp> scopes;
  size_t at = offset;
  while (true) {
    const ByteSpan op = OpcodeAt(package, at);
    if (op.empty()) return package.size();
    const IfrOp kind = OpOf(op);
    // From here on the position is already past the opcode, so its start is at minus its size.
    at += op.size();
    if (kind == End) {
      if (scopes.empty()) return at;
      const IfrOp closed = scopes.back();
      scopes.pop_back();
      if (scopes.empty()) return at;  // the form's own END
      // Only the outermost condition's END clears the chain. With a GRAY_OUT_IF inside a
      // SUPPRESS_IF, the count goes from 2 to 1 and the chain still starts at the SUPPRESS_IF.
      if (IsCondition(closed) && state.openConditions > 0 && --state.openConditions == 0) state.chainStart = nullptr;
      continue;
    }
    // Has to come before the scope is pushed: this branch also steps over the END, so a pushed
    // entry would never be popped.
    if (kind == DisableIf && DisableIfRemovesScope(package, at - op.size())) {
      // A DISABLE_IF that is true now removes what it governs from the form.
      IfrWalker walk(package, at - op.size());
      walk.Next();
      walk.SkipScope();
      at = OpcodeAt(package, walk.NextOffset()).size() + walk.NextOffset();
      continue;
    }
    if (HasScope(op)) scopes.push_back(kind);
    if (scopes.size() == 1 && (kind == Form || kind == FormMap)) continue;

    if (IsCondition(kind)) {
      if (state.openConditions == 0) {
        state.chainStart =
            formSet.formSetCondition != nullptr ? formSet.formSetCondition : package.data() + at - op.size();
      }
      ++state.openConditions;
    }
    const size_t opAt = at - op.size();
    // Taken anew for each opcode, because adding controls grows the page buffer and an older
    // pointer might no longer be valid.
    auto* header = reinterpret_cast<PageRecord*>(page.data());
    switch (kind) {
      case VarStore:
      case VarStoreNameValue:
      case VarStoreEfi: AddVarStoreVariable(formSet, op); continue;
      // MODAL_TAG and LOCKED change the state and then still become controls, while the cases that
      // continue leave no control behind.
      case ModalTag: header->flags |= page_flag::kModal; break;
      case RefreshId: header->flags |= page_flag::kRefreshGroup; continue;
      case Locked: state.locked = true; break;
      // The walk goes on inside these scopes, so the statements they govern become controls of
      // this page.
      case SuppressIf:
      case GrayOutIf:
      case DisableIf: continue;
      default: break;
    }
    const std::optional<ControlType> type = ControlTypeOf(kind);
    if (!type) continue;
    if (Failed(MakeControl(formSet, state, page, op, opAt, *type, false))) return package.size();
    // MakeControl has already read what is inside, so walking it again would turn nested opcodes
    // into controls a second time. A SUBTITLE with statements is the exception: they are separate
    // controls and the walk must enter it.
    if (HasScope(op) && !(kind == Subtitle && SubtitleHoldsStatements(package, opAt))) {
      // Step over the scope, up to its END, which the next turn pops.
      IfrWalker walk(package, opAt);
      walk.Next();
      walk.SkipScope();
      at = walk.NextOffset();
    }
  }
}

}  // namespace foyer
