// The setup database is a file of the firmware volume: whatever its bytes, loading it either refuses it or gives
// lists that a parse over the board's form set reads without leaving them.

#include "board/board.h"
#include "engine/forms/form_parser.h"
#include "engine/forms/setup_database.h"
#include "tests/firmware/firmware.h"

namespace foyer::test {
namespace {

void Prepare() {
  static Firmware* firmware = nullptr;
  if (firmware != nullptr) return;
  firmware = new Firmware();
  if (Failed(firmware->StartImage(board::StartBoard))) Panic("the board did not start");
}

}  // namespace
}  // namespace foyer::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace foyer;
  test::Prepare();
  Result<Bytes> copy = Bytes::Copy({data, size});
  if (!copy || Failed(UseSetupDatabase(std::move(*copy), 0))) return 0;
  const SetupDatabase& database = Database();
  for (uint32_t number = 0; number <= database.pages.Count(); ++number) {
    (void)GetPageRecord(static_cast<uint16_t>(number));
  }
  for (uint32_t i = 0; i <= database.specialControls.Count(); ++i) database.SpecialControl(i);
  if (Succeeded(ParseAllFormSets())) {
    const EngineForms& forms = Forms();
    for (uint32_t number = 0; number < forms.pages.Count(); ++number) {
      const PageRecord* page = forms.pages.Page(static_cast<uint16_t>(number));
      for (uint32_t i = 0; page != nullptr && i < page->controlCount; ++i) forms.controls.At(page->ControlOffset(i));
    }
  }
  FreeParsedSetupData();
  return 0;
}
