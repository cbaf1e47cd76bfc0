// A default-store image as a damaged or hostile NVRAM would hold it: a well-formed image with the input laid over
// it, and the input's tail appended, so that the damage lands in real records.

#include "engine/values/nvar_store.h"

namespace {

using foyer::operator""_guid;
constexpr foyer::Guid kSetupGuid = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
constexpr foyer::Guid kOtherGuid = "4599D26F-1A11-49B8-B91F-858745CFF824"_guid;

foyer::ByteVector WellFormedImage() {
  foyer::NvarImageWriter writer;
  const uint8_t data[] = {1, 2, 3, 4, 5, 6, 7, 8};
  const size_t setup = writer.Add(u"Setup", kSetupGuid, data);
  writer.Add(u"Other", kOtherGuid, data, {.asciiName = false, .inlineGuid = true});
  writer.Add(u"S", kOtherGuid, {}, {.checksum = false});
  writer.Update(setup, {data, 3});
  writer.Update(setup, {data, 5});
  return writer.Build();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const foyer::ByteVector kBase = WellFormedImage();
  foyer::ByteVector image = kBase;
  for (size_t i = 0; i < size; ++i) {
    if (i < image.size()) {
      image[i] ^= data[i];
    } else {
      image.push_back(data[i]);
    }
  }
  const auto store = foyer::NvarStore::NvarInitStore(image);
  size_t records = 0;
  for (auto record = store.NvarFirstRecord(); record && records <= image.size();
       record = store.NvarNextRecord(*record)) {
    ++records;
  }
  for (const char16_t* name : {u"Setup", u"Other", u"S", u""}) {
    for (const foyer::Guid& guid : {kSetupGuid, kOtherGuid}) {
      size_t needed = 0;
      if (store.NvarGetVariable(name, &guid, &needed, nullptr) == foyer::EFI_BUFFER_TOO_SMALL) {
        foyer::ByteVector buffer(needed);
        store.NvarGetVariable(name, &guid, &needed, buffer.data());
      }
    }
  }
  return 0;
}
