#include "engine/values/control_values.h"

#include <cstddef>

#include "engine/expressions/conditions.h"
#include "engine/forms/questions.h"
#include "engine/values/callbacks.h"
#include "engine/values/config_routing.h"
#include "engine/values/question_storage.h"
#include "engine/values/variable_storage.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"

namespace foyer {
namespace {

constexpr uint8_t kStorageMask = 0x30, kStorageClock = 0x10, kStorageAlarm = 0x20, kStorageNone = 0x30;
constexpr size_t kQuestionId = offsetof(IfrQuestionOp, question.questionId);
constexpr uint8_t kLastMonth = 12, kLastDay = 31, kLastHour = 23, kLastMinute = 59;

// Questions that are setup passwords although they are kept elsewhere; this board has none.
struct PasswordQuestion {
  Guid formSet;
  uint32_t questionId;
  bool answer;
};
constexpr PasswordQuestion kPasswordQuestions[] = {{Guid{}, 0, false}};

struct [[gnu::packed]] IfrDate {
  uint16_t year;
  uint8_t month, day;
};
struct [[gnu::packed]] IfrTime {
  uint8_t hour, minute, second;
};
static_assert(sizeof(IfrDate) == 4 && sizeof(IfrTime) == 3);

uint8_t StorageOf(const ControlRecord& control) { return GetQuestionOpFlags(OpcodeOf(control)) & kStorageMask; }

uint8_t Within(uint8_t given, uint8_t current, uint8_t last, uint8_t fallback) {
  if (given <= last) return given;
  return current <= last ? current : fallback;
}

}  // namespace

bool IsSetupPasswordControl(const ControlRecord& control) {
  const ByteSpan opcode = OpcodeOf(control);
  if (opcode.size() >= kQuestionId + sizeof(uint16_t)) {
    const auto questionId = FieldOf<uint16_t>(opcode, kQuestionId);
    Guid formSet{};
    if (const FormSetGuidEntry* entry =
            Forms().formSets.Present() ? Forms().formSets.Entry(control.formSetIndex) : nullptr)
      formSet = entry->guid;
    for (const PasswordQuestion& question : kPasswordQuestions) {
      if (question.formSet == formSet && question.questionId == questionId && questionId != 0) return question.answer;
    }
  }
  return control.variable == kPasswordVariable || control.variable == kDriveSecurityVariable;
}

bool IsClockStored(const ControlRecord& control) {
  if (!control.Is(ControlType::Date) && !control.Is(ControlType::Time)) return false;
  if (control.Opcode() == nullptr) return true;
  const uint8_t storage = StorageOf(control);
  return storage == kStorageClock || storage == kStorageAlarm;
}

Status ReadDateTimeValue(const ControlRecord& control, Time& time) {
  const uint8_t storage = control.Opcode() == nullptr ? kStorageClock : StorageOf(control);
  if (storage == kStorageClock) return Runtime().GetTime(&time, nullptr);
  if (storage == kStorageAlarm) {
    Boolean enabled = false, pending = false;
    return Runtime().GetWakeupTime(&enabled, &pending, &time);
  }
  if (storage == kStorageNone) return EFI_UNSUPPORTED;
  const uint32_t offset = GetQuestionStorageOffset(control);
  if (control.Is(ControlType::Date)) {
    IfrDate date{};
    if (Succeeded(GetVariableValue(control.variable, offset, sizeof(date), &date))) {
      time.year = date.year;
      time.month = date.month;
      time.day = date.day;
    }
    return EFI_SUCCESS;
  }
  IfrTime value{};
  GetVariableValue(control.variable, offset, sizeof(value), &value);  // zeros when it cannot be read
  time.hour = value.hour;
  time.minute = value.minute;
  time.second = value.second;
  return EFI_SUCCESS;
}

Status WriteDateTimeValue(const ControlRecord& control, const Time& time) {
  const uint8_t storage = control.Opcode() == nullptr ? kStorageClock : StorageOf(control);
  if (storage == kStorageClock) return Runtime().SetTime(&time);
  if (storage == kStorageAlarm) return Runtime().SetWakeupTime(true, &time);
  if (storage == kStorageNone) return EFI_UNSUPPORTED;

  Time current{};
  ReadDateTimeValue(control, current);
  const uint32_t offset = GetQuestionStorageOffset(control);
  Status status;
  if (control.Is(ControlType::Date)) {
    const IfrDate date{time.year, Within(time.month, current.month, kLastMonth, 1),
                       Within(time.day, current.day, kLastDay, 1)};
    status = SetVariableValue(control.variable, offset, sizeof(date), &date);
  } else {
    const IfrTime value{Within(time.hour, current.hour, kLastHour, 0),
                        Within(time.minute, current.minute, kLastMinute, 0),
                        Within(time.second, current.second, kLastMinute, 0)};
    status = SetVariableValue(control.variable, offset, sizeof(value), &value);
  }
  const ControlRecord copy = control;
  RunWriteExpressions(copy);
  RunReadExpressionsOfPage(copy.page);
  return status;
}

Status GetControlPosition(uint16_t pageNumber, uint16_t questionId, uint32_t& position) {
  const PageRecord* page = Forms().pages.Present() ? Forms().pages.Page(pageNumber) : nullptr;
  if (page == nullptr) return EFI_NOT_FOUND;
  uint32_t counted = 0;
  for (uint32_t i = 0; i < page->controlCount; ++i) {
    const ControlRecord* control = Forms().controls.At(page->ControlOffset(i));
    if (control == nullptr || IsCheckControl(control->Type())) continue;
    const ByteSpan opcode = OpcodeOf(*control);
    const uint16_t id = QuestionOpcode(*control) ? FieldOf<uint16_t>(opcode, kQuestionId) : 0;
    if (id == questionId) {
      position = counted;
      return EFI_SUCCESS;
    }
    ++counted;
  }
  return EFI_NOT_FOUND;
}

Status RefreshControlValue(const ControlRecord& given) {
  const ControlRecord control = given;
  const bool interactive = (control.flags & control_flag::kCallback) != 0;
  const auto retrieve = [&] {
    if (interactive) InvokeQuestionCallback(control, control.questionId, EngineAction::Retrieve);
    return EFI_SUCCESS;
  };
  const ByteSpan opcode = OpcodeOf(control);
  uint32_t width = GetControlStorageWidth(control), compared = GetQuestionStorageWidth(opcode);
  if (control.Is(ControlType::OrderedList)) {
    const auto options = BuildOptionList(control);
    const auto type = GetOptionValueType(control);
    width = compared = options && type ? static_cast<uint32_t>(options->Count() * type->width) : 0;
  }
  const uint32_t offset = GetQuestionStorageOffset(control);

  // The stored bytes, if there are any.
  std::optional<ByteVector> stored;
  const VariableRecord* variable = FindVariableRecord(control.variable);
  if (variable != nullptr && width != 0) {
    switch (StorageClassOf(control.variable, *variable)) {
      case StorageClass::None: break;
      case StorageClass::UefiVariable: {
        const String name = variable->Name();
        const Result<Bytes> value = ReadVariableAlloc({name.c_str(), variable->guid});
        if (!value || value->empty()) {
          stored = ByteVector(width);
        } else if (value->size() >= size_t{offset} + width) {
          stored = ToVector(ByteSpan(value->data(), value->size()).subspan(offset, width));
        }
        break;
      }
      case StorageClass::ConfigRouting:
        if (variable->size >= size_t{offset} + width) {
          if (Result<Bytes> value = ExtractVarStoreData(*variable, offset, width))
            stored = ToVector(ByteSpan(value->data(), value->size()));
        }
        break;
    }
  }
  if (!stored) return retrieve();
  if (width < compared) return EFI_UNSUPPORTED;
  switch (control.Type()) {
    case ControlType::Date:
    case ControlType::Time:
      if (IsClockStored(control)) return EFI_SUCCESS;
      break;
    case ControlType::OneOf:
    case ControlType::Checkbox:
    case ControlType::Numeric:
    case ControlType::Password:
    case ControlType::OrderedList:
    case ControlType::String: break;
    default: return EFI_UNSUPPORTED;
  }
  ByteVector cached(compared);
  if (compared != 0) GetVariableValue(control.variable, offset, compared, cached.data());
  if (compared != 0 && !SameBytes(cached, ByteSpan(*stored).first(compared)) && CurrentValues() != nullptr)
    CopyVariableBytes(CopyDirection::IntoCache, *CurrentValues(), control.variable, offset, stored->size(),
                      stored->data());
  return retrieve();
}

}  // namespace foyer
