#include "engine/values/first_boot.h"

#include "engine/expressions/conditions.h"
#include "engine/forms/form_parser.h"
#include "engine/forms/questions.h"
#include "engine/forms/setup_database.h"
#include "engine/strings/strings.h"
#include "engine/values/defaults.h"
#include "engine/values/form_browser.h"
#include "engine/values/question_storage.h"
#include "engine/values/variable_storage.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/services/system.h"

namespace foyer {
namespace {

constexpr size_t kMarkerSize = 8;
constexpr size_t kTypedValueSize = 22;

bool resetNeeded = false;
bool inEvent = false;
bool announced = false;
Event trigger;

bool SkipsVariable(uint32_t index) {
  return index == kLanguageVariable || index == kBootOrderVariable || index == kLegacyDevOrderVariable;
}

// The bytes placed into the stored variable too, when it can hold them.
void StoreBytes(uint32_t index, uint32_t offset, ByteSpan bytes) {
  Bytes stored = ReadVariableByIndex(index);
  if (stored.size() < offset + bytes.size()) return;
  CopyBytes(MutableByteSpan(stored.data(), stored.size()).subspan(offset), bytes);
  AnnounceFirstBootWrite();
  WriteVariableByIndex(index, ByteSpan(stored.data(), stored.size()));
}

std::optional<ByteVector> TextOf(const ControlRecord& control, StringId id, size_t width) {
  if (id == 0 || id == kInvalidStringId) return std::nullopt;
  const Result<String> text = GetHiiString(reinterpret_cast<HiiHandle>(control.handle), id);
  if (!text) return std::nullopt;
  ByteVector bytes = ToVector(TerminatedBytes(*text));
  bytes.resize(width);
  return bytes;
}

}  // namespace

void AnnounceFirstBootWrite() {
  if (!inEvent || announced) return;
  announced = true;
  const ApplicationTpl application;
  SignalNamedEvent(kFirstBootDefaultsWritten);
}

Status EvaluateFirstBootDefaults() {
  // A SendForm of another driver's forms is never a first boot.
  bool firstBoot = false;
  if (ShownHandleList().empty() && !VariableExists(kFirstBootEvaluatedMarker)) {
    firstBoot = true;
    WriteVariable(kFirstBootEvaluatedMarker, kPersistentBoot, ByteVector(kMarkerSize));
  }
  VariableCache* optimal = OptimalDefaults();
  VariableCache* current = CurrentValues();
  const EngineForms& forms = Forms();
  Status last = EFI_UNSUPPORTED;
  if (!firstBoot || optimal == nullptr || !forms.pages.Present()) return last;

  for (uint32_t number = 0; number < forms.pages.Count(); ++number) {
    const PageRecord* page = forms.pages.Page(static_cast<uint16_t>(number));
    if (page == nullptr || !page->ServesForm() || (page->flags & page_flag::kDynamicTopLevel) != 0) continue;
    for (uint32_t i = 0; i < page->controlCount; ++i) {
      const ControlRecord* found = forms.controls.At(page->ControlOffset(i));
      if (found == nullptr || found->Opcode() == nullptr || SkipsVariable(found->variable) ||
          (found->flags & control_flag::kComputedDefault) == 0)
        continue;
      const ControlRecord control = *found;
      const auto offset = QuestionStorageOffset(control);
      if (!offset) continue;
      ByteVector value(kTypedValueSize);
      const uint16_t width = EvaluateValueExpression(control, value);
      if (width == 0) continue;
      value.resize(width);
      if (control.Is(ControlType::String)) {
        const auto id = static_cast<StringId>(LoadLittleEndian(ByteSpan(value).first(std::min<size_t>(width, 2))));
        const auto text = TextOf(control, id, GetQuestionStorageWidth(OpcodeOf(control)));
        if (!text) continue;
        value = *text;
      }
      ByteVector cached(value.size());
      if (Succeeded(CopyVariableBytes(CopyDirection::FromCache, *optimal, control.variable, *offset, cached.size(),
                                      cached.data())) &&
          cached == value)
        continue;
      if (!control.Is(ControlType::String)) resetNeeded = true;
      if (current != nullptr) SetVariableValue(control.variable, *offset, value.size(), value.data());
      last =
          CopyVariableBytes(CopyDirection::IntoCache, *optimal, control.variable, *offset, value.size(), value.data());
      StoreBytes(control.variable, *offset, value);
    }
  }
  return last;
}

void OnFirstBootDefaultsEvent(EventHandle event) {
  if (!VariableExists(kFirstBootEvaluatedMarker)) {
    inEvent = true;
    announced = false;
    const bool loaded = Database().Loaded() || Succeeded(LoadSetupDatabase());
    if (loaded) SetScreenStringIds();
    if (loaded && Succeeded(ParseAllFormSets()) && Succeeded(LoadDefaultBuffers())) {
      // Only when the evaluation could mark itself done; otherwise every boot would reset.
      if (resetNeeded && VariableExists(kFirstBootEvaluatedMarker)) ResetSystem(ResetType::Cold);
    } else {
      inEvent = false;
      return;  // the event stays open for another try
    }
    inEvent = false;
  }
  if (event != nullptr && event == trigger.handle()) trigger.Close();
}

Status RegisterFirstBootDefaultsNotify() {
  if (VariableExists(kFirstBootEvaluatedMarker) || trigger) return EFI_UNSUPPORTED;
  const EventNotify notify = Efi([](EventHandle event, void*) { OnFirstBootDefaultsEvent(event); });
  trigger = TRY(Event::OnProtocol(kFirstBootTriggerProtocol, notify));
  return EFI_SUCCESS;
}

void UnregisterFirstBootDefaultsNotify() { trigger.Close(); }

Status LoadFormDefaults(const ControlRecord& button, uint16_t defaultId) {
  const EngineForms& forms = Forms();
  const PageRecord* page = forms.pages.Present() ? forms.pages.Page(button.page) : nullptr;
  if (page == nullptr || page->controlCount == 0) return EFI_UNSUPPORTED;
  Status last = EFI_SUCCESS;
  for (uint32_t i = 0; i < page->controlCount; ++i) {
    const ControlRecord* found = forms.controls.At(page->ControlOffset(i));
    if (found == nullptr || found->Opcode() == nullptr) continue;
    const ControlRecord control = *found;
    const auto offset = QuestionStorageOffset(control);
    if (!offset) continue;
    const uint16_t width = GetQuestionStorageWidth(OpcodeOf(control));
    if (HasDefaultEntries(control.defaultWidth)) {
      for (uint8_t entry = 0; entry < control.defaultCount; ++entry) {
        if (found->DefaultId(entry) != defaultId) continue;
        ByteVector value = ToVector(found->DefaultValue(entry));
        if (control.Is(ControlType::String)) {
          // A string default is a string id: its text is what the question holds.
          const auto text = TextOf(control, static_cast<StringId>(LoadLittleEndian(value)), width);
          if (!text) continue;
          value = *text;
        }
        value.resize(width);
        last = SetVariableValue(control.variable, *offset, width, value.data());
      }
    }
    if ((control.flags & control_flag::kComputedDefault) != 0) {
      ByteVector value(kTypedValueSize);
      const uint16_t valueWidth = EvaluateValueExpression(control, value);
      if (valueWidth != 0) {
        last = SetVariableValue(control.variable, *offset, valueWidth, value.data());
        if (defaultId == 1 && OptimalDefaults() != nullptr)
          CopyVariableBytes(CopyDirection::IntoCache, *OptimalDefaults(), control.variable, *offset, valueWidth,
                            value.data());
      }
    }
    if ((control.flags & control_flag::kReadWriteExpression) != 0) {
      RunWriteExpressions(control);
      RunReadExpressionsOfPage(control.page);
    }
  }
  return last;
}

}  // namespace foyer
