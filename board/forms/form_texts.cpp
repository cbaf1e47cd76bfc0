/*
 * Turns numbers and texts from other drivers' protocols into display strings and writes them over
 * strings of the published main form set. The writes pass through one loop over the set's
 * languages, so the set has to be published before they can take effect. Monitor readings are
 * rewritten one at a time on request, while the system information is filled in one pass that
 * stops at the first failed write.
 */
#include "board/forms/form_texts.h"

#include "board/forms/main_form_set.h"
#include "platform/base/format.h"
#include "platform/protocols/board_flash.h"
#include "platform/protocols/board_info.h"
#include "platform/protocols/board_sensors.h"
#include "platform/services/hii_strings.h"
#include "platform/services/protocol.h"
#include "strings/board/forms.h"

namespace foyer::board {
namespace {

enum class Unit : uint8_t { kCelsius, kRpm, kVolts };

struct MonitorReading {
  StringId text;  // the option's own string
  uint16_t sensor;
  Unit unit;
};
// The index is a question's offset from question::kFirstReading, so the order here must match the
// order in which the monitor form lists its readings.
constexpr MonitorReading kReadings[question::kReadingCount] = {
    {str::kReadingValue1, sensor::kCpuTemperature, Unit::kCelsius},
    {str::kReadingValue2, sensor::kBoardTemperature, Unit::kCelsius},
    {str::kReadingValue3, sensor::kFans[0], Unit::kRpm},
    {str::kReadingValue4, sensor::kFans[1], Unit::kRpm},
    {str::kReadingValue5, sensor::kCoreVoltage, Unit::kVolts},
    {str::kReadingValue6, sensor::kPlus12, Unit::kVolts},
};

constexpr uint32_t kMillivoltsPerVolt = 1000;
constexpr uint32_t kMegabytesPerGigabyte = 1024;

// The units read the same in every language, as on the hardware-monitor panel.
String ReadingText(uint32_t value, Unit unit) {
  switch (unit) {
    case Unit::kCelsius: return Format(u"%d\u00B0C", value);
    case Unit::kRpm: return Format(u"%d RPM", value);
    // 1050 mV gives 1.050 V; without the three-digit padding it would read 1.50.
    case Unit::kVolts: return Format(u"%d.%03d V", value / kMillivoltsPerVolt, value % kMillivoltsPerVolt);
  }
  return {};
}

// Writes a text made for each language of the form set, from that language's own strings.
template <typename MakeText>
Status WriteEachLanguage(StringId id, MakeText make) {
  // Null until PublishMainFormSet has added the package list.
  const HiiHandle handle = MainFormSetHiiHandle();
  if (handle == nullptr) return EFI_NOT_READY;
  const std::string supported = HiiGetSupportedLanguages(handle);
  if (supported.empty()) return EFI_NOT_FOUND;
  // NextLanguageCode takes a code off the front of the list, which ends the loop. A failed write
  // returns at once and leaves the earlier languages already changed.
  for (std::string_view list = supported; !list.empty();) {
    const std::string_view language = NextLanguageCode(list);
    TRY(HiiWriteString(handle, id, language, make(handle, language)));
  }
  return EFI_SUCCESS;
}

Status WriteAllLanguages(StringId id, StringView text) {
  return WriteEachLanguage(id, [text](HiiHandle, std::string_view) { return String(text); });
}

String AsciiText(const char* text) { return Format(u"%a", text != nullptr ? text : ""); }

// The size the way it is sold: whole gigabytes where it comes to that, else megabytes.
Status WriteMemorySize(uint32_t megabytes) {
  // 16384 MB is shown as 16 gigabytes, while 1536 leaves a remainder of 512 and stays in
  // megabytes.
  const bool gigabytes = megabytes >= kMegabytesPerGigabyte && megabytes % kMegabytesPerGigabyte == 0;
  const StringId format = gigabytes ? str::kMemoryGigabytes : str::kMemoryMegabytes;
  const uint32_t amount = gigabytes ? megabytes / kMegabytesPerGigabyte : megabytes;
  return WriteEachLanguage(str::kInstalledMemoryValue, [&](HiiHandle handle, std::string_view language) {
    return Format(HiiReadStringExactly(handle, format, language).ValueOr(u"%d MB"), amount);
  });
}

}  // namespace

// True says just that the index was valid: the write's status is dropped, and without a sensor
// protocol the reading shows 0.
bool ShowMonitorReading(size_t reading) {
  if (reading >= std::size(kReadings)) return false;
  const MonitorReading& shown = kReadings[reading];
  const auto* sensors = LocateProtocol<BoardSensorProtocol>();
  const uint32_t value = sensors != nullptr ? sensors->Read(shown.sensor) : 0;
  WriteAllLanguages(shown.text, ReadingText(value, shown.unit));
  return true;
}

Status FillSystemInformation() {
  // The flash's own record says what it holds, so after an update the new version shows.
  if (const auto* flash = LocateProtocol<BoardFlashProtocol>(); flash != nullptr && flash->info != nullptr) {
    const FlashImageInfo info = *flash->info;
    // Major and minor are joined without a separator, so 30 and 01 show as 3001.
    TRY(WriteAllLanguages(str::kBiosVersionValue, AsciiText(info.versionMajor) + AsciiText(info.versionMinor)));
    TRY(WriteAllLanguages(str::kBuildDateValue, AsciiText(info.buildDate)));
  }
  if (const auto* name = LocateProtocol<CpuNameProtocol>();
      name != nullptr && name->brand != nullptr && name->brand[0] != 0) {
    TRY(WriteAllLanguages(str::kProcessorValue, AsciiText(name->brand)));
  }
  if (const auto* config = LocateProtocol<PlatformConfigProtocol>()) {
    const auto megabytes = static_cast<uint32_t>(
        LoadLittleEndian(ByteSpan(config->bytes).subspan(PlatformConfigProtocol::kMemorySize, sizeof(uint32_t))));
    // A size of zero leaves the form's existing text in place.
    if (megabytes != 0) TRY(WriteMemorySize(megabytes));
  }
  return EFI_SUCCESS;
}

}  // namespace foyer::board
