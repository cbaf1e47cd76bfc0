#pragma once

// The IFR opcodes of forms packages: their numbers, the fixed fields that the engine reads, and the flags.

#include "platform/uefi/types.h"

namespace foyer {

enum class IfrOp : uint8_t {
  Form = 0x01,
  Subtitle = 0x02,
  Text = 0x03,
  Image = 0x04,
  OneOf = 0x05,
  Checkbox = 0x06,
  Numeric = 0x07,
  Password = 0x08,
  OneOfOption = 0x09,
  SuppressIf = 0x0A,
  Locked = 0x0B,
  Action = 0x0C,
  ResetButton = 0x0D,
  FormSet = 0x0E,
  Ref = 0x0F,
  NoSubmitIf = 0x10,
  InconsistentIf = 0x11,
  EqIdVal = 0x12,
  EqIdId = 0x13,
  EqIdValList = 0x14,
  And = 0x15,
  Or = 0x16,
  Not = 0x17,
  Rule = 0x18,
  GrayOutIf = 0x19,
  Date = 0x1A,
  Time = 0x1B,
  String = 0x1C,
  Refresh = 0x1D,
  DisableIf = 0x1E,
  Animation = 0x1F,
  ToLower = 0x20,
  ToUpper = 0x21,
  Map = 0x22,
  OrderedList = 0x23,
  VarStore = 0x24,
  VarStoreNameValue = 0x25,
  VarStoreEfi = 0x26,
  VarStoreDevice = 0x27,
  Version = 0x28,
  End = 0x29,
  Match = 0x2A,
  Get = 0x2B,
  Set = 0x2C,
  Read = 0x2D,
  Write = 0x2E,
  Equal = 0x2F,
  NotEqual = 0x30,
  GreaterThan = 0x31,
  GreaterEqual = 0x32,
  LessThan = 0x33,
  LessEqual = 0x34,
  BitwiseAnd = 0x35,
  BitwiseOr = 0x36,
  BitwiseNot = 0x37,
  ShiftLeft = 0x38,
  ShiftRight = 0x39,
  Add = 0x3A,
  Subtract = 0x3B,
  Multiply = 0x3C,
  Divide = 0x3D,
  Modulo = 0x3E,
  RuleRef = 0x3F,
  QuestionRef1 = 0x40,
  QuestionRef2 = 0x41,
  Uint8 = 0x42,
  Uint16 = 0x43,
  Uint32 = 0x44,
  Uint64 = 0x45,
  True = 0x46,
  False = 0x47,
  ToUint = 0x48,
  ToString = 0x49,
  ToBoolean = 0x4A,
  Mid = 0x4B,
  Find = 0x4C,
  Token = 0x4D,
  StringRef1 = 0x4E,
  StringRef2 = 0x4F,
  Conditional = 0x50,
  QuestionRef3 = 0x51,
  Zero = 0x52,
  One = 0x53,
  Ones = 0x54,
  Undefined = 0x55,
  Length = 0x56,
  Dup = 0x57,
  This = 0x58,
  Span = 0x59,
  Value = 0x5A,
  Default = 0x5B,
  DefaultStore = 0x5C,
  FormMap = 0x5D,
  Catenate = 0x5E,
  Guid = 0x5F,
  Security = 0x60,
  ModalTag = 0x61,
  RefreshId = 0x62,
  WarningIf = 0x63,
  Match2 = 0x64,
};

// Every opcode starts with these two bytes: the low seven bits of the second are the opcode's length, header
// included, and its top bit opens a scope that an END closes.
inline constexpr uint8_t kIfrLengthMask = 0x7F;
inline constexpr uint8_t kIfrScopeBit = 0x80;

struct [[gnu::packed]] IfrOpHeader {
  IfrOp opcode;
  uint8_t lengthAndScope;

  uint8_t Length() const { return lengthAndScope & kIfrLengthMask; }
  bool HasScope() const { return (lengthAndScope & kIfrScopeBit) != 0; }
};
static_assert(sizeof(IfrOpHeader) == 2);

// The opcodes that start with a question header and show a value: what a page draws as a question's row and whose
// prompt it may rename. An ACTION has the header too, but no value to show.
inline constexpr bool IsValueQuestionOp(IfrOp op) {
  switch (op) {
    case IfrOp::OneOf:
    case IfrOp::Checkbox:
    case IfrOp::Numeric:
    case IfrOp::Password:
    case IfrOp::Ref:
    case IfrOp::Date:
    case IfrOp::Time:
    case IfrOp::String:
    case IfrOp::OrderedList: return true;
    default: return false;
  }
}

// Every opcode that starts with a question header: these and ACTION, whose callback the driver gets like any
// question's.
inline constexpr bool IsQuestionOp(IfrOp op) { return op == IfrOp::Action || IsValueQuestionOp(op); }

// What every question opcode has after its two-byte header.
struct [[gnu::packed]] IfrQuestionHeader {
  StringId prompt;
  StringId help;
  uint16_t questionId;
  uint16_t varStoreId;
  uint16_t varStoreInfo;  // the storage offset, or a name string id for a name/value store
  uint8_t flags;
};
static_assert(sizeof(IfrQuestionHeader) == 11);

// The prompt and help that statements which are not questions start with.
struct [[gnu::packed]] IfrStatementHeader {
  StringId prompt;
  StringId help;
};
static_assert(sizeof(IfrStatementHeader) == 4);

// Any statement or question opcode, as far as its prompt and help: a question header starts with them too.
struct [[gnu::packed]] IfrStatementOp {
  IfrOpHeader header;
  IfrStatementHeader statement;
};
static_assert(sizeof(IfrStatementOp) == 6);

// Any question opcode, up to the end of its question header.
struct [[gnu::packed]] IfrQuestionOp {
  IfrOpHeader header;
  IfrQuestionHeader question;
};
static_assert(sizeof(IfrQuestionOp) == 13);

// The fixed parts of the opcodes whose fields the engine reads. Whatever follows them is read after the struct.
struct [[gnu::packed]] IfrFormSetOp {
  IfrOpHeader header;
  Guid guid;
  StringId title;
  StringId help;
  uint8_t flags;  // the low two bits count the class GUIDs that follow
};
static_assert(sizeof(IfrFormSetOp) == 23);
inline constexpr uint8_t kFormSetClassCountMask = 0x03;

struct [[gnu::packed]] IfrFormOp {
  IfrOpHeader header;
  uint16_t formId;
  StringId title;
};
static_assert(sizeof(IfrFormOp) == 6);

// A FORM_MAP: the form id, then one or more methods.
struct [[gnu::packed]] IfrFormMapOp {
  IfrOpHeader header;
  uint16_t formId;
};
static_assert(sizeof(IfrFormMapOp) == 4);

struct [[gnu::packed]] IfrFormMapMethod {
  StringId title;
  Guid method;
};
static_assert(sizeof(IfrFormMapMethod) == 18);

// A REF of the first form: the question header and the form it leads to.
struct [[gnu::packed]] IfrRefOp {
  IfrOpHeader header;
  IfrQuestionHeader question;
  uint16_t formId;
};
static_assert(sizeof(IfrRefOp) == 15);

// REF2 to REF4 each add a field to the one before.
struct [[gnu::packed]] IfrRef2Op {
  IfrRefOp ref;
  uint16_t questionId;
};
static_assert(sizeof(IfrRef2Op) == 17);

struct [[gnu::packed]] IfrRef3Op {
  IfrRef2Op ref2;
  Guid formSet;
};
static_assert(sizeof(IfrRef3Op) == 33);

struct [[gnu::packed]] IfrRef4Op {
  IfrRef3Op ref3;
  StringId devicePath;
};
static_assert(sizeof(IfrRef4Op) == 35);

// The three stores. VARSTORE's ASCII name follows it; VARSTORE_EFI's follows its size, which only a longer opcode
// carries.
struct [[gnu::packed]] IfrVarStoreOp {
  IfrOpHeader header;
  Guid guid;
  uint16_t varStoreId;
  uint16_t size;
};
static_assert(sizeof(IfrVarStoreOp) == 22);

struct [[gnu::packed]] IfrVarStoreNameValueOp {
  IfrOpHeader header;
  uint16_t varStoreId;
  Guid guid;
};
static_assert(sizeof(IfrVarStoreNameValueOp) == 20);

struct [[gnu::packed]] IfrVarStoreEfiOp {
  IfrOpHeader header;
  uint16_t varStoreId;
  Guid guid;
  uint32_t attributes;
};
static_assert(sizeof(IfrVarStoreEfiOp) == 24);

struct [[gnu::packed]] IfrVarStoreEfiNamedOp {
  IfrVarStoreEfiOp efi;
  uint16_t size;
};
static_assert(sizeof(IfrVarStoreEfiNamedOp) == 26);

// A GUID opcode of the class extension: which extension, and its value.
struct [[gnu::packed]] IfrGuidClassOp {
  IfrOpHeader header;
  Guid guid;
  uint8_t extension;
  uint16_t value;
};
static_assert(sizeof(IfrGuidClassOp) == 21);

struct [[gnu::packed]] IfrSubtitleOp {
  IfrOpHeader header;
  IfrStatementHeader statement;
  uint8_t flags;
};
static_assert(sizeof(IfrSubtitleOp) == 7);

struct [[gnu::packed]] IfrTextOp {
  IfrOpHeader header;
  IfrStatementHeader statement;
  StringId textTwo;
};
static_assert(sizeof(IfrTextOp) == 8);

struct [[gnu::packed]] IfrResetButtonOp {
  IfrOpHeader header;
  IfrStatementHeader statement;
  uint16_t defaultId;
};
static_assert(sizeof(IfrResetButtonOp) == 8);

// ONE_OF and NUMERIC share their fixed part: the size and display flags. A NUMERIC's minimum, maximum and step
// follow it, each as wide as the flags say.
struct [[gnu::packed]] IfrNumericOp {
  IfrOpHeader header;
  IfrQuestionHeader question;
  uint8_t flags;
};
static_assert(sizeof(IfrNumericOp) == 14);
using IfrOneOfOp = IfrNumericOp;

struct [[gnu::packed]] IfrCheckboxOp {
  IfrOpHeader header;
  IfrQuestionHeader question;
  uint8_t flags;
};
static_assert(sizeof(IfrCheckboxOp) == 14);

// DATE and TIME: the flags say where the value is kept.
struct [[gnu::packed]] IfrDateTimeOp {
  IfrOpHeader header;
  IfrQuestionHeader question;
  uint8_t flags;
};
static_assert(sizeof(IfrDateTimeOp) == 14);

// PASSWORD counts its sizes in characters.
struct [[gnu::packed]] IfrPasswordOp {
  IfrOpHeader header;
  IfrQuestionHeader question;
  uint16_t minSize;
  uint16_t maxSize;
};
static_assert(sizeof(IfrPasswordOp) == 17);

struct [[gnu::packed]] IfrStringOp {
  IfrOpHeader header;
  IfrQuestionHeader question;
  uint8_t minSize;
  uint8_t maxSize;
  uint8_t flags;
};
static_assert(sizeof(IfrStringOp) == 16);

struct [[gnu::packed]] IfrOrderedListOp {
  IfrOpHeader header;
  IfrQuestionHeader question;
  uint8_t maxContainers;
  uint8_t flags;
};
static_assert(sizeof(IfrOrderedListOp) == 15);

// An ACTION that carries a configuration string: its id follows the question header.
struct [[gnu::packed]] IfrActionOp {
  IfrOpHeader header;
  IfrQuestionHeader question;
  StringId questionConfig;
};
static_assert(sizeof(IfrActionOp) == 15);

// A ONE_OF_OPTION: its text, flags and value type; the value follows, as wide as its type.
struct [[gnu::packed]] IfrOneOfOptionOp {
  IfrOpHeader header;
  StringId option;
  uint8_t flags;
  uint8_t type;
};
static_assert(sizeof(IfrOneOfOptionOp) == 6);

// A DEFAULT: which default store and the value's type; the value follows, or a VALUE in its scope gives it.
struct [[gnu::packed]] IfrDefaultOp {
  IfrOpHeader header;
  uint16_t defaultId;
  uint8_t type;
};
static_assert(sizeof(IfrDefaultOp) == 5);

// NO_SUBMIT_IF, INCONSISTENT_IF and WARNING_IF start with the text they show; WARNING_IF's time-out follows.
struct [[gnu::packed]] IfrCheckIfOp {
  IfrOpHeader header;
  StringId error;
};
static_assert(sizeof(IfrCheckIfOp) == 4);

// A RULE: its id; the expression follows in its scope.
struct [[gnu::packed]] IfrRuleOp {
  IfrOpHeader header;
  uint8_t ruleId;
};
static_assert(sizeof(IfrRuleOp) == 3);

// A WARNING_IF adds the seconds its warning stays up.
struct [[gnu::packed]] IfrWarningIfOp {
  IfrCheckIfOp check;
  uint8_t timeOut;
};
static_assert(sizeof(IfrWarningIfOp) == 5);

// The opcodes that compare a question's value start with the question: QUESTION_REF1, EQ_ID_VAL, EQ_ID_ID and
// EQ_ID_VAL_LIST.
struct [[gnu::packed]] IfrQuestionRef1Op {
  IfrOpHeader header;
  uint16_t questionId;
};
static_assert(sizeof(IfrQuestionRef1Op) == 4);

struct [[gnu::packed]] IfrEqIdIdOp {
  IfrOpHeader header;
  uint16_t questionId1;
  uint16_t questionId2;
};
static_assert(sizeof(IfrEqIdIdOp) == 6);

// EQ_ID_VAL_LIST: the question and how many u16 values follow.
struct [[gnu::packed]] IfrEqIdValListOp {
  IfrOpHeader header;
  uint16_t questionId;
  uint16_t listLength;
};
static_assert(sizeof(IfrEqIdValListOp) == 6);

// QUESTION_REF3 comes in three lengths: the bare opcode, then with a device path, then with a form set as well.
struct [[gnu::packed]] IfrQuestionRef3WithPathOp {
  IfrOpHeader header;
  StringId devicePath;
};
static_assert(sizeof(IfrQuestionRef3WithPathOp) == 4);

struct [[gnu::packed]] IfrQuestionRef3WithFormSetOp {
  IfrQuestionRef3WithPathOp withPath;
  Guid formSet;
};
static_assert(sizeof(IfrQuestionRef3WithFormSetOp) == 20);

struct [[gnu::packed]] IfrRuleRefOp {
  IfrOpHeader header;
  uint8_t ruleId;
};
static_assert(sizeof(IfrRuleRefOp) == 3);

struct [[gnu::packed]] IfrStringRef1Op {
  IfrOpHeader header;
  StringId stringId;
};
static_assert(sizeof(IfrStringRef1Op) == 4);

// TO_STRING, FIND and SPAN carry one byte of format or flags.
struct [[gnu::packed]] IfrFormatOp {
  IfrOpHeader header;
  uint8_t format;
};
static_assert(sizeof(IfrFormatOp) == 3);

struct [[gnu::packed]] IfrMatch2Op {
  IfrOpHeader header;
  Guid syntaxType;
};
static_assert(sizeof(IfrMatch2Op) == 18);

// GET and SET: which store, where in it, and the value's type.
struct [[gnu::packed]] IfrGetSetOp {
  IfrOpHeader header;
  uint16_t varStoreId;
  uint16_t varStoreInfo;
  uint8_t varStoreType;
};
static_assert(sizeof(IfrGetSetOp) == 7);

struct [[gnu::packed]] IfrEqIdValOp {
  IfrOpHeader header;
  uint16_t questionId;
  uint16_t value;
};
static_assert(sizeof(IfrEqIdValOp) == 6);

// The constants of expressions.
template <typename T>
struct [[gnu::packed]] IfrConstantOp {
  IfrOpHeader header;
  T value;
};
using IfrUint8Op = IfrConstantOp<uint8_t>;
using IfrUint16Op = IfrConstantOp<uint16_t>;
using IfrUint32Op = IfrConstantOp<uint32_t>;
using IfrUint64Op = IfrConstantOp<uint64_t>;
static_assert(sizeof(IfrUint8Op) == 3 && sizeof(IfrUint16Op) == 4 && sizeof(IfrUint32Op) == 6 &&
              sizeof(IfrUint64Op) == 10);

// REFRESH counts its interval in seconds.
struct [[gnu::packed]] IfrRefreshOp {
  IfrOpHeader header;
  uint8_t interval;
};
static_assert(sizeof(IfrRefreshOp) == 3);

struct [[gnu::packed]] IfrRefreshIdOp {
  IfrOpHeader header;
  Guid group;
};
static_assert(sizeof(IfrRefreshIdOp) == 18);

struct [[gnu::packed]] IfrVarStoreDeviceOp {
  IfrOpHeader header;
  StringId devicePath;
};
static_assert(sizeof(IfrVarStoreDeviceOp) == 4);

// A GUID opcode: which extension; what it carries follows.
struct [[gnu::packed]] IfrGuidOp {
  IfrOpHeader header;
  Guid guid;
};
static_assert(sizeof(IfrGuidOp) == 18);

namespace question_flag {
inline constexpr uint8_t kReadOnly = 0x01;
inline constexpr uint8_t kCallback = 0x04;
inline constexpr uint8_t kResetRequired = 0x10;
inline constexpr uint8_t kReconnectRequired = 0x40;
inline constexpr uint8_t kOptionsOnly = 0x80;
}  // namespace question_flag

enum class IfrValueType : uint8_t {
  Uint8 = 0,
  Uint16 = 1,
  Uint32 = 2,
  Uint64 = 3,
  Boolean = 4,
  Time = 5,
  Date = 6,
  String = 7,
  Other = 8,
  Undefined = 9,
  Action = 10,
  Buffer = 11,
  Ref = 12,
};

namespace option_flag {
inline constexpr uint8_t kDefault = 0x10;
inline constexpr uint8_t kManufacturingDefault = 0x20;
}  // namespace option_flag

namespace checkbox_flag {
inline constexpr uint8_t kDefault = 0x01;
inline constexpr uint8_t kManufacturingDefault = 0x02;
}  // namespace checkbox_flag

// ONE_OF and NUMERIC: the low bits give the value size, the next two how it is shown.
namespace numeric_flag {
inline constexpr uint8_t kSize1 = 0, kSize2 = 1, kSize4 = 2, kSize8 = 3;
inline constexpr uint8_t kSizeMask = 0x03;
inline constexpr uint8_t kDisplaySigned = 0x00, kDisplayUnsigned = 0x10, kDisplayHex = 0x20;
inline constexpr uint8_t kDisplayMask = 0x30;
}  // namespace numeric_flag

namespace date_time_flag {
inline constexpr uint8_t kStorageMask = 0x30;
inline constexpr uint8_t kStorageNormal = 0x00;
inline constexpr uint8_t kStorageRealTimeClock = 0x10;
inline constexpr uint8_t kStorageWakeup = 0x20;
}  // namespace date_time_flag

inline constexpr uint16_t kStandardDefaultId = 0x0000;
inline constexpr uint16_t kManufacturingDefaultId = 0x0001;
inline constexpr uint16_t kSafeDefaultId = 0x0002;
inline constexpr uint16_t kPlatformDefaultIdFirst = 0x4000;

// The value of a REF5 question: where it leads.
struct [[gnu::packed]] HiiRef {
  uint16_t questionId;
  uint16_t formId;
  Guid formSet;
  StringId devicePath;
};
static_assert(sizeof(HiiRef) == 22);

// GUID opcodes that carry a form set's class and subclass.
inline constexpr Guid IfrClassGuid = "0F0B1735-87A0-4193-B266-538C38AF48CE"_guid;
inline constexpr uint8_t kIfrClassExtension = 3;
inline constexpr uint8_t kIfrSubclassExtension = 4;

// Form set classes.
inline constexpr Guid PlatformSetupClassGuid = "93039971-8545-4B04-B45E-32EB8326040E"_guid;
inline constexpr Guid DriverHealthClassGuid = "F22FC20C-8CF4-45EB-8E06-AD4E50B95DD3"_guid;
inline constexpr Guid UserCredentialFormSetGuid = "337F4407-5AEE-4B83-B2A7-4EADCA3088CD"_guid;
inline constexpr Guid StandardFormMethodGuid = "3BD2F4EC-E524-46E4-A9D8-510117425562"_guid;

}  // namespace foyer
