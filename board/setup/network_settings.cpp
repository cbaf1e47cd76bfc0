#include "board/setup/network_settings.h"

#include <array>

#include "platform/services/variable.h"

namespace foyer::board {
namespace {

constexpr VariableName kNetworkStack{u"NetworkStackVar", "D1405D16-7AFC-4695-BB12-41459D3695A2"_guid};
constexpr VariableName kFactoryMode{u"FTMActiveFlag", "4034591C-48EA-4CDC-864F-E7CB61CFD0F2"_guid};

}  // namespace

Status EnsureNetworkSettings() {
  Status status = EFI_SUCCESS;
  if (!VariableExists(kNetworkStack))
    status = WriteVariableAs(kNetworkStack, kPersistentBoot, std::array<uint8_t, 8>{});
  if (!VariableExists(kFactoryMode)) {
    const Status written = WriteVariableAs(kFactoryMode, kPersistentBoot, uint8_t{0});
    if (Failed(written)) status = written;
  }
  return status;
}

}  // namespace foyer::board
