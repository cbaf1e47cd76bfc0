#include "board/health/probe_form.h"

#include "platform/services/hii_packages.h"
#include "platform/services/ifr_builder.h"
#include "platform/services/variable.h"
#include "strings/health.h"
#include "strings/health/monitor.h"

namespace foyer::board {
namespace {

using namespace health_str;

// The probe's settings: one byte, the placement, 0 while none is chosen.
constexpr Guid kProbeSettingsGuid = "0B35697D-6D40-461D-9ADF-7D4BC554E7D5"_guid;
constexpr Guid kProbePackageList = "DD87FA58-D948-45E4-978B-7241C3B4B0BD"_guid;
constexpr char kProbeSettingsName[] = "ThermalProbeSetup";
constexpr VariableName kProbeSettings{u"ThermalProbeSetup", kProbeSettingsGuid};
constexpr uint16_t kProbeStore = 1;
constexpr uint16_t kPlacementQuestion = 1;
constexpr uint8_t kNotPlaced = 0;

ByteVector BuildProbeForms() {
  IfrBuilder ifr;
  // A form set of driver health by its own GUID: setup reaches it through the controller that asks for it, not as a
  // page of its own.
  ifr.FormSet(DriverHealthClassGuid, kMonitorTitle, kMonitorHelp, {DriverHealthClassGuid}, [&] {
    ifr.VarStoreEfi(kProbeStore, kProbeSettingsGuid, kPersistentBoot, sizeof(uint8_t), kProbeSettingsName);
    ifr.Form(kProbeFormId, kMonitorTitle, [&] {
      ifr.Subtitle(kProbeNote);
      ifr.OneOf(kProbePlacement, kProbePlacementHelp, {kPlacementQuestion, kProbeStore, 0, 0}, numeric_flag::kSize1,
                [&] {
                  ifr.Option(kPlacementNotSet, kNotPlaced, option_flag::kDefault | option_flag::kManufacturingDefault);
                  ifr.Option(kPlacementProcessor, 1);
                  ifr.Option(kPlacementMemory, 2);
                  ifr.Option(kPlacementIntake, 3);
                });
    });
  });
  return ifr.FormsPackage();
}

}  // namespace

Result<HiiHandle> PublishProbeForm(Handle monitor) {
  if (const auto stored = ReadVariableAlloc(kProbeSettings); !stored || stored->size() != sizeof(uint8_t)) {
    TRY(WriteVariableAs(kProbeSettings, kPersistentBoot, kNotPlaced));
  }
  const ByteVector forms = BuildProbeForms();
  return AddHiiPackageList(MakeHiiPackageList(kProbePackageList, {forms, health_str::StringPackages()}), monitor);
}

bool ProbePlacementSet() {
  const Result<Bytes> stored = ReadVariableAlloc(kProbeSettings);
  return stored && stored->size() == sizeof(uint8_t) && (*stored)[0] != kNotPlaced;
}

}  // namespace foyer::board
