// An index file as a hostile or broken server would send it.

#include "boardtools/update/index_file.h"
#include "tests/support/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace foyer;
  static test::Firmware* firmware = new test::Firmware();
  (void)firmware;
  const IndexTable table = AnalyzeIdx(ByteSpan(data, size));
  if (table.count > kIndexEntryCount) __builtin_trap();
  for (size_t i = 0; i < table.count; ++i) (void)DownloadPath(table.entries[i]);
  return 0;
}
