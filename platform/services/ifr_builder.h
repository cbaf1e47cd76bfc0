#pragma once

#include <initializer_list>
#include <string_view>
#include <type_traits>

#include "platform/base/byte_writer.h"
#include "platform/uefi/ifr.h"

namespace foyer {

// A callable taken by reference for the length of one call.
class IfrBody {
 public:
  IfrBody() = default;
  template <typename F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, IfrBody>) IfrBody(F&& function)
      : object_(const_cast<void*>(static_cast<const void*>(&function))),
        call_([](void* object) { (*static_cast<std::remove_reference_t<F>*>(object))(); }) {}

  void operator()() const {
    if (call_ != nullptr) call_(object_);
  }
  explicit operator bool() const { return call_ != nullptr; }

 private:
  void* object_ = nullptr;
  void (*call_)(void*) = nullptr;
};

// Where a question keeps its value.
struct IfrStorage {
  uint16_t questionId = 0;
  uint16_t varStore = 0;  // 0 for a question without storage
  uint16_t offset = 0;    // or the name string of a name/value store
  uint8_t flags = 0;      // question_flag
};

// Writes IFR so that it reads like the form it describes:
//
//   ifr.FormSet(kGuid, kTitle, kHelp, {PlatformSetupClassGuid}, [&] {
//     ifr.VarStore(1, kSetupGuid, "Setup", 64);
//     ifr.Form(1, kMainTitle, [&] {
//       ifr.SuppressIf([&] { ifr.EqIdVal(0x100, 1); }, [&] { ifr.Text(kNote, kNoteHelp); });
//     });
//   });
//
// Scopes are written by bodies and closed by the builder, so a package it writes always balances. Expressions are
// postfix: an operator's operands come first.
class IfrBuilder {
 public:
  // -- Structure
  IfrBuilder& FormSet(const Guid& guid, StringId title, StringId help, std::initializer_list<Guid> classes,
                      IfrBody body);
  IfrBuilder& ClassAndSubclass(uint16_t classCode, uint16_t subclass);
  IfrBuilder& VarStore(uint16_t id, const Guid& guid, std::string_view name, uint16_t size);
  IfrBuilder& VarStoreEfi(uint16_t id, const Guid& guid, uint32_t attributes, uint16_t size, std::string_view name);
  IfrBuilder& VarStoreNameValue(uint16_t id, const Guid& guid);
  IfrBuilder& DefaultStore(StringId name, uint16_t defaultId);
  IfrBuilder& Form(uint16_t formId, StringId title, IfrBody body);
  IfrBuilder& FormMap(uint16_t formId, std::initializer_list<std::pair<StringId, Guid>> methods, IfrBody body);

  // -- Statements
  IfrBuilder& Subtitle(StringId prompt, StringId help = 0, IfrBody body = {});
  IfrBuilder& Text(StringId prompt, StringId help = 0, StringId textTwo = 0);
  IfrBuilder& Goto(uint16_t formId, StringId prompt, StringId help, IfrStorage question = {}, IfrBody body = {});
  IfrBuilder& GotoQuestion(uint16_t formId, uint16_t targetQuestion, StringId prompt, StringId help,
                           IfrStorage question = {});
  IfrBuilder& GotoFormSet(const Guid& formSet, uint16_t formId, StringId prompt, StringId help,
                          IfrStorage question = {});
  IfrBuilder& GotoDevice(StringId devicePath, const Guid& formSet, uint16_t formId, StringId prompt, StringId help,
                         IfrStorage question = {});
  IfrBuilder& GotoByValue(StringId prompt, StringId help, IfrStorage question, IfrBody body = {});
  IfrBuilder& Locked();
  IfrBuilder& ModalTag();

  // -- Questions. A size is one of numeric_flag::kSize1 to kSize8.
  IfrBuilder& OneOf(StringId prompt, StringId help, IfrStorage question, uint8_t size, IfrBody options);
  IfrBuilder& Option(StringId text, uint64_t value, uint8_t flags = 0);
  IfrBuilder& Checkbox(StringId prompt, StringId help, IfrStorage question, uint8_t flags = 0, IfrBody body = {});
  IfrBuilder& Numeric(StringId prompt, StringId help, IfrStorage question, uint8_t sizeAndDisplay, uint64_t minimum,
                      uint64_t maximum, uint64_t step, IfrBody body = {});
  IfrBuilder& Password(StringId prompt, StringId help, IfrStorage question, uint16_t minimum, uint16_t maximum,
                       IfrBody body = {});
  IfrBuilder& String(StringId prompt, StringId help, IfrStorage question, uint8_t minimum, uint8_t maximum,
                     IfrBody body = {});
  IfrBuilder& Date(StringId prompt, StringId help, IfrStorage question, uint8_t flags, IfrBody body = {});
  IfrBuilder& Time(StringId prompt, StringId help, IfrStorage question, uint8_t flags, IfrBody body = {});
  IfrBuilder& OrderedList(StringId prompt, StringId help, IfrStorage question, uint8_t containers, IfrBody options);
  IfrBuilder& Action(StringId prompt, StringId help, IfrStorage question, StringId configuration = 0,
                     IfrBody body = {});
  IfrBuilder& ResetButton(StringId prompt, StringId help, uint16_t defaultId);

  // -- Inside a question's scope
  IfrBuilder& Default(uint16_t defaultId, IfrValueType type, uint64_t value);
  IfrBuilder& DefaultBuffer(uint16_t defaultId, ByteSpan value);
  IfrBuilder& DefaultExpression(uint16_t defaultId, IfrValueType type, IfrBody expression);
  IfrBuilder& Refresh(uint8_t interval);
  IfrBuilder& RefreshId(const Guid& group);
  IfrBuilder& VarStoreDevice(StringId devicePath);
  IfrBuilder& ExtendedGuid(const Guid& guid, ByteSpan data = {});

  // -- Conditions: the expression, then what it governs.
  IfrBuilder& SuppressIf(IfrBody expression, IfrBody body);
  IfrBuilder& GrayOutIf(IfrBody expression, IfrBody body);
  IfrBuilder& DisableIf(IfrBody expression, IfrBody body);
  IfrBuilder& NoSubmitIf(StringId error, IfrBody expression);
  IfrBuilder& InconsistentIf(StringId error, IfrBody expression);
  IfrBuilder& WarningIf(StringId warning, uint8_t timeout, IfrBody expression);
  IfrBuilder& Rule(uint8_t ruleId, IfrBody expression);

  // -- Expressions
  IfrBuilder& EqIdVal(uint16_t questionId, uint16_t value);
  IfrBuilder& EqIdId(uint16_t first, uint16_t second);
  IfrBuilder& EqIdValList(uint16_t questionId, std::initializer_list<uint16_t> values);
  IfrBuilder& QuestionRef(uint16_t questionId);
  IfrBuilder& Constant(IfrValueType type, uint64_t value);  // UINT8 to UINT64
  IfrBuilder& Operator(IfrOp op);  // an opcode of two bytes without operands of its own: AND, NOT, TRUE, ...
  IfrBuilder& RuleRef(uint8_t ruleId);
  IfrBuilder& StringRef(StringId id);

  // Any opcode, with its header; `scope` opens a scope that the body fills.
  IfrBuilder& Raw(IfrOp op, ByteSpan fields, bool scope = false, IfrBody body = {});
  IfrBuilder& End();

  ByteSpan View() const { return out_.View(); }
  size_t Size() const { return out_.Size(); }
  // The opcodes as a forms package, header included.
  ByteVector FormsPackage() const;

 private:
  IfrBuilder& Op(IfrOp op, ByteSpan fields, bool scope);
  IfrBuilder& Scoped(IfrOp op, ByteSpan fields, IfrBody body);
  IfrBuilder& Question(IfrOp op, StringId prompt, StringId help, IfrStorage question, ByteSpan tail, IfrBody body);

  ByteWriter out_;
  uint8_t optionType_ = 0;  // the value type of the options being written
};

}  // namespace foyer
