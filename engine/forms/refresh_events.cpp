#include "engine/forms/refresh_events.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/forms/ifr_walk.h"
#include "engine/forms/page_access.h"
#include "engine/upcalls.h"
#include "engine/values/control_values.h"
#include "platform/services/event.h"
#include "platform/uefi/hii.h"

namespace foyer {
namespace {

struct RefreshEvent {
  std::unique_ptr<ControlRecord> control;  // one of the two is the context
  std::unique_ptr<PageRecord> page;
  Event event;  // last, so that it closes before its context goes
};

std::vector<RefreshEvent>& RefreshEventTable() {
  static std::vector<RefreshEvent> events;
  return events;
}

void TellBrowser(uint16_t page) {
  if (OnFormRefreshed != nullptr) OnFormRefreshed(page);
}

void EFIAPI OnControlRefreshEvent(EventHandle, void* context) {
  const auto& control = *static_cast<const ControlRecord*>(context);
  const uint16_t page = control.page;
  RefreshControlValue(control);
  TellBrowser(page);
}

void EFIAPI OnPageRefreshEvent(EventHandle, void* context) {
  const auto& page = *static_cast<const PageRecord*>(context);
  const uint8_t* block = Forms().pages.Block().data();
  const uint32_t count = GetPageControlCount(page.pageNumber).ValueOr(0);
  for (uint32_t i = 0; i < count; ++i) {
    const Result<ControlRecord*> control = GetPageControl(page.pageNumber, i);
    if (!control) break;
    RefreshControlValue(**control);
    // A driver's callback may have rebuilt the lists; the page is not this one any more.
    if (Forms().pages.Block().data() != block) return;
  }
  TellBrowser(page.pageNumber);
}

Status AddEvent(const Guid& group, EventNotify notify, RefreshEvent entry) {
  void* context = entry.control ? static_cast<void*>(entry.control.get()) : static_cast<void*>(entry.page.get());
  Result<Event> event = Event::InGroup(group, notify, context);
  if (!event) return EFI_UNSUPPORTED;
  entry.event = std::move(*event);
  RefreshEventTable().push_back(std::move(entry));
  return EFI_SUCCESS;
}

}  // namespace

std::optional<Guid> FindRefreshGroup(ByteSpan package, size_t at) {
  IfrWalker walk(package, at);
  if (!HasScope(walk.Next())) return std::nullopt;
  for (ByteSpan op = walk.Next(); !op.empty() && walk.Depth() > 0; op = walk.Next()) {
    if (OpOf(op) == IfrOp::RefreshId && op.size() >= sizeof(IfrRefreshIdOp)) {
      return OpcodeFields<IfrRefreshIdOp>(op).group;
    }
  }
  return std::nullopt;
}

Status CreateControlRefreshEvent(const ControlRecord& control, const Guid& group) {
  RefreshEvent entry;
  entry.control = std::make_unique<ControlRecord>(control);
  return AddEvent(group, OnControlRefreshEvent, std::move(entry));
}

Status CreatePageRefreshEvent(const PageRecord& page, const Guid& group) {
  RefreshEvent entry;
  entry.page = std::make_unique<PageRecord>(page);
  return AddEvent(group, OnPageRefreshEvent, std::move(entry));
}

Status CreateStaticPageRefreshEvent(const PageRecord& page, size_t formSetRecord) {
  const auto& records = Forms().formSetRecords;
  if (formSetRecord >= records.size()) return EFI_INVALID_PARAMETER;
  const ByteSpan package(records[formSetRecord].package.data(), records[formSetRecord].package.size());
  IfrWalker walk(package, sizeof(HiiPackageHeader));
  for (ByteSpan op = walk.Next(); !op.empty(); op = walk.Next()) {
    if ((OpOf(op) == IfrOp::Form || OpOf(op) == IfrOp::FormMap) &&
        OpcodeFields<IfrFormMapOp>(op).formId == page.formId) {
      const std::optional<Guid> group = FindRefreshGroup(package, walk.Offset());
      return group ? CreatePageRefreshEvent(page, *group) : EFI_NOT_FOUND;
    }
  }
  return EFI_NOT_FOUND;
}

void CloseRefreshEvents() { RefreshEventTable().clear(); }

void CloseControlRefreshEvents(const ControlRecord& control) {
  auto& table = RefreshEventTable();
  const auto found = std::find_if(table.begin(), table.end(), [&](const RefreshEvent& entry) {
    return entry.control && entry.control->handle == control.handle && entry.control->opcode == control.opcode &&
           entry.control->condition == control.condition;
  });
  if (found != table.end()) table.erase(found);
}

void ClosePageRefreshEvent(const PageRecord& page) {
  auto& table = RefreshEventTable();
  const auto found = std::find_if(table.begin(), table.end(), [&](const RefreshEvent& entry) {
    return entry.page && entry.page->handle == page.handle && entry.page->pageNumber == page.pageNumber &&
           entry.page->formSetIndex == page.formSetIndex;
  });
  if (found != table.end()) table.erase(found);
}

}  // namespace foyer
