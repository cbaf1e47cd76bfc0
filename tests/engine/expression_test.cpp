/*
 * Feeds hand-written IFR bytes to the expression evaluator and compares the typed value or the
 * failure status. The evaluator reaches questions, rules and variable stores through
 * TableEnvironment, whose tables a test can change between runs. Evaluate wraps an expression in a
 * SUPPRESS_IF, and ReadWrite wraps it in a READ, where failing operators are skipped and no status
 * comes back. Texts go through the real string database, because string values are ids and not
 * characters.
 */
#include "engine/expressions/expression.h"

#include <map>

#include "engine/strings/strings.h"
#include "platform/services/hii_packages.h"
#include "platform/services/protocol.h"
#include "platform/uefi/regular_expression.h"
#include "strings/foyer.h"
#include "tests/engine/expression_bytes.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

constexpr auto kOneOf = IfrOp::OneOf;
constexpr uint16_t kQuestion = 0x1000;
constexpr uint16_t kOtherQuestion = 0x1001;
constexpr uint16_t kBufferStore = 1, kNameValueStore = 2, kReadOnlyStore = 3;

ExpressionValue Number(IfrType type, uint64_t value) { return ExpressionValue::OfNumber(type, value); }
ExpressionValue Bool(bool value) { return ExpressionValue::OfBoolean(value); }
ExpressionValue Uint64(uint64_t value) { return Number(IfrType::Uint64, value); }
ExpressionValue OfType(IfrType type) { return ExpressionValue::OfType(type); }

// Questions, rules and stores held in tables; the rules lie in the IFR under evaluation.
class TableEnvironment : public ExpressionEnvironment {
 public:
  // Sixteen zero bytes unless a test says otherwise; accesses beyond them must fail.
  struct Store {
    uint32_t flags = 0;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(16);
  };

  Result<ExpressionValue> GetQuestionValue(uint16_t id, uint16_t, const uint8_t*) override {
    const auto question = questions.find(id);
    if (question == questions.end()) return EFI_NOT_FOUND;
    return question->second;
  }
  Status SetQuestionValue(uint16_t id, uint16_t, const ExpressionValue& value) override {
    questions[id] = value;
    return EFI_SUCCESS;
  }
  // A rule is given as an offset into the bytes being evaluated, so ifr must be up to date before
  // a RULE_REF runs.
  Result<ExpressionSite> FindRule(uint8_t id, uint16_t) override {
    const auto rule = rules.find(id);
    if (rule == rules.end()) return EFI_NOT_FOUND;
    return ExpressionSite{.ifr = ifr, .start = rule->second, .rule = true, .handle = EngineHiiHandle};
  }
  std::optional<uint16_t> FindPageByFormSetGuid(const Guid&) override { return std::nullopt; }
  std::vector<uint16_t> FindPagesByDevicePath(StringView) override { return {}; }
  std::optional<StoreAccess> FindStore(HiiHandle, uint16_t id) override {
    // Checked first, because operator[] would add a store for an unknown id.
    if (!stores.contains(id)) return std::nullopt;
    // The store id doubles as the variable index, which is why the two functions below can look up
    // stores by variable.
    return StoreAccess{id, stores[id].flags};
  }
  Status ReadVariable(uint32_t variable, uint32_t offset, MutableByteSpan bytes) override {
    // The range check comes before the copy. Two bytes at offset 15 of a 16-byte store end the
    // call here.
    TRY(Slice(stores[variable].bytes, offset, bytes.size()));
    CopyBytes(bytes, ByteSpan(stores[variable].bytes).subspan(offset));
    return EFI_SUCCESS;
  }
  Status WriteVariable(uint32_t variable, uint32_t offset, ByteSpan bytes) override {
    TRY(Slice(stores[variable].bytes, offset, bytes.size()));
    CopyBytes(MutableByteSpan(stores[variable].bytes).subspan(offset), bytes);
    return EFI_SUCCESS;
  }

  std::map<uint16_t, ExpressionValue> questions{{kQuestion, Uint64(3)}, {kOtherQuestion, Uint64(3)}};
  std::map<uint8_t, size_t> rules;
  // The flag words set the second and third store apart: a GET from the third is refused with a
  // status, while the first two can be read.
  std::map<uint16_t, Store> stores{{kBufferStore, {}}, {kNameValueStore, {0x2000}}, {kReadOnlyStore, {0x1002}}};
  // A view without bytes of its own. It must be set again whenever the vector behind it is
  // replaced.
  ByteSpan ifr;
};

class ExpressionTest : public FirmwareTest {
 protected:
  ExpressionTest() {
    EngineHiiHandle = *AddHiiPackageList(str::PackageList());
    LanguageList = {{"en-US"}, {"fr-FR"}};
  }

  // The expression as a SUPPRESS_IF's, over whatever follows it.
  Result<ExpressionValue> Evaluate(const IfrBytes& expression, const IfrBytes& after = End()) {
    // The bytes are kept in the fixture, because both the site and the environment just point at
    // them.
    ifr = Ifr{Condition(IfrOp::SuppressIf), expression, after};
    environment.ifr = ifr;
    // The question id is what a THIS opcode reads, so THIS gives 3 until a test changes kQuestion.
    const ExpressionSite site{.ifr = ifr, .handle = EngineHiiHandle, .questionId = kQuestion};
    ExpressionValue value;
    // A failure leaves here with its status. On success, length holds the bytes from the start of
    // the condition to the end of its expression.
    TRY(EvaluateExpression(site, environment, value, length));
    return value;
  }

  // The result is a plain value, so failures show up as a value of type Undefined.
  ExpressionValue ReadWrite(const IfrBytes& body) {
    ifr = Ifr{Op(IfrOp::Read, {}, true), body, End()};
    const ExpressionSite site{.ifr = ifr, .handle = EngineHiiHandle, .questionId = kQuestion};
    return EvaluateReadWriteExpression(site, environment);
  }

  // Each call adds a new string to the database. To repeat an expression without adding strings,
  // build its bytes once and evaluate them again.
  IfrBytes Text(StringView text) { return StringRef(NewStringAllLanguages(EngineHiiHandle, text)); }
  String TextOf(const ExpressionValue& value) { return HiiText(EngineHiiHandle, value.StringIdValue()); }

  TableEnvironment environment;
  IfrBytes ifr;
  size_t length = 0;
};

// The expected result is either a value or a failure status, so one table can hold both kinds of
// case.
struct Case {
  const char* story;
  IfrBytes expression;
  Result<ExpressionValue> expected;
};

TEST_F(ExpressionTest, OperatorsGiveTheirTypedResultsOrFailCleanly) {
  // A map takes the value on top of the stack and looks for it among the pairs inside its scope: 1
  // gives 10, and 2 gives 20.
  const IfrBytes mapTwoToTwenty = Ifr{Op(IfrOp::Map, {}, true), U8(1), U8(10), U8(2), U8(20), End()};
  // Worked values: 3 - 5 wraps to 2^64 - 2, which is all ones less one. A shift by 65 counts as a
  // shift by 1, so 1 becomes 2. All ones is greater than 1, because nothing is signed. The
  // conditional has its condition pushed first, then 10 and 20; a false condition picks the 10. An
  // expression must leave exactly one value, so two leftovers fail, and so does an operator
  // without enough operands.
  const Case cases[] = {
      {"subtracting wraps unsigned", Ifr{U8(3), U8(5), Op(IfrOp::Subtract)}, Uint64(~uint64_t{0} - 1)},
      {"comparisons are unsigned", Ifr{Op(IfrOp::Ones), U8(1), Op(IfrOp::GreaterThan)}, Bool(true)},
      {"multiplying takes all 64 bits", Ifr{U64(3), U64(1ull << 32), Op(IfrOp::Multiply)}, Uint64(3ull << 32)},
      {"so does dividing", Ifr{U64(1ull << 33), U64(1ull << 32), Op(IfrOp::Divide)}, Uint64(2)},
      {"a zero divisor fails", Ifr{U8(7), U8(0), Op(IfrOp::Modulo)}, EFI_INVALID_PARAMETER},
      {"a shift counts modulo 64", Ifr{U8(1), U8(65), Op(IfrOp::ShiftLeft)}, Uint64(2)},
      {"bitwise not inverts all bits", Ifr{Op(IfrOp::Zero), Op(IfrOp::BitwiseNot)}, Uint64(~uint64_t{0})},
      {"logic takes booleans only", Ifr{Op(IfrOp::True), U8(1), Op(IfrOp::And)}, EFI_INVALID_PARAMETER},
      {"not inverts a boolean", Ifr{Op(IfrOp::False), Op(IfrOp::Not)}, Bool(true)},
      {"two values left over", Ifr{U8(1), U8(2)}, EFI_INVALID_PARAMETER},
      {"an operand missing", Ifr{U8(1), Op(IfrOp::Add)}, EFI_ACCESS_DENIED},
      {"a conditional picks by its condition", Ifr{Op(IfrOp::False), U8(10), U8(20), Op(IfrOp::Conditional)},
       Number(IfrType::Uint8, 10)},
      {"a conditional wants a boolean", Ifr{U8(1), U8(10), U8(20), Op(IfrOp::Conditional)}, EFI_INVALID_PARAMETER},
      {"a time is not compared", Ifr{U8(1), Get(kBufferStore, 0, IfrType::Time), Op(IfrOp::Equal)},
       EFI_INVALID_PARAMETER},
      {"dup copies", Ifr{U16(7), Op(IfrOp::Dup), Op(IfrOp::Equal)}, Bool(true)},
      {"the version", Ifr{Op(IfrOp::Version)}, Number(IfrType::Uint16, 0x0231)},
      {"undefined is other", Ifr{Op(IfrOp::Undefined)}, OfType(IfrType::Other)},
      {"a map finds its pair", Ifr{U8(2), mapTwoToTwenty}, Number(IfrType::Uint8, 20)},
      {"a map without a match", Ifr{U8(3), mapTwoToTwenty}, OfType(IfrType::Undefined)},
      {"a number to boolean", Ifr{U8(4), Op(IfrOp::ToBoolean)}, Bool(true)},
      {"a question's value", Ifr{QuestionRef(kQuestion), U8(3), Op(IfrOp::Equal)}, Bool(true)},
      {"a question compared by id", Ifr{EqIdVal(kQuestion, 3)}, Bool(true)},
      {"two questions compared", Ifr{Op(IfrOp::EqIdId, Fields({{kQuestion, 2}, {kOtherQuestion, 2}}))}, Bool(true)},
      {"a list of values", Ifr{Op(IfrOp::EqIdValList, Fields({{kQuestion, 2}, {2, 2}, {9, 2}, {3, 2}}))}, Bool(true)},
      {"an empty list", Ifr{Op(IfrOp::EqIdValList, Fields({{kQuestion, 2}, {0, 2}}))}, Bool(false)},
      {"a list longer than its opcode", Ifr{Op(IfrOp::EqIdValList, Fields({{kQuestion, 2}, {40, 2}}))},
       EFI_BAD_BUFFER_SIZE},
      {"this question", Ifr{Op(IfrOp::This), U8(3), Op(IfrOp::Equal)}, Bool(true)},
      {"an unknown question", Ifr{EqIdVal(0x2222, 3)}, EFI_NOT_FOUND},
      {"a question id beyond 16 bits", Ifr{U64(0x10000), Op(IfrOp::QuestionRef2)}, EFI_NOT_FOUND},
      {"a constant cut short", Ifr{Op(IfrOp::Uint32, {1, 2})}, EFI_BAD_BUFFER_SIZE},
  };
  for (const Case& c : cases) {
    const Result<ExpressionValue> value = Evaluate(c.expression);
    // Statuses are compared first; the value exists only when both sides succeeded.
    ASSERT_EQ(value.status(), c.expected.status()) << c.story;
    if (value) {
      EXPECT_EQ(value->type, c.expected->type) << c.story;
      EXPECT_EQ(value->Number(), c.expected->Number()) << c.story;
    }
  }
}

TEST_F(ExpressionTest, TheExpressionEndsAtTheFirstOpcodeThatIsNoOperator) {
  // A question opcode is no operator, so it marks the end of the expression just as an END would.
  const IfrBytes oneOf = Op(kOneOf, {0, 0}, true);
  EXPECT_TRUE(Evaluate(EqIdVal(kQuestion, 3), oneOf)->IsTrue());
  // Two bytes for the SUPPRESS_IF and six for the comparison, whose two fields take two bytes
  // each. The question after it is not counted.
  EXPECT_EQ(length, 2u + 6u);

  environment.questions[kQuestion] = Uint64(4);
  EXPECT_FALSE(Evaluate(EqIdVal(kQuestion, 3), oneOf)->IsTrue());

  // A condition that runs off the end of its bytes is refused, not followed.
  EXPECT_FALSE(Evaluate(Ifr{U8(1), {static_cast<uint8_t>(IfrOp::Uint8), 0x7F}}, {}));
  // With a length of 0, a walk from opcode to opcode would stay on the same byte forever, so this
  // has to be refused as well.
  EXPECT_FALSE(Evaluate(Ifr{U8(1), {static_cast<uint8_t>(IfrOp::Uint8), 0}}, {}));
}

TEST_F(ExpressionTest, StringOperatorsReadAndMakeTextsOfTheFormSet) {
  struct TextCase {
    const char* story;
    IfrBytes expression;
    String expected;
  };
  // Positions count from 0: MID from 1 for 3 units takes ELL out of HELLO, and token 2 of a::b::c
  // is c. Starting past the end, or asking for a token that is not there, gives an empty text and
  // no failure.
  const TextCase cases[] = {
      {"upper-case hex", Ifr{U8(0x2B), Op(IfrOp::ToString, {3})}, u"2B"},
      {"a boolean", Ifr{Op(IfrOp::True), Op(IfrOp::ToString, {0})}, u"True"},
      {"mid", Ifr{Text(u"HELLO"), U8(1), U8(3), Op(IfrOp::Mid)}, u"ELL"},
      {"mid past the end", Ifr{Text(u"HELLO"), U8(7), U8(3), Op(IfrOp::Mid)}, u""},
      {"a token", Ifr{Text(u"a::b::c"), Text(u"::"), U8(2), Op(IfrOp::Token)}, u"c"},
      {"a token beyond the last", Ifr{Text(u"a::b"), Text(u"::"), U8(5), Op(IfrOp::Token)}, u""},
      {"catenate keeps the order", Ifr{Text(u"foo"), Text(u"bar"), Op(IfrOp::Catenate)}, u"foobar"},
      {"upper case", Ifr{Text(u"Mixed"), Op(IfrOp::ToUpper)}, u"MIXED"},
  };
  for (const TextCase& c : cases) {
    const Result<ExpressionValue> value = Evaluate(c.expression);
    ASSERT_TRUE(value) << c.story;
    EXPECT_EQ(value->type, IfrType::String) << c.story;
    // The value carries just a string id, so the text has to be fetched before it can be compared.
    EXPECT_EQ(TextOf(*value), c.expected) << c.story;
  }

  // In a SPAN the second text lists ranges in pairs, so "az09" means a to z and 0 to 9. In "ab3-"
  // the first unit outside a to z is the 3, at index 2; the first one inside is at index 0. A FIND
  // without a match gives all ones. Seventeen hex digits do not fit in 64 bits and fail. The
  // patterns of MATCH ignore case, but the text "true" must be in lower case to become a boolean.
  const Case numbers[] = {
      {"hex after 0x", Ifr{Text(u"abc0x1f"), Op(IfrOp::ToUint)}, Uint64(0x1F)},
      {"leading decimal digits", Ifr{Text(u"42"), Op(IfrOp::ToUint)}, Uint64(42)},
      {"no digits", Ifr{Text(u"none"), Op(IfrOp::ToUint)}, Uint64(0)},
      {"too many hex digits", Ifr{Text(u"0x11112222333344445"), Op(IfrOp::ToUint)}, EFI_BUFFER_TOO_SMALL},
      {"span to the first outside", Ifr{Text(u"ab3-"), Text(u"az"), U8(0), Op(IfrOp::Span, {1})}, Uint64(2)},
      {"span to the first inside", Ifr{Text(u"ab3-"), Text(u"az"), U8(0), Op(IfrOp::Span, {0})}, Uint64(0)},
      {"span outside every range", Ifr{Text(u"a1-"), Text(u"az09"), U8(0), Op(IfrOp::Span, {1})}, Uint64(2)},
      {"find ignoring case", Ifr{Text(u"Hello"), Text(u"LL"), U8(0), Op(IfrOp::Find, {1})}, Uint64(2)},
      {"find nothing", Ifr{Text(u"Hello"), Text(u"LL"), U8(0), Op(IfrOp::Find, {0})}, Uint64(~uint64_t{0})},
      {"length", Ifr{Text(u"four"), Op(IfrOp::Length)}, Uint64(4)},
      {"texts compare unit by unit", Ifr{Text(u"abc"), Text(u"abd"), Op(IfrOp::LessThan)}, Bool(true)},
      {"a text is no number", Ifr{Text(u"1"), U8(1), Op(IfrOp::Equal)}, EFI_INVALID_PARAMETER},
      {"the text true", Ifr{Text(u"true"), Op(IfrOp::ToBoolean)}, Bool(true)},
      {"another text", Ifr{Text(u"True"), Op(IfrOp::ToBoolean)}, OfType(IfrType::Other)},
      {"a missing string", Ifr{StringRef(0x7777), Op(IfrOp::Length)}, EFI_INVALID_PARAMETER},
      {"a number is no text", Ifr{U8(1), Op(IfrOp::ToLower)}, EFI_UNSUPPORTED},
      {"a pattern", Ifr{Text(u"*.C?P"), Text(u"bios.cap"), Op(IfrOp::Match)}, Bool(true)},
      {"a pattern that fails", Ifr{Text(u"[x-z]*"), Text(u"bios"), Op(IfrOp::Match)}, Bool(false)},
      {"no regular expression engine", Ifr{Text(u"abc"), Text(u"a.*"), Op(IfrOp::Match2, IfrBytes(16, 1))},
       OfType(IfrType::Undefined)},
  };
  for (const Case& c : numbers) {
    const Result<ExpressionValue> value = Evaluate(c.expression);
    ASSERT_EQ(value.status(), c.expected.status()) << c.story;
    if (value) EXPECT_EQ(*value, *c.expected) << c.story;
  }
}

TEST_F(ExpressionTest, ConditionsThatRunOnEveryRefreshReuseTheirScratchStrings) {
  // Built once, so that each evaluation refers to the same two source strings. CATENATE gives "ab"
  // and TO_UPPER "AB", both of which need a scratch string; the length is 2.
  const IfrBytes expression = Ifr{Text(u"a"), Text(u"b"), Op(IfrOp::Catenate), Op(IfrOp::ToUpper), Op(IfrOp::Length)};
  ASSERT_EQ(*Evaluate(expression), Uint64(2));
  // Counted after the first evaluation, which may create the scratch strings. The 200 that follow
  // must not add any, or a page that refreshes for hours would fill the string database.
  const size_t strings = firmware.hii.StringCount();
  for (int refresh = 0; refresh < 200; ++refresh) ASSERT_EQ(*Evaluate(expression), Uint64(2));
  EXPECT_EQ(firmware.hii.StringCount(), strings);

  // An expression that would make texts without end is stopped.
  IfrBytes flood = Text(u"x");
  // Each TO_UPPER makes another text within a single evaluation, where the scratch strings cannot
  // yet be reused. Three hundred of them must run into the limit.
  for (int i = 0; i < 300; ++i) flood.insert(flood.end(), {static_cast<uint8_t>(IfrOp::ToUpper), 2});
  EXPECT_EQ(Evaluate(flood).status(), EFI_OUT_OF_RESOURCES);
}

TEST_F(ExpressionTest, MatchingUsesTheRegularExpressionEngineThatKnowsTheSyntax) {
  static constexpr Guid kSyntax = "11111111-2222-3333-4444-555555555555"_guid;
  // A simple engine: it knows one syntax, and a text matches when it starts with the pattern.
  static constexpr RegularExpressionProtocol kEngine{
      .MatchString =
          Efi([](auto*, const char16_t* text, const char16_t* pattern, const Guid*, Boolean* result, auto*, auto*) {
            *result = StringView(text).starts_with(StringView(pattern));
            return EFI_SUCCESS;
          }),
      .GetInfo = Efi([](auto*, size_t* size, Guid* list) {
        // The size has to be judged before it is overwritten. A caller with too small a buffer
        // gets the needed size and EFI_BUFFER_TOO_SMALL, and can then ask again.
        const bool fits = *size >= sizeof(Guid);
        *size = sizeof(Guid);
        if (!fits) return EFI_BUFFER_TOO_SMALL;
        *list = kSyntax;
        return EFI_SUCCESS;
      })};
  ASSERT_EQ(InstallProtocol(kEngine), EFI_SUCCESS);
  const IfrBytes syntax(BytesOf(kSyntax).begin(), BytesOf(kSyntax).end());
  // The pattern is pushed first and the text second: "foobar" starts with "foo" but not with
  // "bar".
  EXPECT_EQ(*Evaluate(Ifr{Text(u"foo"), Text(u"foobar"), Op(IfrOp::Match2, syntax)}), Bool(true));
  EXPECT_EQ(*Evaluate(Ifr{Text(u"bar"), Text(u"foobar"), Op(IfrOp::Match2, syntax)}), Bool(false));
  // An engine is installed, but it does not list this syntax, so the answer is Undefined and not
  // false.
  EXPECT_EQ(*Evaluate(Ifr{Text(u"foobar"), Text(u"foo"), Op(IfrOp::Match2, IfrBytes(16, 0))}),
            OfType(IfrType::Undefined));
}

TEST_F(ExpressionTest, GetAndSetReachTheStoresTheyMayAndRefuseTheOthers) {
  // Low byte first: 0x34 and 0x12 read as the 16-bit number 0x1234.
  environment.stores[kBufferStore].bytes[4] = 0x34;
  environment.stores[kBufferStore].bytes[5] = 0x12;
  // The outcomes differ on purpose. An unknown store gives Undefined on a read and false on a
  // write, and the evaluation succeeds. A read past the end and a read from the third store fail
  // it. A SET takes the value off the stack and leaves a boolean that says whether the write
  // worked.
  const Case cases[] = {
      {"a typed read", Ifr{Get(kBufferStore, 4, IfrType::Uint16)}, Number(IfrType::Uint16, 0x1234)},
      {"a read past the store", Ifr{Get(kBufferStore, 15, IfrType::Uint16)}, EFI_BAD_BUFFER_SIZE},
      {"a name/value number", Ifr{Get(kNameValueStore, 0, IfrType::Uint8)}, Number(IfrType::Uint8, 0)},
      {"a name/value text", Ifr{Get(kNameValueStore, 0, IfrType::String)}, OfType(IfrType::Undefined)},
      {"an unknown store", Ifr{Get(9, 0, IfrType::Uint8)}, OfType(IfrType::Undefined)},
      {"a read-only store", Ifr{Get(kReadOnlyStore, 0, IfrType::Uint8)}, EFI_UNSUPPORTED},
      {"a write", Ifr{U16(0xBEEF), Set(kBufferStore, 8, IfrType::Uint16)}, Bool(true)},
      {"a write nowhere", Ifr{U8(1), Set(9, 0, IfrType::Uint8)}, Bool(false)},
  };
  for (const Case& c : cases) {
    const Result<ExpressionValue> value = Evaluate(c.expression);
    ASSERT_EQ(value.status(), c.expected.status()) << c.story;
    if (value) EXPECT_EQ(*value, *c.expected) << c.story;
  }
  // The write stores the low byte first too: 0xBEEF leaves EF at 8 and BE at 9.
  EXPECT_EQ(environment.stores[kBufferStore].bytes[8], 0xEF);
  EXPECT_EQ(environment.stores[kBufferStore].bytes[9], 0xBE);
}

TEST_F(ExpressionTest, RulesEvaluateAndACycleOrAChainTooDeepFails) {
  // Rule 1 is 5 + 1; rule 2 refers to rule 3, which refers to rule 2.
  const IfrBytes rules =
      Ifr{U8(5), U8(1), Op(IfrOp::Add), End(), Op(IfrOp::RuleRef, {3}), End(), Op(IfrOp::RuleRef, {2}), End()};
  const size_t rulesAt = 2 + 3 + 2;  // SUPPRESS_IF, RULE_REF, END
  // Rule 1 takes 3 + 3 + 2 + 2 = 10 bytes and rule 2 takes 3 + 2 = 5, so the rules start 0, 10 and
  // 15 bytes into the block. A change to the bytes above has to be matched here.
  environment.rules = {{1, rulesAt}, {2, rulesAt + 10}, {3, rulesAt + 15}};
  EXPECT_EQ(*Evaluate(Op(IfrOp::RuleRef, {1}), Ifr{End(), rules}), Uint64(6));
  EXPECT_EQ(Evaluate(Op(IfrOp::RuleRef, {2}), Ifr{End(), rules}).status(), EFI_INVALID_PARAMETER);
  // There is no rule 9. The environment's EFI_NOT_FOUND is reported as EFI_INVALID_PARAMETER, the
  // same status as for the cycle.
  EXPECT_EQ(Evaluate(Op(IfrOp::RuleRef, {9}), Ifr{End(), rules}).status(), EFI_INVALID_PARAMETER);

  // A chain of distinct rules, each adding one to the next.
  IfrBytes chain = Ifr{Op(IfrOp::RuleRef, {0}), End()};
  // Taken before the loop lengthens the chain: 2 bytes of SUPPRESS_IF and 5 for the first
  // reference with its END put rule 0 at 7.
  const size_t chainAt = 2 + chain.size();
  environment.rules.clear();
  for (uint8_t id = 0; id < 100; ++id) {
    // Each rule is 3 + 3 + 2 + 2 = 10 bytes long, so rule 4 starts 40 bytes after rule 0.
    environment.rules[id] = chainAt + id * 10;
    const IfrBytes rule = Ifr{Op(IfrOp::RuleRef, {static_cast<uint8_t>(id + 1)}), U8(1), Op(IfrOp::Add), End()};
    chain.insert(chain.end(), rule.begin(), rule.end());
  }
  // Assembled here and not by Evaluate, because the chain already holds its END and the rules
  // after it.
  ifr = Ifr{Condition(IfrOp::SuppressIf), chain};
  environment.ifr = ifr;
  ExpressionValue value;
  // The last rule refers to rule 100, which does not exist. Reaching it would give
  // EFI_INVALID_PARAMETER, so this status shows that the depth limit stopped the chain earlier.
  EXPECT_EQ(EvaluateExpression({.ifr = ifr, .handle = EngineHiiHandle}, environment, value, length),
            EFI_OUT_OF_RESOURCES);
}

TEST_F(ExpressionTest, ReadAndWriteExpressionsSkipWhatFailsAndGiveTheTopValue) {
  EXPECT_EQ(ReadWrite(Ifr{Op(IfrOp::This), U8(2), Op(IfrOp::Multiply)}), Uint64(6));
  // The unknown question pushes nothing and the evaluation goes on, so the 5 is on top at the end.
  EXPECT_EQ(ReadWrite(Ifr{QuestionRef(0x2222), U8(5)}), Number(IfrType::Uint8, 5));
  EXPECT_EQ(ReadWrite(Ifr{Op(IfrOp::True), Op(IfrOp::Not), Op(IfrOp::False), Op(IfrOp::And)}), Bool(false));
  EXPECT_EQ(ReadWrite(Ifr{Op(IfrOp::Not), Op(IfrOp::And)}), OfType(IfrType::Undefined));
  EXPECT_EQ(ReadWrite({}), OfType(IfrType::Undefined));
  // Dividing by zero is not skipped like the unknown question: the result is Undefined even though
  // a 1 is pushed afterwards. The UNDEFINED opcode in the next case has the same effect.
  EXPECT_EQ(ReadWrite(Ifr{U8(4), U8(0), Op(IfrOp::Divide), U8(1)}), OfType(IfrType::Undefined));
  EXPECT_EQ(ReadWrite(Ifr{U8(4), Op(IfrOp::Undefined), U8(1)}), OfType(IfrType::Undefined));

  EXPECT_EQ(ReadWrite(Ifr{U16(0x0102), Set(kBufferStore, 2, IfrType::Uint16)}), Bool(true));
  EXPECT_EQ(environment.stores[kBufferStore].bytes[2], 0x02);
  // The refused write makes the result Undefined, where the SET in an ordinary condition on an
  // unknown store gives false.
  EXPECT_EQ(ReadWrite(Ifr{U8(9), Set(kReadOnlyStore, 0, IfrType::Uint8)}), OfType(IfrType::Undefined));
}

TEST_F(ExpressionTest, ConditionLengthsAndParseTimeDisableIf) {
  const IfrBytes oneOf = Op(kOneOf, {0, 0}, true);
  const Ifr stepped{Condition(IfrOp::GrayOutIf), Op(IfrOp::Map, {}, true), U8(1), U8(2), End(), oneOf};
  // The header, the map, its pair and the END that closes it make 12 bytes. That END belongs to
  // the map, so it does not end the expression by itself; the question after it does.
  EXPECT_EQ(GetConditionExpressionLength(stepped, 0), 2u + 2 + 3 + 3 + 2);
  // Zero stands for no usable condition: the opcode is not a condition at all, or, as in the next
  // case, the bytes stop before any expression.
  EXPECT_EQ(GetConditionExpressionLength(oneOf, 0), 0u);
  EXPECT_EQ(GetConditionExpressionLength(Ifr{Condition(IfrOp::GrayOutIf)}, 0), 0u);

  // The final END closes the DISABLE_IF, so a body has to close the scopes it opens itself.
  const auto disabled = [&](const IfrBytes& expression, const IfrBytes& body) {
    const Ifr bytes{Condition(IfrOp::DisableIf), expression, body, End()};
    return IsDisableIfTrueAtParse(bytes, 0);
  };
  EXPECT_TRUE(disabled(Op(IfrOp::True), Ifr{oneOf, End()}));
  EXPECT_FALSE(disabled(Op(IfrOp::False), Ifr{oneOf, End()}));
  // A question comparison is undecidable at parse time, but only in the condition's own expression.
  EXPECT_TRUE(disabled(EqIdVal(kQuestion, 1), Ifr{oneOf, End()}));
  // The comparison belongs to a SUPPRESS_IF in the body. The outer FALSE stays decisive, and
  // nothing may be removed at parse time.
  EXPECT_FALSE(
      disabled(Op(IfrOp::False), Ifr{oneOf, Condition(IfrOp::SuppressIf), EqIdVal(kQuestion, 1), End(), End()}));
  // Without a scope inside it, there is nothing to remove.
  EXPECT_FALSE(disabled(Op(IfrOp::True), Op(IfrOp::Uint8, {0})));
}

}  // namespace
}  // namespace foyer::test
