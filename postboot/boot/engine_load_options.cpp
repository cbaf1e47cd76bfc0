// The engine's view of the option lists: what it needs to edit and save the boot and driver orders.

#include <utility>

#include "engine/upcalls.h"
#include "postboot/boot/boot_options.h"

namespace foyer {
namespace {

BootOptionList& ListOf(LoadOptionKind kind) { return kind == LoadOptionKind::Boot ? BootOptions : DriverOptions; }

}  // namespace

std::vector<LoadOptionState> ListLoadOptions(LoadOptionKind kind) {
  std::vector<LoadOptionState> options;
  for (const BootOptionRecord& record : ListOf(kind).records) options.push_back({record.number, record.attributes});
  return options;
}

uint16_t LoadOptionDisabledMarker(LoadOptionKind kind) {
  return kind == LoadOptionKind::Boot ? BootOrderDisabledMarker : DriverOrderDisabledMarker;
}

void SetLoadOptionAttributes(LoadOptionKind kind, uint16_t number, uint32_t attributes) {
  if (BootOptionRecord* record = ListOf(kind).Find(number)) record->attributes = attributes;
}

std::vector<uint16_t> TakeDeletedLoadOptions(LoadOptionKind kind) {
  BootOptionList& deleted = kind == LoadOptionKind::Boot ? DeletedBootOptions : DeletedDriverOptions;
  std::vector<uint16_t> numbers;
  for (const BootOptionRecord& record : deleted.records) numbers.push_back(record.number);
  deleted.records.clear();
  return numbers;
}

namespace {

struct SetAsideLists final : LoadOptionListsSetAside {
  BootOptionList boot = std::exchange(BootOptions, {});
  BootOptionList driver = std::exchange(DriverOptions, {});
  BootOptionList deletedBoot = std::exchange(DeletedBootOptions, {});
  BootOptionList deletedDriver = std::exchange(DeletedDriverOptions, {});
  ~SetAsideLists() override {
    BootOptions = std::move(boot);
    DriverOptions = std::move(driver);
    DeletedBootOptions = std::move(deletedBoot);
    DeletedDriverOptions = std::move(deletedDriver);
  }
};

}  // namespace

std::unique_ptr<LoadOptionListsSetAside> SetAsideLoadOptionLists() { return std::make_unique<SetAsideLists>(); }

void FreeBootOptionLists() {
  BootOptions = {};
  DriverOptions = {};
}

void LinkEngineLoadOptions() {}

}  // namespace foyer
