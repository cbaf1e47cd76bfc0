/*
 * Builds the setup screens as IFR, the binary form language of UEFI, and publishes them together
 * with their strings. A builder object declares the stores, then emits the root form and the forms
 * of each tab, numbering ordinary questions as it goes; questions that conditions or callbacks
 * refer to have fixed ids instead. Publishing puts the package list on the setup stores' handle
 * and remembers the resulting handles, which the code that rewrites form texts needs. Once
 * published, questions flagged for callback come back to the answering function here, which
 * recognises them by those fixed ids.
 */
#include "board/forms/main_form_set.h"

#include "board/forms/form_texts.h"
#include "board/profiles/profile_file.h"
#include "board/setup/setup_stores.h"
#include "platform/protocols/board_settings.h"
#include "platform/protocols/setup_favorites.h"
#include "platform/services/hii_packages.h"
#include "platform/services/ifr_builder.h"
#include "platform/services/protocol.h"
#include "platform/uefi/device_path.h"
#include "strings/board.h"
#include "strings/board/forms.h"
#include "strings/board/profiles.h"

namespace foyer::board {
namespace {

using namespace str;
using numeric_flag::kSize1, numeric_flag::kSize2, numeric_flag::kSize4;

constexpr StringId kNoText = 0;
constexpr uint16_t kTemplateOption = 0xFFFF;  // a dynamic question's one option, copied per unit
constexpr uint16_t kDynamicList = 0xFFFF;     // the parameter of a question made once per unit of its marker
constexpr uint16_t kShellParameter = 1;       // the shell's marker is always 0
// 255 still fits the one-byte questions that use it, and lies clear of their real values such as
// the core counts 1 to 8.
constexpr uint8_t kAutoValue = 255;
// In these units the range is 90 to 120 MHz, and one step of 100 is 10 kHz.
constexpr uint32_t kLowestBusClock = 900'000, kHighestBusClock = 1'200'000, kBusClockStep = 100,
                   kStandardBusClock = 1'000'000;  // 100 MHz in units of 100 Hz

// Writes the forms one tab at a time; ids of ordinary questions are handed out in order.
class MainForms {
 public:
  // The builder and the id counter are not reset here, so each package needs a fresh MainForms
  // object, as BuildMainFormsPackage makes one.
  ByteVector Build() {
    ifr_.FormSet(MainFormSetGuid, kFormSetTitle, kFormSetHelp, {PlatformSetupClassGuid}, [&] {
      ifr_.ClassAndSubclass(kMainFormSetClass, kMainFormSetSubclass);
      ifr_.DefaultStore(kDefaultStandard, kStandardDefaultId);
      ifr_.DefaultStore(kDefaultManufacturing, kManufacturingDefaultId);
      // Questions name their store by varStoreId, so the stores are declared ahead of the forms. A
      // new store has to be added to one of these loops before a question can use it.
      for (const StoreLayout& store : kBufferVarStores)
        ifr_.VarStore(store.varStoreId, store.guid, store.name, store.size);
      // The access attributes are part of the declaration. A store belongs in this loop or the
      // next according to the attributes its variable has, not according to the tab that shows it.
      for (const StoreLayout& store : {kLanguageVarStore, kLanguageCodesVarStore, kTimeoutVarStore, kBootOrderVarStore,
                                       kBootManagerVarStore, kDynamicPageVarStore}) {
        ifr_.VarStoreEfi(store.varStoreId, store.guid, kRuntimeAccess, store.size, store.name);
      }
      for (const StoreLayout& store :
           {kDynamicItemsVarStore, kDriveSecurityVarStore, kLegacyOrderVarStore, kBootNowVarStore, kLegacyDevVarStore,
            kLegacyGroupVarStore, kDriverHealthVarStore, kHealthControllerVarStore, kDriverManagerVarStore,
            kDriverOrderVarStore}) {
        ifr_.VarStoreEfi(store.varStoreId, store.guid, kBootServiceAccess, store.size, store.name);
      }
      // Stores that keep nothing are buffers, so that they stay what the engine made them.
      for (const StoreLayout& store : {kCommandVarStore, kDeleteBootVarStore, kDeleteDriverVarStore, kShellVarStore})
        ifr_.VarStore(store.varStoreId, store.guid, store.name, store.size);
      // The order of these calls decides the ids of ordinary questions. A question added to Main
      // moves the ordinary ids in the tabs after it, so code elsewhere must not rely on such an
      // id; give the question a fixed one through Named instead.
      Root();
      // Declared with an empty body, so that the root form's link to the shortlist has a form to
      // lead to.
      ifr_.Form(kShortlistFormId, kShortlistTitle, [] {});
      Main();
      Tuning();
      Advanced();
      Monitor();
      Boot();
      Tools();
      Exit();
    });
    return ifr_.FormsPackage();
  }

 private:
  // Each call uses up an id, so call it once per question and do not share its result between two
  // questions. The offset is in bytes from the start of the store.
  IfrStorage At(const StoreLayout& store, uint16_t offset, uint8_t flags = 0) {
    return {next_++, store.varStoreId, offset, flags};
  }
  IfrStorage Setup(uint16_t offset, uint8_t flags = 0) { return At(kSetupVarStore, offset, flags); }
  // For questions that a condition or a callback refers to: the id is given by the caller and
  // stays the same when questions are added around it. The counter is left alone.
  IfrStorage Named(uint16_t id, const StoreLayout& store, uint16_t offset, uint8_t flags = 0) {
    return {id, store.varStoreId, offset, flags};
  }

  // A one-of whose options are Disabled and Enabled, with a default.
  void Switch(StringId prompt, StringId help, IfrStorage storage, bool enabled, uint8_t size = kSize1) {
    ifr_.OneOf(prompt, help, storage, size, [&] {
      // One option carries both default flags and the other none, so the standard and the
      // manufacturing defaults agree. With enabled false, that is the option with value 0.
      ifr_.Option(kOptionDisabled, 0, enabled ? 0 : option_flag::kDefault | option_flag::kManufacturingDefault);
      ifr_.Option(kOptionEnabled, 1, enabled ? option_flag::kDefault | option_flag::kManufacturingDefault : 0);
    });
  }

  // The stored value is an option's position in the list: kKeysFactory, kKeysCleared and kKeysUser
  // become 0, 1 and 2. Add new options at the end, because one put in the middle would change the
  // meaning of values already stored and of the conditions that compare them. Use Values where the
  // numbers have gaps.
  void Choice(StringId prompt, StringId help, IfrStorage storage, std::initializer_list<StringId> options,
              uint64_t defaultValue = 0) {
    ifr_.OneOf(prompt, help, storage, kSize1, [&] {
      uint64_t value = 0;
      for (const StringId option : options) {
        ifr_.Option(option, value,
                    value == defaultValue ? option_flag::kDefault | option_flag::kManufacturingDefault : 0);
        ++value;
      }
    });
  }

  // A one-of over a byte that the board's tuning presets also write: each value they write is one of its options,
  // or showing the page would put the byte back.
  void Values(StringId prompt, StringId help, IfrStorage storage,
              std::initializer_list<std::pair<StringId, uint64_t>> options, uint64_t defaultValue) {
    ifr_.OneOf(prompt, help, storage, kSize1, [&] {
      for (const auto& [text, value] : options) {
        // The default has to equal one of the listed values; otherwise no option gets the default
        // flags and the question has no default.
        ifr_.Option(text, value,
                    value == defaultValue ? option_flag::kDefault | option_flag::kManufacturingDefault : 0);
      }
    });
  }

  // Disabled, Enabled, or the processor's own choice.
  void AutoSwitch(StringId prompt, StringId help, IfrStorage storage) {
    Values(prompt, help, storage, {{kOptionDisabled, 0}, {kOptionEnabled, 1}, {kOptionAuto, kAutoValue}}, kAutoValue);
  }

  // The first three settings after Disabled act as a bit mask: 1 is L0s, 2 is L1 and 3 is both.
  // Auto is 4 here, not kAutoValue, which is why AutoSwitch does not fit.
  void PowerSaving(StringId prompt, StringId help, IfrStorage storage) {
    Values(prompt, help, storage,
           {{kOptionDisabled, 0}, {kAspmL0s, 1}, {kAspmL1, 2}, {kAspmL0sL1, 3}, {kOptionAuto, 4}}, 0);
  }

  // A live reading that the setup screens show beside the question, found by its prompt.
  void Reading(StringId prompt, StringId help = kReadingHelp) {
    // Store id 0 means that the question has no storage, so nothing is saved for it. The single
    // option gives the one-of a valid value of 0 and a text to show until a reading takes its
    // place.
    ifr_.OneOf(prompt, help, {next_++, 0, 0, question_flag::kReadOnly}, kSize1,
               [&] { ifr_.Option(kReadingPlaceholder, 0, option_flag::kDefault); });
  }

  // The size argument serves twice, as the width flag of the question and as the choice of type
  // for its defaults. It must match the field in the store, since the question writes that many
  // bytes at its offset. The standard bus clock of 1'000'000, for example, does not fit two bytes
  // and needs kSize4.
  void Number(StringId prompt, StringId help, IfrStorage storage, uint8_t size, uint64_t minimum, uint64_t maximum,
              uint64_t step, uint64_t defaultValue) {
    const IfrValueType type = size == kSize1   ? IfrValueType::Uint8
                              : size == kSize2 ? IfrValueType::Uint16
                                               : IfrValueType::Uint32;
    // The board's numbers are counts and codes: shown and compared unsigned.
    ifr_.Numeric(prompt, help, storage, size | numeric_flag::kDisplayUnsigned, minimum, maximum, step, [&] {
      ifr_.Default(kStandardDefaultId, type, defaultValue);
      ifr_.Default(kManufacturingDefaultId, type, defaultValue);
    });
  }

  void Separator() { ifr_.Text(kSeparator, kNoText); }

  // A question that the next one's condition compares: hidden, without a default, on the variable whose GUID
  // makes the next one special.
  void Marker(uint16_t id, const StoreLayout& store) {
    // The constant true keeps the question off the page, yet its id remains usable by the
    // conditions that follow.
    ifr_.SuppressIf([&] { ifr_.Operator(IfrOp::True); },
                    [&] {
                      ifr_.Numeric(kNoText, kNoText, Named(id, store, 0), kSize2 | numeric_flag::kDisplayUnsigned, 0,
                                   0xFFFF, 1);
                    });
  }

  // The second operand of the comparison carries information: kDynamicList for a question that is
  // copied per unit, a command id for a command, kShellParameter for the shell. Keep this
  // condition directly around its question and emit the marker before it. Several questions may
  // share one marker, as the order and delete questions of the Boot form do.
  void Special(uint16_t marker, uint16_t parameter, IfrBody body) {
    ifr_.SuppressIf([&] { ifr_.EqIdVal(marker, parameter); }, body);
  }

  // The link leads back to the form it stands on, so the command id in the condition is what tells
  // one command from another. The marker is emitted once, in Tools, and the commands of Exit
  // compare that same one; removing it there would break both forms.
  void Command(uint16_t commandId, StringId prompt, StringId help, uint16_t ownForm) {
    Special(question::kCommandMarker, commandId, [&] { ifr_.Goto(ownForm, prompt, help, {next_++}); });
  }

  void Root() {
    ifr_.Form(kRootFormId, kRootTitle, [&] {
      // The element type of the list is deduced from the first entry, which is why it alone spells
      // out std::tuple and the others can be plain braces. These links carry no question id,
      // unlike those further down the tree.
      for (const auto& [id, title, help] : {std::tuple{kShortlistFormId, kShortlistTitle, kShortlistHelp},
                                            {kStartFormId, kMainTitle, kMainHelp},
                                            {kTuningFormId, kTuningTitle, kTuningHelp},
                                            {kAdvancedFormId, kAdvancedTitle, kAdvancedHelp},
                                            {kMonitorFormId, kMonitorTitle, kMonitorHelp},
                                            {kBootFormId, kBootTitle, kBootHelp},
                                            {kToolsFormId, kToolsTitle, kToolsHelp},
                                            {kExitFormId, kExitTitle, kExitHelp}}) {
        ifr_.Goto(id, title, help);
      }
    });
  }

  void Main() {
    ifr_.Form(kStartFormId, kMainTitle, [&] {
      ifr_.Subtitle(kSystemInformation);
      // FillSystemInformation rewrites the four value strings of this block by their string ids.
      // Each value needs a string of its own, because sharing one with another item would change
      // that item too.
      ifr_.Text(kBiosVersion, kBiosVersionHelp, kBiosVersionValue);
      ifr_.Text(kBuildDate, kBuildDateHelp, kBuildDateValue);
      ifr_.Text(kProcessor, kProcessorHelp, kProcessorValue);
      ifr_.Text(kInstalledMemory, kInstalledMemoryHelp, kInstalledMemoryValue);
      Separator();
      // Date and time come from the real-time clock, as the flag says, so the storage holds just a
      // question id and names no store.
      ifr_.Date(kSystemDate, kSystemDateHelp, {next_++}, date_time_flag::kStorageRealTimeClock);
      ifr_.Time(kSystemTime, kSystemTimeHelp, {next_++}, date_time_flag::kStorageRealTimeClock);
      Marker(question::kLanguageMarker, kLanguageCodesVarStore);
      // The marker sits on the store with the language codes, while the chosen value goes to
      // kLanguageVarStore. The one option is a template, so its value 0xFFFF is not a language.
      Special(question::kLanguageMarker, kDynamicList, [&] {
        ifr_.OneOf(kLanguage, kLanguageHelp, At(kLanguageVarStore, 0), kSize2,
                   [&] { ifr_.Option(kLanguageOption, kTemplateOption); });
      });
      Separator();
      ifr_.Goto(form::kSecurity, kSecurity, kSecurityHelp, {next_++});
      Choice(kStartMode, kStartModeHelp, Setup(setup::kStartMode), {kStartAdvanced, kStartEasy});
    });
    ifr_.Form(form::kSecurity, kSecurity, [&] {
      ifr_.Subtitle(kPasswords);
      ifr_.Password(kAdministratorPassword, kAdministratorPasswordHelp, At(kPasswordVarStore, password::kAdministrator),
                    0, password::kMaximumLength);
      ifr_.Password(kUserPassword, kUserPasswordHelp, At(kPasswordVarStore, password::kUser), 0,
                    password::kMaximumLength);
      // One entry per drive that can lock itself.
      Marker(question::kDriveMarker, kDriveSecurityVarStore);
      Special(question::kDriveMarker, kDynamicList,
              [&] { ifr_.Goto(form::kDriveSecurity, kDriveSecurity, kDriveSecurityHelp, {next_++}); });
      Separator();
      // The id is fixed because two conditions read this question: the one just below and the
      // legacy conflict check on the Advanced form.
      Choice(kSecureBootMode, kSecureBootModeHelp,
             Named(question::kSecureBootMode, kSetupVarStore, setup::kSecureBootMode),
             {kOptionStandard, kOptionCustom});
      // Value 0 is kOptionStandard, so the keys can be changed in custom mode and are greyed, but
      // still visible, in standard mode.
      ifr_.GrayOutIf([&] { ifr_.EqIdVal(question::kSecureBootMode, 0); },
                     [&] {
                       Choice(kSecureBootKeys, kSecureBootKeysHelp, Setup(setup::kSecureBootKeys),
                              {kKeysFactory, kKeysCleared, kKeysUser});
                     });
      Switch(kTpmDevice, kTpmDeviceHelp, Setup(setup::kTpmDevice), true);
    });
    // One form serves the entries of all drives: the copied links lead here, and the passwords lie
    // at the same two offsets whichever link was followed.
    ifr_.Form(form::kDriveSecurity, kDriveSecurity, [&] {
      ifr_.Password(kDriveUserPassword, kDriveUserPasswordHelp, At(kDriveSecurityVarStore, drive::kUserPassword), 0,
                    drive::kPasswordLength);
      ifr_.Password(kDriveMasterPassword, kDriveMasterPasswordHelp, At(kDriveSecurityVarStore, drive::kMasterPassword),
                    0, drive::kPasswordLength);
    });
  }

  void Tuning() {
    ifr_.Form(kTuningFormId, kTuningTitle, [&] {
      // The modes are stored as 0 to 3 in the order given, from kModeNormal to kModeCustomised.
      Choice(kTuningMode, kTuningModeHelp, Named(question::kTuningMode, kSetupVarStore, setup::kTuningMode),
             {kModeNormal, kModeGaming, kModeCreator, kModeCustomised});
      // Kept off the page by the constant condition. The question still gives the byte at
      // setup::kTuningBase a range and a default of 255, which is outside the mode values 0 to 3.
      ifr_.SuppressIf([&] { ifr_.Operator(IfrOp::True); },
                      [&] { Number(kTuningBase, kNoText, Setup(setup::kTuningBase), kSize1, 0, 255, 1, 255); });
      // A temperature sensor gives its reading now and the highest since the start.
      Reading(kReadCpuTemperature, kTemperatureReadingHelp);
      Reading(kReadCoreVoltage);
      Reading(kReadPerformanceCores);
      ifr_.Subtitle(kProcessorTuning);
      Choice(kCpuRatioMode, kCpuRatioModeHelp, Named(question::kCpuRatioMode, kSetupVarStore, setup::kCpuRatioMode),
             {kOptionAuto, kOptionManual});
      // In Auto, value 0, the ratio is shown but cannot be edited. Core frequency is ratio times
      // bus clock, so the default of 36 gives 3.6 GHz at the standard 100 MHz.
      ifr_.GrayOutIf([&] { ifr_.EqIdVal(question::kCpuRatioMode, 0); },
                     [&] { Number(kCpuRatio, kCpuRatioHelp, Setup(setup::kCpuRatio), kSize1, 8, 80, 1, 36); });
      // Written out because Choice is fixed to one-byte questions and this field takes two bytes.
      ifr_.OneOf(kBclkMode, kBclkModeHelp, Named(question::kBusClockMode, kOverclockVarStore, overclock::kBusClockMode),
                 kSize2, [&] {
                   ifr_.Option(kOptionAuto, 0, option_flag::kDefault | option_flag::kManufacturingDefault);
                   ifr_.Option(kOptionManual, 1);
                 });
      // Here the dependent value is hidden in Auto, not greyed like the processor ratio above.
      ifr_.SuppressIf([&] { ifr_.EqIdVal(question::kBusClockMode, 0); },
                      [&] {
                        Number(kBclk, kBclkHelp, At(kOverclockVarStore, overclock::kBusClock), kSize4, kLowestBusClock,
                               kHighestBusClock, kBusClockStep, kStandardBusClock);
                      });
      ifr_.Subtitle(kMemoryTuning);
      Choice(kMemoryProfile, kMemoryProfileHelp, Named(question::kMemoryProfile, kSetupVarStore, setup::kMemoryProfile),
             {kOptionAuto, kProfileOne, kProfileTwo, kOptionManual});
      ifr_.SuppressIf(
          [&] {
            // Values 1 and 2 are the two memory profiles. Frequency and timings are hidden for
            // those and shown for Auto, 0, and Manual, 3; a further profile option would have to
            // be added to this list.
            ifr_.EqIdValList(question::kMemoryProfile, {1, 2});
          },
          [&] {
            Number(kMemoryFrequency, kMemoryFrequencyHelp, Setup(setup::kMemoryFrequency), kSize2, 2133, 8000, 100,
                   4800);
            ifr_.Goto(kMemoryTimingsFormId, kMemoryTimings, kMemoryTimingsHelp, {next_++});
          });
      ifr_.Goto(kVoltagesFormId, kVoltages, kVoltagesHelp, {next_++});
      ifr_.Goto(kOverclockProfilesFormId, kOverclockProfiles, kOverclockProfilesHelp, {next_++});
      Separator();
      // The width follows the field in the overclocking store: four bytes for the two power
      // limits, two for the current and ratio limits below. A wider flag would let a question
      // overwrite the field after its own.
      Number(kPowerLimit1, kPowerLimit1Help, At(kOverclockVarStore, overclock::kPowerLimit1), kSize4, 35, 4095, 1, 125);
      Number(kPowerLimit2, kPowerLimit2Help, At(kOverclockVarStore, overclock::kPowerLimit2), kSize4, 0, 4095, 1, 253);
      Number(kIccMax, kIccMaxHelp, At(kOverclockVarStore, overclock::kIccMax), kSize2, 0, 511, 1, 307);
      Number(kCoreRatioLimit, kCoreRatioLimitHelp, At(kOverclockVarStore, overclock::kCoreRatioLimit), kSize2, 0, 80, 1,
             0);
      Number(kRingRatioLimit, kRingRatioLimitHelp, At(kOverclockVarStore, overclock::kRingRatioLimit), kSize2, 0, 80, 1,
             0);
    });
    ifr_.Form(kVoltagesFormId, kVoltages, [&] {
      Choice(kCoreVoltageMode, kCoreVoltageModeHelp,
             Named(question::kCoreVoltageMode, kSetupVarStore, setup::kCoreVoltageMode),
             {kOptionAuto, kOptionOverride, kOptionAdaptive});
      // Value 0 is Auto. The voltage appears for both Override and Adaptive, together with the
      // warning nested in it.
      ifr_.SuppressIf([&] { ifr_.EqIdVal(question::kCoreVoltageMode, 0); },
                      [&] {
                        Number(kCoreVoltage, kCoreVoltageHelp,
                               Named(question::kCoreVoltage, kSetupVarStore, setup::kCoreVoltage), kSize2, 600, 1700, 5,
                               1200);
                        // The expression is in postfix order: the question's value, the constant,
                        // then the comparison. A value of 1500 passes without a warning and the
                        // next step, 1505, raises it. The question needs its fixed id so that the
                        // expression can read it back.
                        ifr_.WarningIf(kHighVoltageWarning, 0, [&] {
                          ifr_.QuestionRef(question::kCoreVoltage)
                              .Constant(IfrValueType::Uint16, 1500)
                              .Operator(IfrOp::GreaterThan);
                        });
                      });
      Number(kDramVoltage, kDramVoltageHelp, Setup(setup::kDramVoltage), kSize2, 1000, 1600, 5, 1100);
      for (const StringId reading : {kReadCoreVoltage, kReadAgentVoltage, kReadInputVoltage, kReadMemoryVoltage})
        Reading(reading);
    });
    ifr_.Form(kMemoryTimingsFormId, kMemoryTimings, [&] {
      // The first two delays have fixed ids because the check on the active time adds them up. The
      // third takes part in no condition, so an ordinary id is enough for it.
      Number(kCasLatency, kCasLatencyHelp, Named(question::kCasLatency, kSetupVarStore, setup::kCasLatency), kSize1, 0,
             80, 1, 0);
      Number(kRcdDelay, kRcdDelayHelp, Named(question::kRcdDelay, kSetupVarStore, setup::kRcdDelay), kSize1, 0, 80, 1,
             0);
      Number(kRpDelay, kRpDelayHelp, Setup(setup::kRpDelay), kSize1, 0, 80, 1, 0);
      // 0 leaves a timing to the memory's own profile; a set active time must cover the two delays before it.
      ifr_.Numeric(kRasTime, kRasTimeHelp, Named(question::kRasTime, kSetupVarStore, setup::kRasTime),
                   kSize1 | numeric_flag::kDisplayUnsigned, 0, 160, 1, [&] {
                     ifr_.Default(kStandardDefaultId, IfrValueType::Uint8, 0);
                     // Submitting is refused when the active time is not 0 and the sum of the
                     // other two is greater. With 30 and 36 the sum is 66: an active time of 60 is
                     // refused, 66 passes, and 0 passes because the first comparison is false. The
                     // limit of 160 leaves room for the largest sum, 80 + 80.
                     ifr_.NoSubmitIf(kRasTooShort, [&] {
                       ifr_.QuestionRef(question::kRasTime).Constant(IfrValueType::Uint8, 0).Operator(IfrOp::NotEqual);
                       ifr_.QuestionRef(question::kCasLatency).QuestionRef(question::kRcdDelay).Operator(IfrOp::Add);
                       // GreaterThan takes the sum pushed before it as its left side and this
                       // value as its right. Swapping the two would refuse the valid times
                       // instead.
                       ifr_.QuestionRef(question::kRasTime).Operator(IfrOp::GreaterThan).Operator(IfrOp::And);
                     });
                   });
      Choice(kCommandRate, kCommandRateHelp, Setup(setup::kCommandRate), {kOptionAuto, kRate1T, kRate2T});
      Reading(kReadCasLatency);
      Reading(kReadRcdDelay);
    });
    ifr_.Form(kOverclockProfilesFormId, kOverclockProfiles, [&] {
      // Slots are stored as 0 to 3, whereas the profile choice at the end of the questions keeps 0
      // for none and numbers its profiles from 1 to 4. The two stored values must not be compared
      // directly.
      Number(kProfileSlot, kProfileSlotHelp, At(kOverclockVarStore, overclock::kProfileSlot), kSize2, 0, 3, 1, 0);
      for (const uint16_t offset :
           {overclock::kProfileName1, overclock::kProfileName2, overclock::kProfileName3, overclock::kProfileName4}) {
        // The four name questions share prompt and help and differ just in offset and id. The
        // minimum length of 0 allows a name to stay empty.
        ifr_.String(kProfileName, kProfileNameHelp, At(kOverclockVarStore, offset), 0, overclock::kProfileNameLength);
      }
      Choice(kOverclockProfile, kOverclockProfileHelp, Setup(setup::kOverclockProfile),
             {kOptionNone, kProfileOne, kProfileTwo, kProfileThree, kProfileFour});
      for (const StringId reading :
           {kReadPerformanceCores, kReadEfficientCores, kReadPerformanceLoad, kReadEfficientLoad}) {
        Reading(reading);
      }
    });
  }

  void Advanced() {
    ifr_.Form(kAdvancedFormId, kAdvancedTitle, [&] {
      for (const auto& [id, prompt, help] :
           {std::tuple{form::kCpuConfiguration, kCpuConfiguration, kCpuConfigurationHelp},
            {form::kChipset, kChipset, kChipsetHelp},
            {form::kStorage, kStorage, kStorageHelp},
            {form::kUsb, kUsb, kUsbHelp},
            {form::kOnboardDevices, kOnboardDevices, kOnboardDevicesHelp},
            {form::kPower, kPower, kPowerHelp},
            {form::kNetwork, kNetwork, kNetworkHelp}}) {
        // These links have question ids of their own, taken from the counter in the order of the
        // list.
        ifr_.Goto(id, prompt, help, {next_++});
      }
      // Every other driver's form set, one copy of this entry each.
      Marker(question::kDynamicPageMarker, kDynamicPageVarStore);
      // The template's own target is merely the form it stands on; the marker before it is what
      // makes the entry special. The driver items below work the same way with another marker.
      Special(question::kDynamicPageMarker, kDynamicList,
              [&] { ifr_.Goto(kAdvancedFormId, kDeviceForms, kDeviceFormsHelp, {next_++}); });
      // The items that drivers add, and the drivers that report a problem.
      Marker(question::kDynamicItemsMarker, kDynamicItemsVarStore);
      Special(question::kDynamicItemsMarker, kDynamicList,
              [&] { ifr_.Goto(kAdvancedFormId, kDriverItem, kDriverItemHelp, {next_++}); });
      Marker(question::kDriverHealthMarker, kDriverHealthVarStore);
      Special(question::kDriverHealthMarker, kDynamicList,
              [&] { ifr_.Goto(form::kDriverHealth, kDriverHealth, kDriverHealthHelp, {next_++}); });
      Separator();
      Switch(kResizeBar, kResizeBarHelp, Setup(setup::kResizeBar), false);
      ifr_.Text(kResizeBarNote, kNoText);
      // The id is fixed for the conflict check below, which reads it back.
      Switch(kLegacySupport, kLegacySupportHelp, Named(question::kLegacySupport, kSetupVarStore, setup::kLegacySupport),
             false);
      // The check fires when legacy support is 1, enabled, and the Secure Boot mode is 1, which is
      // kOptionCustom in the order of its options. The second question lives on the Security form,
      // so reordering its options there would change this rule as well.
      ifr_.InconsistentIf(kLegacyConflict, [&] {
        ifr_.EqIdVal(question::kLegacySupport, 1).EqIdVal(question::kSecureBootMode, 1).Operator(IfrOp::And);
      });
    });
    ifr_.Form(form::kDriverHealth, kDriverHealth, [&] {
      Marker(question::kControllerMarker, kHealthControllerVarStore);
      // The controllers are listed on the form that the health entry of the Advanced form leads
      // to, with a marker separate from that entry's.
      Special(question::kControllerMarker, kDynamicList,
              [&] { ifr_.Goto(form::kDriverHealth, kHealthController, kHealthControllerHelp, {next_++}); });
    });
    ifr_.Form(form::kCpuConfiguration, kCpuConfiguration, [&] {
      // The flag marks a change to this setting as needing a reset before it takes effect. The
      // active core count below has it too, while turbo and the C-states do not.
      AutoSwitch(kHyperThreading, kHyperThreadingHelp,
                 At(kCpuVarStore, cpu::kHyperThreading, question_flag::kResetRequired));
      AutoSwitch(kTurboBoost, kTurboBoostHelp, At(kCpuVarStore, cpu::kTurboBoost));
      AutoSwitch(kCStates, kCStatesHelp, At(kCpuVarStore, cpu::kCStates));
      // The stored value is the number of cores itself, with kAutoValue for all of them. Since 3,
      // 5 and 7 are not offered, Choice with its running numbers could not express this list.
      Values(
          kActiveCores, kActiveCoresHelp, At(kCpuVarStore, cpu::kActiveCores, question_flag::kResetRequired),
          {{kCoresOne, 1}, {kCoresTwo, 2}, {kCoresFour, 4}, {kCoresSix, 6}, {kCoresEight, 8}, {kCoresAll, kAutoValue}},
          kAutoValue);
      Switch(kVirtualization, kVirtualizationHelp, At(kCpuVarStore, cpu::kVirtualization), true);
    });
    ifr_.Form(form::kChipset, kChipset, [&] {
      Choice(kPrimaryDisplay, kPrimaryDisplayHelp, At(kSaVarStore, sa::kPrimaryDisplay),
             {kOptionAuto, kDisplayIgpu, kDisplayPeg});
      // The default of 1 is a position in the list, so it selects k64Mb.
      Choice(kIgpuMemory, kIgpuMemoryHelp, At(kSaVarStore, sa::kIgpuMemory), {k32Mb, k64Mb, k128Mb, k256Mb}, 1);
      // Auto has no common number across these forms: it is 3 here, 2 for kVtd, 4 in PowerSaving,
      // 255 in AutoSwitch and 0 where Choice lists it first. Check the question at hand before
      // comparing a stored value with Auto.
      Values(kIgpuMultiMonitor, kIgpuMultiMonitorHelp, At(kSaVarStore, sa::kIgpuMultiMonitor),
             {{kOptionDisabled, 0}, {kOptionEnabled, 1}, {kOptionAuto, 3}}, 0);
      Switch(kAbove4G, kAbove4GHelp, At(kSaVarStore, sa::kAbove4GDecoding), true);
      Values(kVtd, kVtdHelp, At(kSaVarStore, sa::kVtd),
             {{kOptionDisabled, 0}, {kOptionEnabled, 1}, {kOptionAuto, 2}, {kOptionStrict, 3}}, 1);
      // With Auto in position 0, the stored value equals the link generation, so 4 stands for
      // kGen4. Keep that alignment when a generation is added.
      Choice(kPegLinkSpeed, kPegLinkSpeedHelp, At(kSaVarStore, sa::kPegLinkSpeed),
             {kOptionAuto, kGen1, kGen2, kGen3, kGen4, kGen5});
      PowerSaving(kPegAspm, kPegAspmHelp, At(kSaVarStore, sa::kPegAspm));
      PowerSaving(kPcieAspm, kPcieAspmHelp, At(kPchVarStore, pch::kPcieAspm));
      Choice(kSlotConfiguration, kSlotConfigurationHelp, Setup(setup::kSlotConfiguration),
             {kOptionAuto, kOptionManual});
      Choice(kSlotBifurcation, kSlotBifurcationHelp, Setup(setup::kSlotBifurcation), {kX16, kX8X8, kX8X4X4});
    });
    ifr_.Form(form::kStorage, kStorage, [&] {
      // The fixed id lets the Tools form grey its secure erase command when this is 1, which is
      // kRaid.
      Choice(kSataMode, kSataModeHelp, Named(question::kSataMode, kPchVarStore, pch::kSataMode), {kAhci, kRaid}, 0);
      Switch(kSataHotPlug, kSataHotPlugHelp, At(kPchVarStore, pch::kSataHotPlug), false);
      Switch(kSataSecureErase, kSataSecureEraseHelp, At(kPchVarStore, pch::kDriveSecurityFreeze), false);
    });
    ifr_.Form(form::kUsb, kUsb, [&] {
      Switch(kUsbLegacy, kUsbLegacyHelp, Setup(setup::kUsbLegacy), true);
      Switch(kXhciHandoff, kXhciHandoffHelp, Setup(setup::kXhciHandoff), true);
      Choice(kUsbPortPower, kUsbPortPowerHelp, Setup(setup::kUsbPortPower), {kPowerOffInS5, kPowerOnInS5});
    });
    ifr_.Form(form::kOnboardDevices, kOnboardDevices, [&] {
      Switch(kHdAudio, kHdAudioHelp, Setup(setup::kHdAudio), true);
      Switch(kOnboardLan, kOnboardLanHelp, Setup(setup::kOnboardLan), true);
      Switch(kLanBoot, kLanBootHelp, Setup(setup::kLanBoot), false);
      Switch(kSerialPort, kSerialPortHelp, Setup(setup::kSerialPort), false);
      // Value 0 means on here, the reverse of the questions made by Switch, where 0 is Disabled.
      Choice(kLedLighting, kLedLightingHelp, Setup(setup::kLedLighting), {kOptionOn, kOptionOff, kLedStealth});
    });
    ifr_.Form(form::kPower, kPower, [&] {
      Choice(kAcPowerLoss, kAcPowerLossHelp, Setup(setup::kAcPowerLoss), {kPowerStayOff, kPowerTurnOn, kPowerLast});
      Switch(kErpReady, kErpReadyHelp, Named(question::kErpReady, kSetupVarStore, setup::kErpReady), false);
      Values(kDeepSleep, kDeepSleepHelp, At(kPchVarStore, pch::kDeepSleep),
             {{kOptionDisabled, 0}, {kSleepInS5, 1}, {kSleepInS4S5, 2}, {kSleepInS3S5, 3}, {kSleepAlways, 4}}, 0);
      // With kErpReady enabled the wake setting is greyed. Greying only blocks editing and does
      // not change the value that is stored.
      ifr_.GrayOutIf([&] { ifr_.EqIdVal(question::kErpReady, 1); },
                     [&] { Switch(kWakeOnLan, kWakeOnLanHelp, Setup(setup::kWakeOnLan), false); });
      Switch(kRtcWake, kRtcWakeHelp, Named(question::kRtcWake, kSetupVarStore, setup::kRtcWake), false);
      // The alarm's hour and minute appear once waking by clock is enabled, as value 0 hides them.
      ifr_.SuppressIf([&] { ifr_.EqIdVal(question::kRtcWake, 0); },
                      [&] {
                        Number(kRtcWakeHour, kRtcWakeHourHelp, Setup(setup::kRtcWakeHour), kSize1, 0, 23, 1, 0);
                        Number(kRtcWakeMinute, kRtcWakeMinuteHelp, Setup(setup::kRtcWakeMinute), kSize1, 0, 59, 1, 0);
                      });
    });
    ifr_.Form(form::kNetwork, kNetwork, [&] {
      // The default of 2 is kNetworkDhcp, the third option, so the address fields below start out
      // hidden.
      Choice(kNetworkMode, kNetworkModeHelp, Named(question::kNetworkMode, kSetupVarStore, setup::kNetworkMode),
             {kOptionDisabled, kNetworkStatic, kNetworkDhcp}, 2);
      // The comparison is negated, so the fields are hidden for every mode but 1, kNetworkStatic:
      // both Disabled, 0, and DHCP, 2, make the condition true.
      ifr_.SuppressIf([&] { ifr_.EqIdVal(question::kNetworkMode, 1).Operator(IfrOp::Not); },
                      [&] {
                        for (const auto& [prompt, help, offset] :
                             {std::tuple{kNetworkAddress, kNetworkAddressHelp, setup::kNetworkAddress},
                              {kNetworkMask, kNetworkMaskHelp, setup::kNetworkMask},
                              {kNetworkGateway, kNetworkGatewayHelp, setup::kNetworkGateway}}) {
                          ifr_.String(prompt, help, Setup(offset), 7, setup::kNetworkTextLength);
                        }
                      });
      Switch(kPublishRsdp, kPublishRsdpHelp, Setup(setup::kPublishRsdp), false);
    });
  }

  void Monitor() {
    ifr_.Form(kMonitorFormId, kMonitorTitle, [&] {
      ifr_.Subtitle(kReadings);
      // Interactive and without REFRESH: the board's driver answers each of these with the live reading.
      // Each has an option text of its own, which the driver rewrites with the value.
      uint16_t reading = question::kFirstReading;
      // The ids run on from question::kFirstReading in list order, and AnswerMainFormCallback
      // subtracts that base to get an index into the readings table of the form texts. A reading
      // added or moved here needs the same change in that table and in question::kReadingCount, or
      // a question would show another sensor's value.
      for (const auto& [prompt, value] : {std::pair{kCpuTemperature, kReadingValue1},
                                          {kBoardTemperature, kReadingValue2},
                                          {kCpuFanSpeed, kReadingValue3},
                                          {kSystemFanSpeed, kReadingValue4},
                                          {kCoreVoltageReading, kReadingValue5},
                                          {kTwelveVoltReading, kReadingValue6}}) {
        // A plain variable takes the place of the structured binding in the capture below, because
        // lambdas can capture structured bindings only from C++20 on.
        const StringId text = value;
        ifr_.OneOf(prompt, kReadingHelp, {reading++, 0, 0, question_flag::kCallback | question_flag::kReadOnly}, kSize1,
                   [&] { ifr_.Option(text, 0, option_flag::kDefault); });
      }
      Separator();
      ifr_.Goto(form::kFanControl, kFanControl, kFanControlHelp, {next_++});
    });
    ifr_.Form(form::kFanControl, kFanControl, [&] {
      // The loop variable has the same name as the namespace, but a name before :: is looked up
      // among namespaces and types only, so fan::kFanCount is still the constant.
      for (uint16_t fan = 0; fan < fan::kFanCount; ++fan) {
        // Each fan has a block of its own in the store and the same field offsets within it, so
        // the second fan's fields start at fan::kBlockSize.
        const uint16_t block = fan * fan::kBlockSize;
        // Control ids are consecutive, and the profile ids below are too. Each of the two bases
        // needs kFanCount free ids after it, so another fixed id must not fall inside either run.
        const uint16_t control = question::kFirstFanControl + fan;
        // Relies on the fan headings having consecutive string ids from kFan1 on; a string
        // inserted between them would give a fan the wrong heading.
        ifr_.Subtitle(static_cast<StringId>(kFan1 + fan));
        Values(kFanDrive, kFanDriveHelp, Named(control, kFanVarStore, block + fan::kControl),
               {{kFanFull, 0}, {kFanAuto, 1}, {kFanDc, 2}, {kFanPwm, 3}}, 1);
        // At full speed the fan follows no profile.
        ifr_.GrayOutIf([&] { ifr_.EqIdVal(control, 0); },
                       [&] {
                         Values(kFanMode, kFanModeHelp,
                                Named(question::kFirstFanProfile + fan, kFanVarStore, block + fan::kProfile),
                                {{kFanStandard, 0}, {kFanSilent, 1}, {kFanTurbo, 2}, {kFanManual, 3}}, 0);
                       });
        // The stored numbers skip 3: 500 RPM is 4. The default of 2 is 300 RPM.
        Values(kFanLimit, kFanLimitHelp, At(kFanVarStore, block + fan::kLowSpeedLimit),
               {{kRpm100, 0}, {kRpm200, 1}, {kRpm300, 2}, {kRpm500, 4}}, 2);
      }
    });
  }

  void Boot() {
    ifr_.Form(kBootFormId, kBootTitle, [&] {
      // The range takes in the whole 16-bit value. In UEFI's boot timeout 0 boots without waiting
      // and 65535 waits for the user without limit.
      Number(kBootTimeout, kBootTimeoutHelp, At(kTimeoutVarStore, 0), kSize2, 0, 65535, 1, 3);
      // The POST screen reads its choice from the password store, so that is where the question keeps it.
      Choice(kQuietBoot, kQuietBootHelp, At(kPasswordVarStore, kQuietBootOffset),
             {kOptionDisabled, kOptionEnabled, kQuietBootFitted});
      Switch(kFastBoot, kFastBootHelp, Setup(setup::kFastBoot), false);
      Switch(kBootNumLock, kBootNumLockHelp, Setup(setup::kBootNumLock), true);
      // A checkbox has no options to flag, so its defaults are flags of the question itself: both
      // set means checked in both default sets.
      ifr_.Checkbox(kPostBeep, kPostBeepHelp, Setup(setup::kPostBeep),
                    checkbox_flag::kDefault | checkbox_flag::kManufacturingDefault);
      Switch(kFullScreenLogo, kFullScreenLogoHelp, Setup(setup::kFullScreenLogo), false);
      Choice(kBootLogoStyle, kBootLogoStyleHelp, Setup(setup::kBootLogoStyle), {kLogoBoard, kLogoPlain});
      Number(kPostDelay, kPostDelayHelp, Setup(setup::kPostDelay), kSize1, 0, 11, 1, 0);
      Switch(kWaitForF1, kWaitForF1Help, Setup(setup::kWaitForF1), true);
      Number(kPostWord, kPostWordHelp, Setup(setup::kPostWord), kSize2, 0, 65535, 1, 0);
      Switch(kStartOnEasyPage, kStartOnEasyPageHelp, Setup(setup::kStartOnEasyPage), false);
      Choice(kPageTransition, kPageTransitionHelp, Setup(setup::kPageTransition), {kPagesSlide, kPagesSwitch});
      ifr_.OrderedList(kDeviceClassOrder, kDeviceClassOrderHelp, Setup(setup::kDeviceClassOrder),
                       setup::kDeviceClassCount, [&] {
                         // Numbering starts at 1 because a 0 in an ordered list marks the end of
                         // the entries in use. The default order in
                         // setup::kDeviceClassDefaultOrder has to use these same numbers, so the
                         // list of kinds cannot be reordered on its own.
                         uint64_t value = 1;
                         for (const StringId kind : {kClassUsb, kClassNvme, kClassSata, kClassNetwork})
                           ifr_.Option(kind, value++);
                         // The default of an ordered list is a whole array, which a flag on one
                         // option cannot express.
                         ifr_.DefaultBuffer(kStandardDefaultId, setup::kDeviceClassDefaultOrder);
                       });
      ifr_.Subtitle(kBootPriorities);
      Marker(question::kBootOrderMarker, kBootManagerVarStore);
      Special(question::kBootOrderMarker, kDynamicList, [&] {
        // Two bytes, since UEFI boot option numbers are 16 bits wide.
        ifr_.OneOf(kBootOption, kBootOptionHelp, At(kBootOrderVarStore, 0), kSize2,
                   [&] { ifr_.Option(kBootOptionTemplate, kTemplateOption); });
      });
      // Compares the same marker as the order question but writes to kDeleteBootVarStore, which is
      // one of the stores that keep nothing. A choice made here is therefore separate from the
      // boot order and is not saved as a setting.
      Special(question::kBootOrderMarker, kDynamicList, [&] {
        ifr_.OneOf(kDeleteBootOption, kDeleteBootOptionHelp, At(kDeleteBootVarStore, 0), kSize2,
                   [&] { ifr_.Option(kOptionNone, kTemplateOption); });
      });
      ifr_.Subtitle(kBootOverride);
      Marker(question::kBootNowMarker, kBootNowVarStore);
      Special(question::kBootNowMarker, kDynamicList,
              [&] { ifr_.Goto(kBootFormId, kBootOverride, kBootOverrideHelp, {next_++}); });
      ifr_.Subtitle(kDriverPriorities);
      Marker(question::kDriverMarker, kDriverManagerVarStore);
      // Driver options follow the pattern of the boot options above: an order question and a
      // delete question behind one marker, with the delete choice in a store that keeps nothing.
      Special(question::kDriverMarker, kDynamicList, [&] {
        ifr_.OneOf(kDriverOption, kDriverOptionHelp, At(kDriverOrderVarStore, 0), kSize2,
                   [&] { ifr_.Option(kDriverOptionTemplate, kTemplateOption); });
      });
      Special(question::kDriverMarker, kDynamicList, [&] {
        ifr_.OneOf(kDeleteDriverOption, kDeleteDriverOptionHelp, At(kDeleteDriverVarStore, 0), kSize2,
                   [&] { ifr_.Option(kOptionNone, kTemplateOption); });
      });
      // One entry per kind of legacy device, each leading to the order of that kind.
      Marker(question::kLegacyDevMarker, kLegacyDevVarStore);
      Special(question::kLegacyDevMarker, kDynamicList,
              [&] { ifr_.Goto(form::kLegacyGroup, kLegacyDevices, kLegacyDevicesHelp, {next_++}); });
    });
    // This form has its own marker and order store, apart from those of the entries that lead to
    // it, so the kinds of device and the devices of one kind are expanded separately.
    ifr_.Form(form::kLegacyGroup, kLegacyDevices, [&] {
      Marker(question::kLegacyGroupMarker, kLegacyGroupVarStore);
      Special(question::kLegacyGroupMarker, kDynamicList, [&] {
        ifr_.OneOf(kLegacyDevice, kLegacyDeviceHelp, At(kLegacyOrderVarStore, 0), kSize2,
                   [&] { ifr_.Option(kBootOptionTemplate, kTemplateOption); });
      });
    });
  }

  void Tools() {
    ifr_.Form(kToolsFormId, kToolsTitle, [&] {
      // Must come before the first Command, since the commands here and on the Exit form compare
      // this question.
      Marker(question::kCommandMarker, kCommandVarStore);
      Command(command::kBiosUpdate, kBiosUpdate, kBiosUpdateHelp, kToolsFormId);
      // Its leading condition is one comparison, so that the command's own condition follows it.
      ifr_.GrayOutIf([&] { ifr_.EqIdVal(question::kSataMode, 1); },
                     [&] { Command(command::kSecureErase, kSecureErase, kSecureEraseHelp, kToolsFormId); });
      Marker(question::kShellMarker, kShellVarStore);
      // The marker is 0 and the parameter is 1, so the hiding condition is false and the entry
      // stays visible. A parameter of 0 would hide it for good.
      Special(question::kShellMarker, kShellParameter,
              [&] { ifr_.Goto(kToolsFormId, kLaunchShell, kLaunchShellHelp, {next_++}); });
      // Neither action has a store; the callback flag is what gives them an effect. Choosing one
      // reaches AnswerMainFormCallback, which tells them apart by their fixed ids.
      ifr_.Action(kFrontPanel, kFrontPanelHelp, {question::kFrontPanel, 0, 0, question_flag::kCallback});
      ifr_.Action(kUserProfile, kUserProfileHelp, {question::kUserProfile, 0, 0, question_flag::kCallback});
    });
  }

  void Exit() {
    ifr_.Form(kExitFormId, kExitTitle, [&] {
      // Prompts and command names do not pair up by name in each row: command::kExit is the one
      // that discards changes, and command::kReset is the reset without saving. Check the row
      // before reusing a command id.
      for (const auto& [commandId, prompt, help] :
           {std::tuple{command::kSaveAndReset, kSaveAndReset, kSaveAndResetHelp},
            {command::kSaveAndExit, kSaveAndExit, kSaveAndExitHelp},
            {command::kExit, kDiscardAndExit, kDiscardAndExitHelp},
            {command::kSave, kSaveChanges, kSaveChangesHelp},
            {command::kPreviousValues, kPreviousValues, kPreviousValuesHelp},
            {command::kLoadDefaults, kLoadDefaults, kLoadDefaultsHelp},
            {command::kSaveUserDefaults, kSaveUserDefaults, kSaveUserDefaultsHelp},
            {command::kRestoreUserDefaults, kRestoreUserDefaults, kRestoreUserDefaultsHelp},
            {command::kReset, kResetWithoutSaving, kResetWithoutSavingHelp}}) {
        Command(commandId, prompt, help, kExitFormId);
      }
      // An ordinary IFR reset button and not a marked command, so it names the standard default
      // set directly.
      ifr_.ResetButton(kResetToDefaults, kResetToDefaultsHelp, kStandardDefaultId);
    });
  }

  IfrBuilder ifr_;
  // The next free id for an ordinary question. The fixed ids in question:: must stay clear of the
  // range that grows upward from here, because two questions with one id could not be told apart.
  uint16_t next_ = question::kFirstOrdinary;
};

// The shortlist of a machine that has none yet: the settings an owner comes back to most.
constexpr DefaultFavorite kDefaultFavorites[] = {
    {kMemoryProfile, kTuningFormId}, {kCpuRatioMode, kTuningFormId}, {kResizeBar, kAdvancedFormId},
    {kErpReady, form::kPower},       {kFastBoot, kBootFormId},       {0, 0},
};
// Entries are found by prompt and form id and the list ends with a pair of zeros. Renumbered
// questions do not disturb it, but a question that gets another prompt or moves to another form
// needs its entry changed. The object lives for the whole run, as an installed protocol must.
DefaultFavoritesProtocol defaultFavorites{kDefaultFavorites};

// Both handles are null until PublishMainFormSet fills them in, and the accessors at the end
// return them as they are. Callers have to expect null before that.
struct Published {
  Handle driver = nullptr;
  HiiHandle hii = nullptr;
};
Published published;

}  // namespace

ByteVector BuildMainFormsPackage() { return MainForms().Build(); }

ByteVector BuildMainPackageList() {
  const ByteVector forms = BuildMainFormsPackage();
  return MakeHiiPackageList(MainFormSetGuid, {forms, str::StringPackages()});
}

Status PublishMainFormSet() {
  // The stores' driver answers the configuration requests of these forms, so the forms go on its handle. Without
  // it, as when the setup database is made at build time, they have no driver.
  const Handle handle = SetupStoresHandle();
  published.driver = handle;
  const ByteVector list = BuildMainPackageList();
  // A failure returns here with the HII handle still null and the default favourites not
  // installed. The driver handle has already been set by then, so that one alone does not prove
  // that the forms were published.
  published.hii = TRY(AddHiiPackageList(list, handle));
  // Done last, so the favourites become visible after the forms that they point into.
  return InstallProtocol(defaultFavorites);
}

// Answers by question id first and looks at the action second. Success also covers actions that
// need no work, while EFI_UNSUPPORTED tells the caller that the question is not one handled here.
Status AnswerMainFormCallback(BrowserAction action, uint16_t questionId, BrowserActionRequest* request) {
  // A reading is asked for whenever its question is opened, read or refreshed: its option then shows the value.
  if (questionId >= question::kFirstReading && questionId < question::kFirstReading + question::kReadingCount) {
    // The range check above keeps the index below question::kReadingCount, so the result is not
    // looked at.
    ShowMonitorReading(questionId - question::kFirstReading);
    return EFI_SUCCESS;
  }
  if (questionId == question::kUserProfile) {
    // Other actions, such as those sent when a form opens or closes, must not launch the profile,
    // so they are accepted and ignored.
    if (action == BrowserAction::Changed) LaunchUserProfile();
    return EFI_SUCCESS;
  }
  if (questionId != question::kFrontPanel) return EFI_UNSUPPORTED;
  // Asks the browser to leave the form and drop its unsaved changes. With a null request there is
  // nowhere to put the answer, and the call still succeeds.
  if (action == BrowserAction::Changed && request != nullptr) *request = BrowserActionRequest::FormDiscardExit;
  return EFI_SUCCESS;
}

Handle MainFormSetDriverHandle() { return published.driver; }
HiiHandle MainFormSetHiiHandle() { return published.hii; }

}  // namespace foyer::board
