#include "boardtools/hardware/monitor.h"

#include "boardtools/hardware/cached_store.h"
#include "boardtools/hardware/chip.h"
#include "platform/base/format.h"
#include "platform/protocols/board_sensors.h"
#include "platform/protocols/fan_control.h"
#include "platform/services/protocol.h"

namespace foyer::tools {
namespace {

struct SensorEntry {
  uint16_t key;
  uint16_t first;
  uint16_t second;
};
constexpr SensorEntry kSensors[] = {
    {10081, 0, 4},     {10085, 8, 12},    {10117, 16, 20},   {10091, 24, 28},   {10097, 32, 36},   {10095, 40, 40},
    {10099, 48, 52},   {10119, 56, 60},   {10105, 64, 68},   {10107, 72, 76},   {10115, 80, 84},   {10161, 88, 92},
    {10163, 96, 100},  {10165, 104, 108}, {10167, 112, 116}, {10131, 120, 124}, {10135, 128, 132}, {10137, 136, 140},
    {10139, 144, 148}, {10149, 152, 156}, {10151, 160, 164}, {10153, 168, 172}, {10155, 176, 180}, {10141, 184, 188},
    {10143, 192, 196}, {10145, 200, 204}, {10147, 208, 212}, {10123, 216, 220}, {10125, 64, 68},   {10175, 224, 228},
    {10177, 232, 236},
};

constexpr uint16_t kValueKeys[] = {10295, 10296, 10297, 10298, 10299, 10300, 10301, 10302, 10311, 10312,
                                   10313, 10314, 10315, 10316, 10317, 10318, 10328, 10330, 10333, 10335};
constexpr uint16_t kFirstValueOffset = 240;

struct RailEntry {
  uint16_t key;
  Guid protocol;
};
constexpr RailEntry kRails[] = {
    {8692, "2AE82C66-56F0-47CC-AC88-6413DF3D2B13"_guid}, {8706, "B5C460EC-F065-4B46-A46C-57A579B0BDA3"_guid},
    {8716, "9655D846-8F47-4C1C-BC18-97C1837393AE"_guid}, {8730, "FE43978B-DF58-4F83-9211-8E79B476EB5B"_guid},
    {8756, "7A820971-026C-4413-8509-D128274A2B7B"_guid}, {8779, "D9E31335-3EAE-43A0-927D-353E730E9C02"_guid},
    {8782, "66C2F07E-50C2-4C72-A269-21DDB398416B"_guid}, {8764, "A1A9053A-BA8A-4461-BC31-A2C9DEDEE9ED"_guid},
};

struct MailboxEntry {
  uint16_t key;
  uint8_t field;
  uint8_t kind;
};
constexpr MailboxEntry kMailboxReadings[] = {
    {5966, 2, kMailboxField}, {5968, 3, kMailboxField}, {5970, 2, kMailboxRatio}, {5972, 3, kMailboxRatio}};
constexpr uint32_t kFieldCommand = 0x1A;
constexpr uint32_t kRatioCommand = 0x20;

constexpr size_t kSetupToggleOffset = 1973;
constexpr size_t kTextLimit = 81;

bool firstReadable = true;
bool secondReadable = true;
const SensorDataProtocol* sensors = nullptr;

const SensorDataProtocol* Sensors() {
  if (sensors == nullptr) sensors = LocateProtocol<SensorDataProtocol>();
  return sensors;
}

uint32_t SensorWord(size_t offset) {
  const SensorDataProtocol* data = Sensors();
  if (data == nullptr || offset + sizeof(uint32_t) > sizeof(data->bytes)) return 0;
  return LoadLittleEndian(ByteSpan(data->bytes).subspan(offset, sizeof(uint32_t)));
}

template <typename Table>
auto FindKey(const Table& table, uint16_t key) -> decltype(&table[0]) {
  for (const auto& entry : table) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

const uint16_t* FindValueKey(uint16_t key) {
  for (const uint16_t& candidate : kValueKeys) {
    if (candidate == key) return &candidate;
  }
  return nullptr;
}

String Volts(uint64_t millivolts) {
  const uint64_t volts = millivolts / 1000;
  const uint64_t rest = millivolts % 1000;
  if (rest >= 100) return Format(u"%ld.%3ldV", volts, rest);
  if (rest >= 10) return Format(u"%ld.0%2ldV", volts, rest);
  return Format(u"%ld.00%1ldV", volts, rest);
}

String RailText(uint16_t key) {
  const RailEntry* rail = FindKey(kRails, key);
  if (rail == nullptr) return u"0.000V";
  auto* protocol = LocateProtocol<RailVoltageProtocol>(rail->protocol);
  uint64_t millivolts = 0;
  if (protocol == nullptr || Failed(protocol->GetMillivolts(&millivolts))) millivolts = 0;
  return Volts(millivolts);
}

}  // namespace

bool ClassifySensorKey(uint16_t key, uint8_t* kind) {
  firstReadable = false;
  secondReadable = false;
  if (const auto* config = LocateProtocol<PlatformConfigProtocol>()) {
    const auto present = [config](size_t at) {
      return config->bytes[at] == PlatformConfigProtocol::kPresent ||
             config->bytes[at + 1] == PlatformConfigProtocol::kPresent;
    };
    firstReadable = present(PlatformConfigProtocol::kFirstReadingFlags);
    secondReadable = present(PlatformConfigProtocol::kSecondReadingFlags);
  }
  if (FindKey(kSensors, key) != nullptr) {
    *kind = kSensorSecond;
  } else if (FindKey(kRails, key) != nullptr) {
    *kind = kRailVoltage;
  } else if (FindValueKey(key) != nullptr) {
    *kind = kSensorValue;
  } else if (const MailboxEntry* entry = FindKey(kMailboxReadings, key)) {
    *kind = entry->kind;
  } else {
    return false;
  }
  return true;
}

uint32_t ReadSensorValue(uint16_t key, uint8_t kind) {
  const SensorEntry* entry = FindKey(kSensors, key);
  if (entry == nullptr || Sensors() == nullptr) return 0;
  if (kind == kSensorFirst && firstReadable) return SensorWord(entry->first);
  if (kind == kSensorSecond && secondReadable) return SensorWord(entry->second);
  return 0;
}

uint8_t ReadMailboxSensor(uint16_t key, uint8_t kind) {
  const MailboxEntry* entry = FindKey(kMailboxReadings, key);
  if (entry == nullptr || (kind != kMailboxField && kind != kMailboxRatio)) return 0;
  uint32_t data = 0;
  uint8_t completion = 0;
  if (Failed(OcMailboxRead(kind == kMailboxField ? kFieldCommand : kRatioCommand, &data, &completion)) ||
      completion != 0) {
    return 0;
  }
  if (kind == kMailboxField) return static_cast<uint8_t>(entry->field == 2 ? (data >> 5) & 0x1F : (data >> 10) & 0x1F);
  const uint32_t byte = entry->field == 2 ? data & 0xFF : (data >> 8) & 0xFF;
  return static_cast<uint8_t>((byte * 100 + 50) / 128);
}

String FormatSensorText(uint16_t key, uint8_t kind) {
  String text;
  switch (kind) {
    case kSensorFirst:
      if (firstReadable) text = Format(u"%5d", ReadSensorValue(key, kind));
      break;
    case kSensorSecond:
      if (secondReadable) text = Format(u"%5d", ReadSensorValue(key, kind));
      break;
    case kSensorValue: {
      const uint16_t* at = FindValueKey(key);
      const uint32_t value =
          at != nullptr ? SensorWord(kFirstValueOffset + 4 * static_cast<size_t>(at - kValueKeys)) : 0;
      text = Format(u"%3d", value);
      break;
    }
    case kMailboxRatio:
    case kMailboxField: text = Format(u"%d", ReadMailboxSensor(key, kind)); break;
    case kRailVoltage: text = RailText(key); break;
    default: break;
  }
  if (text.size() > kTextLimit - 1) text.resize(kTextLimit - 1);
  return text;
}

bool ReadSetupToggle() {
  const std::span<uint8_t> setup = CachedStore(u"Setup", kFanSetupGuid);
  return setup.size() > kSetupToggleOffset && setup[kSetupToggleOffset] == 0;
}

}  // namespace foyer::tools
