/*
 * Keeps the variables, clock and last reset of a simulated machine and serves them through the
 * runtime services. PowerOn fills the service table with callbacks that go through Self(), then
 * creates the variables that firmware provides. SetVariable checks its rules and the failures a
 * test has asked for before it calls Set, which changes the store without any check. PowerOff
 * carries non-volatile variables and the time over to the next start.
 */
#include "tests/firmware/runtime.h"

#include <algorithm>
#include <ctime>

#include "tests/firmware/firmware.h"

namespace foyer::test {
namespace {

constexpr int kFirstYear = 1900;
constexpr VariableName kOsIndicationsSupported{u"OsIndicationsSupported", kGlobalVariableGuid};
constexpr VariableName kBootOptionSupport{u"BootOptionSupport", kGlobalVariableGuid};
// Only the SetVariable service honours this list; PowerOn writes the same variables through Set.
constexpr VariableName kWriteProtected[] = {kPlatformLangCodesVariable, kOsIndicationsSupported, kBootOptionSupport};

RuntimeState& Self() { return Firmware::Current().runtime; }

int64_t SecondsSincePowerOn() {
  return static_cast<int64_t>(Firmware::Current().events.Now().ticks / Seconds(1).ticks);
}

}  // namespace

void RuntimeState::PowerOn(RuntimeServices& services) {
  services.GetVariable = Efi([](auto... arguments) { return Self().GetVariable(arguments...); });
  services.GetNextVariableName = Efi([](auto... arguments) { return Self().GetNextVariableName(arguments...); });
  services.SetVariable = Efi([](auto... arguments) { return Self().SetVariable(arguments...); });
  // The storage figures are constant, whatever is stored. With the default limit, largest is
  // 33'732 + 128 = 33'860.
  services.QueryVariableInfo = Efi([](uint32_t, uint64_t* storage, uint64_t* remaining, uint64_t* largest) {
    // As the emulator counts it: a variable's name and record header are part of its size.
    constexpr uint64_t kNameAndHeader = 128;
    *storage = *remaining = 256 * 1024;
    *largest = Self().largestVariable + kNameAndHeader;
    return EFI_SUCCESS;
  });
  services.GetTime = Efi([](Time* time, void*) {
    *time = Self().CurrentTime();
    return EFI_SUCCESS;
  });
  services.SetTime = Efi([](const Time* time) { return Self().SetTime(*time); });
  services.GetWakeupTime = Efi([](Boolean* enabled, Boolean* pending, Time* time) {
    *enabled = Self().wakeupEnabled_;
    *pending = false;
    *time = Self().wakeupTime_;
    return EFI_SUCCESS;
  });
  services.SetWakeupTime = Efi([](bool enable, const Time* time) {
    Self().wakeupEnabled_ = enable;
    if (enable) Self().wakeupTime_ = *time;
    return EFI_SUCCESS;
  });
  services.ResetSystem = Efi([](ResetType type, Status, size_t, const void*) {
    // Noted first, because Stop does not return.
    Self().lastReset_ = type;
    if (Processor& processor = Firmware::Current().processor; processor.InProgram()) processor.Stop();
  });

  // What the emulator's firmware has made by the time our drivers start.
  Set(kPlatformLangCodesVariable, kVolatileRuntime, TerminatedBytes(std::string("en;fr;en-US;fr-FR")));
  Set(kOsIndicationsSupported, kVolatileRuntime, BytesOf(uint64_t{1}));
  Set(kBootOptionSupport, kVolatileRuntime, BytesOf(uint32_t{0x313}));
  // This one is non-volatile, so a language chosen before a reboot is kept; the three above are
  // volatile and made anew at each start.
  if (Find(kPlatformLangVariable) == nullptr)
    Set(kPlatformLangVariable, kPersistentRuntime, TerminatedBytes(std::string("en")));
}

void RuntimeState::PowerOff() {
  std::erase_if(variables_,
                [](const Variable& variable) { return (variable.attributes & EFI_VARIABLE_NON_VOLATILE) == 0; });
  // CurrentTime adds the base and the seconds since power-on, so the elapsed seconds move into the
  // base before the count begins again.
  secondsAtPowerOn_ += SecondsSincePowerOn();
  lastReset_.reset();
  writes.clear();
}

// The pointer leads into variables_ and is good only until the next Set or PowerOff.
const RuntimeState::Variable* RuntimeState::Find(const VariableName& variable) const {
  for (const Variable& stored : variables_) {
    if (stored.name == variable.name && stored.guid == variable.guid) return &stored;
  }
  return nullptr;
}

ByteVector RuntimeState::Get(const VariableName& variable) const {
  const Variable* stored = Find(variable);
  return stored != nullptr ? stored->value : ByteVector();
}

void RuntimeState::Set(const VariableName& variable, uint32_t attributes, ByteSpan value) {
  // Copied before the erase, since the name or value passed in may belong to the very entry that
  // is removed.
  Variable replacement{variable.name, variable.guid, attributes, ToVector(value)};
  if (const Variable* stored = Find(variable)) variables_.erase(variables_.begin() + (stored - variables_.data()));
  // An empty value deletes. A variable that is replaced moves to the end, which changes its place
  // in the enumeration.
  if (!replacement.value.empty()) variables_.push_back(std::move(replacement));
}

Status RuntimeState::GetVariable(const char16_t* name, const Guid* guid, uint32_t* attributes, size_t* size,
                                 void* data) const {
  if (name == nullptr || guid == nullptr || size == nullptr) return EFI_INVALID_PARAMETER;
  const Variable* stored = Find({name, *guid});
  if (stored == nullptr) return EFI_NOT_FOUND;
  // Written even if the value then turns out not to fit the caller's buffer.
  if (attributes != nullptr) *attributes = stored->attributes;
  return AnswerSized(stored->value, size, data);
}

Status RuntimeState::GetNextVariableName(size_t* size, char16_t* name, Guid* guid) const {
  size_t next = 0;
  // An empty name starts the walk; otherwise it goes on from the entry after the named one. If
  // that variable has been deleted in the meantime, its place is lost and the call fails.
  if (*name != u'\0') {
    const Variable* previous = Find({name, *guid});
    if (previous == nullptr) return EFI_INVALID_PARAMETER;
    next = previous - variables_.data() + 1;
  }
  if (next == variables_.size()) return EFI_NOT_FOUND;
  // If this fails, guid is left alone, so the caller can repeat the call with the same name and
  // guid.
  TRY(AnswerSized(TerminatedBytes(variables_[next].name), size, name));
  *guid = variables_[next].guid;
  return EFI_SUCCESS;
}

Status RuntimeState::SetVariable(const char16_t* name, const Guid* guid, uint32_t attributes, size_t size,
                                 const void* data) {
  if (name == nullptr || *name == u'\0' || guid == nullptr || (size != 0 && data == nullptr))
    return EFI_INVALID_PARAMETER;
  // Failed writes are recorded too, except those with unusable arguments.
  writes.emplace_back(name);
  // Comes before the countdown, so a write that fails by name does not use up one of its steps.
  if (const auto failing = failingWrites_.find(name); failing != failingWrites_.end()) TRY(failing->second);
  // Starting from 2, two calls pass as the count goes to 1 and 0, and the third fails. Calls that
  // a later rule rejects count as well.
  if (untilFailure_ && (*untilFailure_)-- == 0) {
    untilFailure_.reset();
    return EFI_DEVICE_ERROR;
  }
  for (const VariableName& locked : kWriteProtected) {
    if (StringView(name) == locked.name && *guid == locked.guid) return EFI_WRITE_PROTECTED;
  }

  const Variable* stored = Find({name, *guid});
  if (attributes != 0 && (attributes & EFI_VARIABLE_BOOTSERVICE_ACCESS) == 0) return EFI_INVALID_PARAMETER;
  // Zero attributes mean deletion and skip this check, but a deletion by zero size must still name
  // the stored attributes.
  if (attributes != 0 && stored != nullptr && attributes != stored->attributes) return EFI_INVALID_PARAMETER;
  if (size > largestVariable) return EFI_INVALID_PARAMETER;
  const bool deletes = attributes == 0 || size == 0;
  if (deletes && stored == nullptr) return EFI_NOT_FOUND;
  // Both kinds of deletion reach Set as an empty value, even when data was passed along with zero
  // attributes.
  Set({name, *guid}, attributes, BytesAt(data, deletes ? 0 : size));
  return EFI_SUCCESS;
}

Time RuntimeState::CurrentTime() const {
  const time_t now = secondsAtPowerOn_ + SecondsSincePowerOn();
  tm fields{};
  // UTC here and in SetTime, so the host's time zone has no influence.
  gmtime_r(&now, &fields);
  const auto byte = [](int value) { return static_cast<uint8_t>(value); };
  return {static_cast<uint16_t>(fields.tm_year + kFirstYear),
          byte(fields.tm_mon + 1),
          byte(fields.tm_mday),
          byte(fields.tm_hour),
          byte(fields.tm_min),
          byte(fields.tm_sec)};
}

Status RuntimeState::SetTime(const Time& time) {
  // tm counts months from 0 and years from 1900.
  tm fields{time.second, time.minute, time.hour, time.day, time.month - 1, time.year - kFirstYear};
  const time_t seconds = timegm(&fields);
  // A field out of range has been carried into its neighbour.
  const bool valid = fields.tm_mon == time.month - 1 && fields.tm_mday == time.day && fields.tm_hour == time.hour &&
                     fields.tm_min == time.minute;
  if (!valid || time.year < kFirstYear) return EFI_INVALID_PARAMETER;
  // Set 10 seconds after power-on, the base is the given time minus 10, so CurrentTime gives that
  // time at once.
  secondsAtPowerOn_ = seconds - SecondsSincePowerOn();
  return EFI_SUCCESS;
}

}  // namespace foyer::test
