// The setup database is a file of the firmware volume: whatever its bytes, loading it either refuses it or gives
// lists that a parse over the board's form set reads without leaving them. Inputs are either a whole database or,
// so that the fuzzer reaches past the header, changes to the board's own one.

#include "board/board.h"
#include "engine/expressions/expression.h"
#include "engine/forms/form_parser.h"
#include "engine/forms/setup_database.h"
#include "tests/firmware/firmware.h"
#include "tests/support/machine.h"

namespace foyer::test {
namespace {

constexpr uint8_t kWholeDatabase = 0;
constexpr size_t kChangeSize = 3;  // a u16 offset into the board's database, then the byte written there

ByteVector& BoardDatabase() {
  static ByteVector bytes;
  return bytes;
}

void Prepare() {
  static Firmware* firmware = nullptr;
  if (firmware != nullptr) return;
  firmware = new Firmware();
  LoadAssets(*firmware);
  if (Failed(firmware->StartImage(board::StartBoard))) Panic("the board did not start");
  if (Failed(LoadSetupDatabase())) Panic("the board's setup database did not load");
  BoardDatabase() = ToVector(Database().bytes);
}

// The first byte says what the rest is: a whole database, or changes to the board's (ending where it says).
ByteVector DatabaseOf(ByteSpan input) {
  if (input.empty() || input[0] == kWholeDatabase) return ToVector(input.empty() ? input : input.subspan(1));
  ByteVector database = BoardDatabase();
  const ByteSpan changes = input.subspan(1);
  for (size_t at = 0; at + kChangeSize <= changes.size(); at += kChangeSize) {
    const size_t offset = (changes[at] | changes[at + 1] << 8) % database.size();
    database[offset] = changes[at + 2];
  }
  database.resize(database.size() * input[0] / 0xFF);
  return database;
}

}  // namespace
}  // namespace foyer::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace foyer;
  test::Prepare();
  Result<Bytes> copy = Bytes::Copy(test::DatabaseOf({data, size}));
  if (!copy || Failed(ReadSetupDatabaseHeader(std::move(*copy), 0))) return 0;
  const SetupDatabase& database = Database();
  for (uint32_t number = 0; number <= database.pages.Count(); ++number) {
    (void)GetPageRecord(static_cast<uint16_t>(number));
  }
  for (uint32_t i = 0; i <= database.specialControls.Count(); ++i) database.SpecialControl(i);
  if (Succeeded(ParseAllFormSets())) {
    const EngineForms& forms = Forms();
    for (uint32_t number = 0; number < forms.pages.Count(); ++number) {
      const PageRecord* page = forms.pages.Page(static_cast<uint16_t>(number));
      for (uint32_t i = 0; page != nullptr && i < page->controlCount; ++i) {
        // The static controls' pointers were made from the database's offsets: they must lead into the package.
        if (const ControlRecord* control = forms.controls.At(page->ControlOffset(i)))
          EvaluateControlConditions(*control);
      }
    }
  }
  FreeParsedSetupData();
  return 0;
}
