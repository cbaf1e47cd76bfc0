// What the engine reads back from other drivers and from NVRAM about values: configuration answers and a stored
// user-defaults image. The first byte picks the reader.

#include "engine/values/config_routing.h"
#include "engine/values/defaults.h"
#include "tests/firmware/firmware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static foyer::test::Firmware* machine = new foyer::test::Firmware();
  (void)machine;
  if (size == 0) return 0;
  const foyer::ByteSpan rest(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: (void)foyer::ParseUserDefaultsImage(rest); break;
    case 1: {
      const foyer::String answer = foyer::Ucs2FromBytes(rest);
      (void)foyer::ValidateConfigResult(answer, false);
      (void)foyer::ValidateConfigResult(answer, true);
      for (const uint32_t width : {1u, 2u, 8u, 9u, 40u}) (void)foyer::DecodeNameValueAnswer(answer, u"Count", width);
      break;
    }
    default: {
      // ASCII is easier for the fuzzer to grow keys in.
      const foyer::String answer = foyer::ToUcs2(foyer::AsciiFromBytes(rest));
      (void)foyer::DecodeNameValueAnswer(answer, u"ID", 2);
      (void)foyer::DecodeNameValueAnswer(answer, u"Text", 12);
      break;
    }
  }
  return 0;
}
