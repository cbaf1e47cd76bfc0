#include "platform/hardware/library_guard.h"

namespace foyer {
namespace {

constexpr uint32_t kFsBaseMsr = 0xC0000100;

struct ThreadBlock {
  uint8_t unused[0x28];
  uint64_t stackCanary;
};

constexpr ThreadBlock kThreadBlock{{}, 0x5AC3'96E1'7B2D'4F00};

}  // namespace

LibraryGuard::LibraryGuard() : previousFsBase_(cpu::ReadMsr(kFsBaseMsr)) {
  cpu::WriteMsr(kFsBaseMsr, reinterpret_cast<uintptr_t>(&kThreadBlock));
}

LibraryGuard::~LibraryGuard() { cpu::WriteMsr(kFsBaseMsr, previousFsBase_); }

}  // namespace foyer
