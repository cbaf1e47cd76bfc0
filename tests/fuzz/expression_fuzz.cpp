// IFR expressions come from other drivers' form sets: whatever the bytes, evaluating them stays inside them, ends,
// and leaves no stack or allocation behind.

#include "engine/expressions/expression.h"
#include "engine/strings/strings.h"
#include "platform/services/hii_packages.h"
#include "strings/foyer.h"
#include "tests/firmware/firmware.h"

namespace foyer::test {
namespace {

// Treats up to the first 48 offsets of the input as the start of an expression, once plainly and
// once as a rule, and panics if a reported length leaves the input or a failed evaluation leaves a
// value. The evaluator's questions, rules and stores are answered by an environment made afresh
// for each input, so what one expression writes to a store is still there for the next start
// offset.
constexpr size_t kStoreSize = 32;
constexpr size_t kStartsTried = 48;

// Questions and stores answer from small tables; rules lie anywhere in the input, so they nest and refer in circles.
class FuzzEnvironment final : public ExpressionEnvironment {
 public:
  explicit FuzzEnvironment(ByteSpan ifr) : ifr_(ifr) {}

  Result<ExpressionValue> GetQuestionValue(uint16_t id, uint16_t, const uint8_t*) override {
    // The answer depends on the id alone: 10 is not found, 8 gives 1. Values set through
    // SetQuestionValue are dropped and never change it.
    if (id % 5 == 0) return EFI_NOT_FOUND;
    return ExpressionValue::OfNumber(IfrType::Uint64, id % 7);
  }
  Status SetQuestionValue(uint16_t, uint16_t, const ExpressionValue&) override { return EFI_SUCCESS; }
  Result<ExpressionSite> FindRule(uint8_t id, uint16_t) override {
    // The empty check also keeps the modulo below from dividing by zero. With 20 bytes of input,
    // rule 7 starts at offset 7, rule 25 at offset 5, and rule 9 is not found.
    if (ifr_.empty() || id % 3 == 0) return EFI_NOT_FOUND;
    return ExpressionSite{.ifr = ifr_, .start = id % ifr_.size(), .rule = true, .handle = EngineHiiHandle};
  }
  std::optional<uint16_t> FindPageByFormSetGuid(const Guid& guid) override {
    if (guid.data1 % 2 == 0) return std::nullopt;
    return 1;
  }
  std::vector<uint16_t> FindPagesByDevicePath(StringView path) override {
    return std::vector<uint16_t>(path.size() % 3);
  }
  std::optional<StoreAccess> FindStore(HiiHandle, uint16_t id) override {
    // This bound keeps the id inside both the four flags and the four stores. The read and write
    // below index the stores without a check of their own.
    if (id >= 4) return std::nullopt;
    static constexpr uint32_t kFlags[] = {0, 0x1000, 0x2000, 0x0002};
    return StoreAccess{id, kFlags[id]};
  }
  Status ReadVariable(uint32_t variable, uint32_t offset, MutableByteSpan bytes) override {
    const ByteSpan from = TRY(Slice(stores_[variable], offset, bytes.size()));
    CopyBytes(bytes, from);
    return EFI_SUCCESS;
  }
  Status WriteVariable(uint32_t variable, uint32_t offset, ByteSpan bytes) override {
    // Called for its range check alone, which must come before the subspan: 4 bytes at offset 30
    // would end at 34, past the 32-byte store.
    TRY(Slice(stores_[variable], offset, bytes.size()));
    CopyBytes(MutableByteSpan(stores_[variable]).subspan(offset), bytes);
    return EFI_SUCCESS;
  }

 private:
  // A view, not a copy: the bytes behind it must outlive the environment.
  ByteSpan ifr_;
  uint8_t stores_[4][kStoreSize] = {};
};

void Prepare() {
  static Firmware* firmware = nullptr;
  if (firmware != nullptr) return;
  firmware = new Firmware();
  EngineHiiHandle = *AddHiiPackageList(str::PackageList());
  LanguageList = {{"en-US"}, {"fr-FR"}};
}

}  // namespace
}  // namespace foyer::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace foyer;
  test::Prepare();
  // A copy of exactly that size, so that any read past the end is caught.
  const std::vector<uint8_t> bytes(data, data + size);
  const ByteSpan ifr(bytes);
  test::FuzzEnvironment environment(ifr);
  for (size_t start = 0; start < std::min(ifr.size(), test::kStartsTried); ++start) {
    for (const bool rule : {false, true}) {
      const ExpressionSite site{
          .ifr = ifr, .start = start, .rule = rule, .handle = EngineHiiHandle, .page = 1, .questionId = 1};
      ExpressionValue value;
      size_t length = 0;
      const Status status = EvaluateExpression(site, environment, value, length);
      // Ending exactly at the end is fine: in 8 bytes, start 5 may report length 3, but 4 panics.
      if (start + length > ifr.size()) Panic("an expression's length runs past its bytes");
      if (Failed(status) && value.type != IfrType::Other) Panic("a failed evaluation gave a value");
      EvaluateReadWriteExpression(site, environment);
    }
    if (start + GetConditionExpressionLength(ifr, start) > ifr.size()) Panic("a condition runs past its bytes");
    IsDisableIfTrueAtParse(ifr, start);
  }
  return 0;
}
