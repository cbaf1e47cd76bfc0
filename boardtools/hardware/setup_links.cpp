#include "boardtools/hardware/setup_links.h"

#include "boardtools/fan/fan_data.h"
#include "boardtools/hardware/board_info.h"
#include "boardtools/hardware/chip.h"
#include "boardtools/hardware/monitor.h"
#include "guisetup/upcalls.h"

namespace foyer {

// The summary panels' view of the chipset (for the connector labels of the drives), of the readings and of the fans.
Status ReadGpioPadLevel(uint32_t pad, uint32_t* level) { return tools::GetGpioPadInputState(pad, level); }

Status ReadRootPortLocation(uint32_t rootPort, uint32_t* pciDevice, uint32_t* function) {
  return tools::ReadRootPortConfig(rootPort, pciDevice, function);
}

void ReadFanSettings() { tools::ReadFanSetupData(); }

uint64_t ReadSummaryValue(uint32_t item) { return tools::GetCpuInfoValue(item); }

bool ClassifySensorKey(uint16_t key, uint8_t* kind) { return kind != nullptr && tools::ClassifySensorKey(key, kind); }

String FormatSensorText(uint16_t key, uint8_t kind) { return tools::FormatSensorText(key, kind); }

bool ReadSetupToggle() { return tools::ReadSetupToggle(); }

bool ReadCpuFanChart(FanCurveRecord* chart, uint32_t width, uint32_t height) {
  if (chart == nullptr) return false;
  tools::ReadFanSetupData();
  const FanCurveRecord* record = tools::FanRecord(kFirstFanId);
  if (record == nullptr) return false;
  *chart = *record;
  for (uint32_t profile = kStandard; profile <= kFullSpeedProfile; ++profile) {
    tools::FanCurveToPixels(chart->CurveOf(profile), width, height);
  }
  return true;
}

}  // namespace foyer

void foyer::tools::LinkSetupUpcalls() {}
