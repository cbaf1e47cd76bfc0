// A downloaded archive as a hostile or broken server would send it.

#include "boardtools/update/zip_member.h"
#include "tests/support/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace foyer;
  static test::Firmware* firmware = new test::Firmware();
  (void)firmware;
  const auto rom = UnzipRom(ByteSpan(data, size));
  if (rom && (rom->image.empty() || rom->name.empty())) __builtin_trap();
  return 0;
}
