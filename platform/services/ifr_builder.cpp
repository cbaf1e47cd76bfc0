#include "platform/services/ifr_builder.h"

#include "platform/services/hii_packages.h"

namespace foyer {
namespace {

constexpr size_t kMaxOpLength = 0x7F;

uint8_t ValueWidth(uint8_t type) {
  switch (static_cast<IfrValueType>(type)) {
    case IfrValueType::Uint16:
    case IfrValueType::String: return 2;
    case IfrValueType::Uint32:
    case IfrValueType::Date: return 4;
    case IfrValueType::Uint64: return 8;
    case IfrValueType::Time: return 3;
    case IfrValueType::Ref: return sizeof(HiiRef);
    default: return 1;
  }
}

ByteVector Little(uint64_t value, size_t width) {
  ByteVector bytes(width);
  StoreLittleEndian(bytes, value);
  return bytes;
}

ByteWriter QuestionHeader(StringId prompt, StringId help, const IfrStorage& question) {
  ByteWriter fields;
  fields.Write(prompt).Write(help).Write(question.questionId).Write(question.varStore).Write(question.offset);
  fields.Write(question.flags);
  return fields;
}

}  // namespace

IfrBuilder& IfrBuilder::Op(IfrOp op, ByteSpan fields, bool scope) {
  const size_t length = sizeof(IfrOpHeader) + fields.size();
  if (length > kMaxOpLength) Panic("an IFR opcode is longer than its length field");
  out_.Write(op).Write(static_cast<uint8_t>(length | (scope ? kIfrScopeBit : 0))).Append(fields);
  return *this;
}

IfrBuilder& IfrBuilder::Scoped(IfrOp op, ByteSpan fields, IfrBody body) {
  Op(op, fields, true);
  body();
  return End();
}

IfrBuilder& IfrBuilder::Raw(IfrOp op, ByteSpan fields, bool scope, IfrBody body) {
  return scope ? Scoped(op, fields, body) : Op(op, fields, false);
}

IfrBuilder& IfrBuilder::End() { return Op(IfrOp::End, {}, false); }

IfrBuilder& IfrBuilder::Question(IfrOp op, StringId prompt, StringId help, IfrStorage question, ByteSpan tail,
                                 IfrBody body) {
  ByteWriter fields = QuestionHeader(prompt, help, question);
  fields.Append(tail);
  return body ? Scoped(op, fields.View(), body) : Op(op, fields.View(), false);
}

ByteVector IfrBuilder::FormsPackage() const { return MakeHiiPackage(HiiPackageType::Forms, View()); }

// -- Structure

IfrBuilder& IfrBuilder::FormSet(const Guid& guid, StringId title, StringId help, std::initializer_list<Guid> classes,
                                IfrBody body) {
  ByteWriter fields;
  fields.Write(guid).Write(title).Write(help).Write(static_cast<uint8_t>(classes.size() & 3));
  for (const Guid& classGuid : classes) fields.Write(classGuid);
  return Scoped(IfrOp::FormSet, fields.View(), body);
}

IfrBuilder& IfrBuilder::ClassAndSubclass(uint16_t classCode, uint16_t subclass) {
  ByteWriter classData, subclassData;
  classData.Write(kIfrClassExtension).Write(classCode);
  subclassData.Write(kIfrSubclassExtension).Write(subclass);
  return ExtendedGuid(IfrClassGuid, classData.View()).ExtendedGuid(IfrClassGuid, subclassData.View());
}

IfrBuilder& IfrBuilder::VarStore(uint16_t id, const Guid& guid, std::string_view name, uint16_t size) {
  ByteWriter fields;
  fields.Write(guid).Write(id).Write(size).WriteAsciiString(name);
  return Op(IfrOp::VarStore, fields.View(), false);
}

IfrBuilder& IfrBuilder::VarStoreEfi(uint16_t id, const Guid& guid, uint32_t attributes, uint16_t size,
                                    std::string_view name) {
  ByteWriter fields;
  fields.Write(id).Write(guid).Write(attributes).Write(size).WriteAsciiString(name);
  return Op(IfrOp::VarStoreEfi, fields.View(), false);
}

IfrBuilder& IfrBuilder::VarStoreNameValue(uint16_t id, const Guid& guid) {
  ByteWriter fields;
  fields.Write(id).Write(guid);
  return Op(IfrOp::VarStoreNameValue, fields.View(), false);
}

IfrBuilder& IfrBuilder::DefaultStore(StringId name, uint16_t defaultId) {
  ByteWriter fields;
  fields.Write(name).Write(defaultId);
  return Op(IfrOp::DefaultStore, fields.View(), false);
}

IfrBuilder& IfrBuilder::Form(uint16_t formId, StringId title, IfrBody body) {
  ByteWriter fields;
  fields.Write(formId).Write(title);
  return Scoped(IfrOp::Form, fields.View(), body);
}

IfrBuilder& IfrBuilder::FormMap(uint16_t formId, std::initializer_list<std::pair<StringId, Guid>> methods,
                                IfrBody body) {
  ByteWriter fields;
  fields.Write(formId);
  for (const auto& [title, method] : methods) fields.Write(title).Write(method);
  return Scoped(IfrOp::FormMap, fields.View(), body);
}

// -- Statements

IfrBuilder& IfrBuilder::Subtitle(StringId prompt, StringId help, IfrBody body) {
  ByteWriter fields;
  fields.Write(prompt).Write(help).Write(uint8_t{0});
  return body ? Scoped(IfrOp::Subtitle, fields.View(), body) : Op(IfrOp::Subtitle, fields.View(), false);
}

IfrBuilder& IfrBuilder::Text(StringId prompt, StringId help, StringId textTwo) {
  ByteWriter fields;
  fields.Write(prompt).Write(help).Write(textTwo);
  return Op(IfrOp::Text, fields.View(), false);
}

IfrBuilder& IfrBuilder::Goto(uint16_t formId, StringId prompt, StringId help, IfrStorage question, IfrBody body) {
  return Question(IfrOp::Ref, prompt, help, question, BytesOf(formId), body);
}

IfrBuilder& IfrBuilder::GotoQuestion(uint16_t formId, uint16_t targetQuestion, StringId prompt, StringId help,
                                     IfrStorage question) {
  ByteWriter tail;
  tail.Write(formId).Write(targetQuestion);
  return Question(IfrOp::Ref, prompt, help, question, tail.View(), {});
}

IfrBuilder& IfrBuilder::GotoFormSet(const Guid& formSet, uint16_t formId, StringId prompt, StringId help,
                                    IfrStorage question) {
  ByteWriter tail;
  tail.Write(formId).Write(question.questionId).Write(formSet);
  return Question(IfrOp::Ref, prompt, help, question, tail.View(), {});
}

IfrBuilder& IfrBuilder::GotoDevice(StringId devicePath, const Guid& formSet, uint16_t formId, StringId prompt,
                                   StringId help, IfrStorage question) {
  ByteWriter tail;
  tail.Write(formId).Write(question.questionId).Write(formSet).Write(devicePath);
  return Question(IfrOp::Ref, prompt, help, question, tail.View(), {});
}

IfrBuilder& IfrBuilder::GotoByValue(StringId prompt, StringId help, IfrStorage question, IfrBody body) {
  return Question(IfrOp::Ref, prompt, help, question, {}, body);
}

IfrBuilder& IfrBuilder::Locked() { return Op(IfrOp::Locked, {}, false); }
IfrBuilder& IfrBuilder::ModalTag() { return Op(IfrOp::ModalTag, {}, false); }

// -- Questions

IfrBuilder& IfrBuilder::OneOf(StringId prompt, StringId help, IfrStorage question, uint8_t size, IfrBody options) {
  const uint8_t width = uint8_t{1} << (size & numeric_flag::kSizeMask);
  ByteWriter tail;
  tail.Write(size);
  // Minimum, maximum and step of the value size; a one-of leaves them zero.
  tail.Zeros(3 * size_t{width});
  const uint8_t outer = std::exchange(optionType_, size & numeric_flag::kSizeMask);
  Question(IfrOp::OneOf, prompt, help, question, tail.View(), options);
  optionType_ = outer;
  return *this;
}

IfrBuilder& IfrBuilder::Option(StringId text, uint64_t value, uint8_t flags) {
  ByteWriter fields;
  fields.Write(text).Write(flags).Write(optionType_).Append(Little(value, ValueWidth(optionType_)));
  return Op(IfrOp::OneOfOption, fields.View(), false);
}

IfrBuilder& IfrBuilder::Checkbox(StringId prompt, StringId help, IfrStorage question, uint8_t flags, IfrBody body) {
  return Question(IfrOp::Checkbox, prompt, help, question, BytesOf(flags), body);
}

IfrBuilder& IfrBuilder::Numeric(StringId prompt, StringId help, IfrStorage question, uint8_t sizeAndDisplay,
                                uint64_t minimum, uint64_t maximum, uint64_t step, IfrBody body) {
  const size_t width = size_t{1} << (sizeAndDisplay & numeric_flag::kSizeMask);
  ByteWriter tail;
  tail.Write(sizeAndDisplay).Append(Little(minimum, width)).Append(Little(maximum, width)).Append(Little(step, width));
  return Question(IfrOp::Numeric, prompt, help, question, tail.View(), body);
}

IfrBuilder& IfrBuilder::Password(StringId prompt, StringId help, IfrStorage question, uint16_t minimum,
                                 uint16_t maximum, IfrBody body) {
  ByteWriter tail;
  tail.Write(minimum).Write(maximum);
  return Question(IfrOp::Password, prompt, help, question, tail.View(), body);
}

IfrBuilder& IfrBuilder::String(StringId prompt, StringId help, IfrStorage question, uint8_t minimum, uint8_t maximum,
                               IfrBody body) {
  ByteWriter tail;
  tail.Write(minimum).Write(maximum).Write(uint8_t{0});
  return Question(IfrOp::String, prompt, help, question, tail.View(), body);
}

IfrBuilder& IfrBuilder::Date(StringId prompt, StringId help, IfrStorage question, uint8_t flags, IfrBody body) {
  return Question(IfrOp::Date, prompt, help, question, BytesOf(flags), body);
}

IfrBuilder& IfrBuilder::Time(StringId prompt, StringId help, IfrStorage question, uint8_t flags, IfrBody body) {
  return Question(IfrOp::Time, prompt, help, question, BytesOf(flags), body);
}

IfrBuilder& IfrBuilder::OrderedList(StringId prompt, StringId help, IfrStorage question, uint8_t containers,
                                    IfrBody options) {
  ByteWriter tail;
  tail.Write(containers).Write(uint8_t{0});
  const uint8_t outer = std::exchange(optionType_, static_cast<uint8_t>(IfrValueType::Uint8));
  Question(IfrOp::OrderedList, prompt, help, question, tail.View(), options);
  optionType_ = outer;
  return *this;
}

IfrBuilder& IfrBuilder::Action(StringId prompt, StringId help, IfrStorage question, StringId configuration,
                               IfrBody body) {
  return Question(IfrOp::Action, prompt, help, question, BytesOf(configuration), body);
}

IfrBuilder& IfrBuilder::ResetButton(StringId prompt, StringId help, uint16_t defaultId) {
  ByteWriter fields;
  fields.Write(prompt).Write(help).Write(defaultId);
  return Op(IfrOp::ResetButton, fields.View(), false);
}

// -- Inside a question's scope

IfrBuilder& IfrBuilder::Default(uint16_t defaultId, IfrValueType type, uint64_t value) {
  ByteWriter fields;
  fields.Write(defaultId).Write(type).Append(Little(value, ValueWidth(static_cast<uint8_t>(type))));
  return Op(IfrOp::Default, fields.View(), false);
}

IfrBuilder& IfrBuilder::DefaultBuffer(uint16_t defaultId, ByteSpan value) {
  ByteWriter fields;
  fields.Write(defaultId).Write(IfrValueType::Buffer).Append(value);
  return Op(IfrOp::Default, fields.View(), false);
}

IfrBuilder& IfrBuilder::DefaultExpression(uint16_t defaultId, IfrValueType type, IfrBody expression) {
  ByteWriter fields;
  fields.Write(defaultId).Write(type).Zeros(ValueWidth(static_cast<uint8_t>(type)));
  Op(IfrOp::Default, fields.View(), true);
  Scoped(IfrOp::Value, {}, expression);
  return End();
}

IfrBuilder& IfrBuilder::Refresh(uint8_t interval) { return Op(IfrOp::Refresh, BytesOf(interval), false); }
IfrBuilder& IfrBuilder::RefreshId(const Guid& group) { return Op(IfrOp::RefreshId, BytesOf(group), false); }
IfrBuilder& IfrBuilder::VarStoreDevice(StringId devicePath) {
  return Op(IfrOp::VarStoreDevice, BytesOf(devicePath), false);
}

IfrBuilder& IfrBuilder::ExtendedGuid(const Guid& guid, ByteSpan data) {
  ByteWriter fields;
  fields.Write(guid).Append(data);
  return Op(IfrOp::Guid, fields.View(), false);
}

// -- Conditions

IfrBuilder& IfrBuilder::SuppressIf(IfrBody expression, IfrBody body) {
  Op(IfrOp::SuppressIf, {}, true);
  expression();
  body();
  return End();
}

IfrBuilder& IfrBuilder::GrayOutIf(IfrBody expression, IfrBody body) {
  Op(IfrOp::GrayOutIf, {}, true);
  expression();
  body();
  return End();
}

IfrBuilder& IfrBuilder::DisableIf(IfrBody expression, IfrBody body) {
  Op(IfrOp::DisableIf, {}, true);
  expression();
  body();
  return End();
}

IfrBuilder& IfrBuilder::NoSubmitIf(StringId error, IfrBody expression) {
  return Scoped(IfrOp::NoSubmitIf, BytesOf(error), expression);
}

IfrBuilder& IfrBuilder::InconsistentIf(StringId error, IfrBody expression) {
  return Scoped(IfrOp::InconsistentIf, BytesOf(error), expression);
}

IfrBuilder& IfrBuilder::WarningIf(StringId warning, uint8_t timeout, IfrBody expression) {
  ByteWriter fields;
  fields.Write(warning).Write(timeout);
  return Scoped(IfrOp::WarningIf, fields.View(), expression);
}

IfrBuilder& IfrBuilder::Rule(uint8_t ruleId, IfrBody expression) {
  return Scoped(IfrOp::Rule, BytesOf(ruleId), expression);
}

// -- Expressions

IfrBuilder& IfrBuilder::EqIdVal(uint16_t questionId, uint16_t value) {
  ByteWriter fields;
  fields.Write(questionId).Write(value);
  return Op(IfrOp::EqIdVal, fields.View(), false);
}

IfrBuilder& IfrBuilder::EqIdId(uint16_t first, uint16_t second) {
  ByteWriter fields;
  fields.Write(first).Write(second);
  return Op(IfrOp::EqIdId, fields.View(), false);
}

IfrBuilder& IfrBuilder::EqIdValList(uint16_t questionId, std::initializer_list<uint16_t> values) {
  ByteWriter fields;
  fields.Write(questionId).Write(static_cast<uint16_t>(values.size()));
  for (const uint16_t value : values) fields.Write(value);
  return Op(IfrOp::EqIdValList, fields.View(), false);
}

IfrBuilder& IfrBuilder::QuestionRef(uint16_t questionId) { return Op(IfrOp::QuestionRef1, BytesOf(questionId), false); }

IfrBuilder& IfrBuilder::Constant(IfrValueType type, uint64_t value) {
  switch (type) {
    case IfrValueType::Uint8: return Op(IfrOp::Uint8, Little(value, 1), false);
    case IfrValueType::Uint16: return Op(IfrOp::Uint16, Little(value, 2), false);
    case IfrValueType::Uint32: return Op(IfrOp::Uint32, Little(value, 4), false);
    default: return Op(IfrOp::Uint64, Little(value, 8), false);
  }
}

IfrBuilder& IfrBuilder::Operator(IfrOp op) { return Op(op, {}, false); }
IfrBuilder& IfrBuilder::RuleRef(uint8_t ruleId) { return Op(IfrOp::RuleRef, BytesOf(ruleId), false); }
IfrBuilder& IfrBuilder::StringRef(StringId id) { return Op(IfrOp::StringRef1, BytesOf(id), false); }

}  // namespace foyer
