#pragma once

// The driver's own copy of the firmware's load options: every Boot#### and Driver#### variable as a record, every
// usable Key#### as a POST hot key. Setup, the boot menu, saving and launching all
// work on these lists.

#include <vector>

#include "platform/base/byte_writer.h"
#include "platform/base/text.h"
#include "platform/services/device_path.h"
#include "platform/services/variable.h"

namespace foyer {

inline constexpr uint32_t LOAD_OPTION_ACTIVE = 0x1;
inline constexpr uint32_t LOAD_OPTION_HIDDEN = 0x8;
inline constexpr uint32_t LOAD_OPTION_CATEGORY_APP = 0x100;

// The first node of a legacy option's path: a device of the legacy BIOS.
inline constexpr NodeKind kBbsNode{NodeType::BiosBoot, 1};

// One device of a legacy group.
struct LegacyGroupMember {
  static constexpr size_t kNameLength = 70;
  uint16_t bbsIndex = 0;
  String name;  // at most kNameLength characters
};

// One boot, driver or recovery option.
struct BootOptionRecord {
  uint16_t number = 0;
  uint32_t attributes = 0;
  String description;  // replaced by a display name when setup is entered
  DevicePath devicePath;
  ByteVector optionalData;

  // Legacy options only.
  uint16_t groupOffset = 0;
  std::vector<LegacyGroupMember> members;

  bool IsActive() const { return (attributes & LOAD_OPTION_ACTIVE) != 0; }
  bool IsHidden() const { return (attributes & LOAD_OPTION_HIDDEN) != 0; }
  bool IsApplication() const { return (attributes & LOAD_OPTION_CATEGORY_APP) != 0; }
  bool IsLegacy() const;
  size_t MemberCount() const { return members.size(); }
};

// The records of one kind, in the order the variables were found.
struct BootOptionList {
  std::vector<BootOptionRecord> records;

  size_t Count() const { return records.size(); }
  bool Empty() const { return records.empty(); }
  BootOptionRecord* Find(uint16_t number);
  const BootOptionRecord* Find(uint16_t number) const;
};

enum class RecoveryKind : uint8_t { None, OsRecovery, PlatformRecovery };

inline constexpr VariableName kPlatformRecoveryOrder{u"PlatformRecoveryOrder",
                                                     "73995A5C-C2AB-48CC-A404-E39B38505C56"_guid};

extern BootOptionList BootOptions;
extern BootOptionList DriverOptions;
extern BootOptionList OsRecoveryOptions;
extern BootOptionList PlatformRecoveryOptions;

// Records that setup deleted and that the next save still has to remove from NVRAM; a discard puts them back.
extern BootOptionList DeletedBootOptions;
extern BootOptionList DeletedDriverOptions;

// Numbers that no record of the list uses. An edited order holds them where a position is disabled.
extern uint16_t BootOrderDisabledMarker;
extern uint16_t DriverOrderDisabledMarker;

// One Key#### that names an existing, unchanged Boot####.
struct PostHotkeyRecord {
  uint16_t scanCode = 0;
  uint16_t character = 0;
  uint32_t shiftState = 0;  // as Simple Text Input Ex reports it
  uint16_t bootOption = 0;
  uint32_t bootOptionCrc = 0;
};
extern std::vector<PostHotkeyRecord> PostHotkeys;

// Rebuilds the lists, the hot keys and the markers from NVRAM, then brings "BootOrder" and "DriverOrder" into
// their canonical order.
Status EnumerateBootOptions();

// The engine reaches the option lists through weak upcalls, which pull nothing into an image by themselves: a driver
// that names this links them in, and with them the saving of the boot and driver orders.
void LinkEngineLoadOptions();

Status NormalizeBootOrder();
Status NormalizeDriverOrder();

// Listed active options, unlisted active ones, inactive ones; then hidden options behind all others.
void MoveHiddenOptionsLast(const BootOptionList& list, std::span<uint16_t> order);

BootOptionRecord* FindBootOption(uint16_t number);
BootOptionRecord* FindDriverOption(uint16_t number);
BootOptionRecord* FindRecoveryOption(uint16_t number, RecoveryKind which);

// A record read from "Boot%04X" that belongs to no list. EFI_NOT_FOUND when it is absent or damaged.
Result<BootOptionRecord> ReadBootOptionRecord(uint16_t number);

// Adds the hot key of one Key#### variable.
void AddBootHotkey(StringView variableName);

// Says that the boot manager supports hot keys and applications.
Status SetBootOptionSupport();

// Fills LanguageList from "PlatformLangCodes".
void BuildLanguageList();

// Boots one option with "BootCurrent" set around the launch. The preferred numbers order a legacy group's devices.
Status BootOptionByNumber(uint16_t number, std::span<const uint16_t> preferred = {});
Status BootNextOption(uint16_t number);

}  // namespace foyer
