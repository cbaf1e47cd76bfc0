// A BIOS file as a user might pick it or a server send it: volumes, files and sections with damaged sizes, nesting
// and compression.

#include "boardtools/update/firmware_image.h"
#include "tests/support/machine.h"

namespace {

using namespace foyer;

// A GUID-defined section opens to its own payload, so that nesting can go as deep as the input makes it.
class PayloadOpener : public SectionOpener {
 public:
  Result<Bytes> ExtractGuided(const Guid&, ByteSpan section) override {
    const size_t header = SectionHeaderLength(section) + sizeof(Guid);
    if (section.size() < header) return EFI_VOLUME_CORRUPTED;
    return Bytes::Copy(section.subspan(header));
  }
  bool HasDecompress() override { return true; }
  Result<Bytes> DecompressStandard(ByteSpan) override { return EFI_UNSUPPORTED; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static test::Firmware* firmware = new test::Firmware();
  (void)firmware;
  PayloadOpener opener;
  FirmwareImageWalk walk(opener);
  const ByteSpan file(data, size);
  const auto driver = FindFlashDriver(walk, file);
  if (driver && driver->empty() && driver->data() == nullptr) __builtin_trap();
  (void)walk.FindFileSection(file, nullptr, SectionType::Pe32);
  (void)IsMisSizedCapsule(file);
  return 0;
}
