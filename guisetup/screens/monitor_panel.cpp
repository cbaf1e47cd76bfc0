// The hardware-monitor panel beside the form pages: the readings of the processor, the memory and the supply
// voltages, read one cell a tick while the page is on view.

#include <algorithm>
#include <cstdarg>

#include "engine/strings/strings.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/screens/advanced_internal.h"
#include "guisetup/screens/screen_kit.h"
#include "guisetup/upcalls.h"
#include "strings/foyer/setup.h"
#include "widgets/controls/calendar.h"

namespace foyer::gui {

using namespace advanced;

namespace {

struct MonitorCell {
  uint32_t item;
  StringId label, value;
};
struct MonitorSection {
  StringId title;
  std::span<const MonitorCell> cells;
};
constexpr MonitorCell kCpuCells[] = {{2, str::kMonitorCpuFrequency, str::kMonitorValue1},
                                     {6, str::kMonitorCpuTemperature, str::kMonitorValue2},
                                     {3, str::kMonitorBclk, str::kMonitorValue3},
                                     {5, str::kMonitorCoreVoltage, str::kMonitorValue4},
                                     {4, str::kMonitorRatio, str::kMonitorValue5}};
constexpr MonitorCell kMemoryCells[] = {{9, str::kMonitorMemoryFrequency, str::kMonitorValue6},
                                        {10, str::kMonitorMemoryVoltage, str::kMonitorValue7},
                                        {12, str::kMonitorCapacity, str::kMonitorValue8}};
constexpr MonitorCell kVoltageCells[] = {{15, str::kMonitorPlus12, str::kMonitorValue9},
                                         {14, str::kMonitorPlus5, str::kMonitorValue10},
                                         {13, str::kMonitorPlus33, str::kMonitorValue11}};
constexpr MonitorSection kSections[] = {
    {str::kMonitorCpu, kCpuCells}, {str::kMonitorMemory, kMemoryCells}, {str::kMonitorVoltage, kVoltageCells}};

// The monitor panel reads one cell a tick, and shows the new readings after the last.
int32_t monitorTimer = -1;
size_t monitorPosition = 0;
constexpr uint32_t kMonitorTickPeriod = 1;  // ticks of 100 ms

// Sets the text of a string id in every language from a format.
Status SetHiiStringPrintf(HiiHandle handle, StringId id, const char16_t* format, ...) {
  // The texts of read-outs take "%s" and "%d"; everything else is copied as it stands. At most 1024 characters.
  constexpr size_t kLimit = 1024;
  String text;
  va_list arguments;
  va_start(arguments, format);
  for (const char16_t* at = format; *at != 0 && text.size() < kLimit; ++at) {
    if (at[0] == u'%' && at[1] == u's') {
      for (const char16_t* from = va_arg(arguments, const char16_t*); from != nullptr && *from != 0; ++from) {
        text.push_back(*from);
      }
      ++at;
    } else if (at[0] == u'%' && at[1] == u'd') {
      text += FormatDecimal(va_arg(arguments, int));
      ++at;
    } else {
      text.push_back(*at);
    }
  }
  va_end(arguments);
  if (text.size() > kLimit) text.resize(kLimit);
  return HiiWriteStringAllLanguages(ResolveHiiHandle(handle), id, text);
}

}  // namespace

namespace advanced {

void BuildMonitorPanel(GuiNode* page) {
  GuiNode* content = NodeFindByObjectId(page, kMonitorContentObject);
  if (content == nullptr) return;
  if (GuiNode* panel = NodeFindByObjectId(page, object::kMonitorPanel)) panel->hasCallback = true;
  bool earlier = false;
  for (const MonitorSection& section : kSections) {
    if (section.cells.empty()) continue;
    if (earlier) Child(content, kImageBoxNode, kMonitorRuleObject);
    earlier = true;
    TextChild(content, kMonitorSectionObject, section.title);
    for (size_t i = 0; i < section.cells.size(); ++i) {
      const bool wide = section.cells.size() % 2 == 1 && i + 1 == section.cells.size();
      GuiNode* cell = Child(content, kFlowNode, wide ? kMonitorWideCellObject : kMonitorCellObject);
      TextChild(cell, wide ? kMonitorWideLabelObject : kMonitorLabelObject, section.cells[i].label);
      GuiNode* value = TextChild(cell, wide ? kMonitorWideValueObject : kMonitorValueObject, section.cells[i].value);
      value->item->Payload().number = section.cells[i].item;
    }
  }
}

void StopMonitorPanel() {
  if (monitorTimer >= 0) {
    CTimerService::ViewTimer& timer = CTimerService::Instance().ViewEntry(static_cast<size_t>(monitorTimer));
    timer.active = false;
    timer.view = nullptr;
    monitorTimer = -1;
  }
}

}  // namespace advanced

void StartMonitorPanel() {
  GuiNode* panel = NodeFindByObjectId(CurrentRun().advancedPage, object::kMonitorPanel);
  if (panel == nullptr || panel->View() == nullptr || monitorTimer >= 0) return;
  monitorPosition = 0;
  monitorTimer = CTimerService::Instance().AddViewTimer(panel->View(), kMonitorTickPeriod, 0);
  // The page is first drawn with every reading and the clock read, rather than with placeholders that the ticks
  // replace a moment later.
  size_t cells = 0;
  for (const MonitorSection& section : kSections) cells += section.cells.size();
  for (size_t i = 0; i <= cells; ++i) TickMonitorPanel(nullptr, nullptr);
  if (GuiNode* clock = NodeFindByObjectId(CurrentRun().advancedPage, kClockObject);
      clock != nullptr && clock->kind == kCalendarNode && clock->widget != nullptr) {
    static_cast<CCalendar*>(clock->widget)->Refresh();
  }
}

int64_t TickMonitorPanel(GuiItem*, const void*) {
  GuiNode* panel = NodeFindByObjectId(CurrentRun().advancedPage, object::kMonitorPanel);
  if (panel == nullptr || &GetSummaryText == nullptr) return 0;
  // While the user works the pointer the readings wait, so that nothing moves under it.
  if (PointerHoldsRefreshes()) return 0;
  size_t cells = 0;
  for (const MonitorSection& section : kSections) cells += section.cells.size();
  if (monitorPosition >= cells) {
    // Every cell has been read: the panel shows the new readings at once. Only a reading that changed is drawn
    // again, so that a steady machine leaves the screen alone.
    ForEachNode(panel, [](GuiNode* node) {
      if (node->kind != kStaticTextNode || !HasItem(*node)) return;
      const std::optional<BoundValue> now = ItemGetValueForWidget(node->item);
      if (now != node->item->valueText) node->dirty = std::max<uint8_t>(node->dirty, kDirtyText);
    });
    NodeTreeRefresh(panel);
    monitorPosition = 0;
    return 0;
  }
  size_t position = monitorPosition++;
  for (const MonitorSection& section : kSections) {
    if (position >= section.cells.size()) {
      position -= section.cells.size();
      continue;
    }
    const MonitorCell& cell = section.cells[position];
    if (const std::optional<String> text = GetSummaryText(cell.item, nullptr)) {
      SetHiiStringPrintf(EngineHiiHandle, cell.value, u"%s", text->c_str());
    }
    break;
  }
  return 0;
}

}  // namespace foyer::gui
