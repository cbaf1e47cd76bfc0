#pragma once

// The platform's setup stores: buffer varstores that the board's form sets declare and its Config Access driver
// keeps as UEFI variables. Foyer reads and writes them only through configuration strings.

#include "platform/base/guid.h"
#include "platform/base/text.h"

namespace foyer {

struct SetupStoreInfo {
  StringView name;
  Guid guid;
  uint16_t size;
};

inline constexpr SetupStoreInfo kSetupStore{u"Setup", "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid, 2676};
inline constexpr SetupStoreInfo kSaSetupStore{u"SaSetup", "72C5E28C-7783-43A1-8767-FAD73FCCAFA4"_guid, 1282};
inline constexpr SetupStoreInfo kCpuSetupStore{u"CpuSetup", "B08F97FF-E6E8-4193-A997-5E9E9B0ADB32"_guid, 736};
inline constexpr SetupStoreInfo kPchSetupStore{u"PchSetup", "4570B7F1-ADE8-4943-8DC3-406472842384"_guid, 1772};
inline constexpr SetupStoreInfo kMeSetupStore{u"MeSetup", "5432122D-D034-49D2-A6DE-65A829EB4C74"_guid, 57};

// The fan limits and the tuning profiles of the board's main form set.
inline constexpr SetupStoreInfo kFanSetupStore{u"ZeloAiroSetupData", kSetupStore.guid, 120};
inline constexpr SetupStoreInfo kOverclockSetupStore{u"VARSTORE_OCMR_SETTINGS_NAME",
                                                     "A3A3B874-7636-4182-BA1E-F52C584494E3"_guid, 14787};

inline constexpr SetupStoreInfo kSetupStores[] = {kSetupStore,   kSaSetupStore,  kCpuSetupStore,      kPchSetupStore,
                                                  kMeSetupStore, kFanSetupStore, kOverclockSetupStore};

// The two default-store images ("NVAR" records, see nvar_image.h), one holding the optimal default of every setup
// store and one the fail-safe default.
inline constexpr Guid kDefaultStoreImageGuid = "4599D26F-1A11-49B8-B91F-858745CFF824"_guid;
inline constexpr StringView kOptimalDefaultsImage = u"StdDefaults";
inline constexpr StringView kFailSafeDefaultsImage = u"MfgDefaults";

}  // namespace foyer
