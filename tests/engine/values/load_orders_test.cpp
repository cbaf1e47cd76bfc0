#include "engine/values/load_orders.h"

#include "engine/values/save.h"
#include "postboot/boot/boot_options.h"
#include "tests/engine/values/values_fixture.h"

namespace foyer::test {
namespace {

constexpr uint16_t A = 1, B = 2, C = 3, D = 5, H = 4, M = 0xFFFF;

ByteVector Order(std::initializer_list<uint16_t> numbers) { return ToVector(ElementBytes(std::vector(numbers))); }

class LoadOrdersTest : public ValuesTest {
 protected:
  LoadOrdersTest() {
    std::vector<VariableRecord> records(kBootOrderVariable + 1, Placeholder());
    records[kBootOrderVariable] = Record(u"BootOrder", kGlobalVariableGuid, 0);
    UseVariables(records);
  }

  void Options(std::initializer_list<std::pair<uint16_t, uint32_t>> options) {
    BootOptions.records.clear();
    for (const auto& [number, attributes] : options) {
      BootOptions.records.push_back({.number = number, .attributes = attributes});
      const String name = FormatStringUnbounded(u"Boot%04X", number);
      ByteWriter option;
      option.Write(attributes).Write<uint16_t>(4).WriteUcs2String(u"Disk").Write<uint32_t>(0x0004FF7F);
      firmware.runtime.Set({name.c_str(), kGlobalVariableGuid}, kPersistentRuntime, option.View());
    }
    BootOrderDisabledMarker = M;
  }

  uint32_t StoredAttributes(uint16_t number) {
    const String name = FormatStringUnbounded(u"Boot%04X", number);
    return ReadAt<uint32_t>(firmware.runtime.Get({name.c_str(), kGlobalVariableGuid}), 0).ValueOr(0);
  }
};

TEST_F(LoadOrdersTest, AnEditMovesOrDisablesAPositionAndKeepsHiddenOptionsLast) {
  Options({{A, 1}, {B, 1}, {C, 1}, {D, 0}, {H, 9}});  // D is inactive: its position shows disabled
  const struct {
    ByteVector before;
    uint32_t position;
    uint16_t value;
    ByteVector after;
  } cases[] = {
      {Order({A, B, C, M, H}), 0, M, Order({B, C, M, M, H})}, {Order({B, C, M, M, H}), 3, A, Order({B, C, A, M, H})},
      {Order({A, B, M, C, H}), 2, A, Order({B, A, M, C, H})}, {Order({A, B, C, M, H}), 0, C, Order({C, B, A, M, H})},
      {Order({A, B, C, M, H}), 1, B, Order({A, B, C, M, H})},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(*ApplyOrderEdit(LoadOptionKind::Boot, row.before, 2 * row.position, row.value), row.after)
        << row.position << " " << row.value;
  }
  EXPECT_EQ(ApplyOrderEdit(LoadOptionKind::Boot, Order({A, B, C, M, H}), 10, A).status(), EFI_INVALID_PARAMETER);
  EXPECT_EQ(ApplyOrderEdit(LoadOptionKind::Boot, Order({A, B, C, M, H}), 0, 0x77).status(), EFI_INVALID_PARAMETER);
}

TEST_F(LoadOrdersTest, AnInactiveOptionShowsDisabledAndSavingDisabledMakesItInactive) {
  Options({{A, 1}, {B, 0}, {C, 1}});
  firmware.runtime.Set({u"BootOrder", kGlobalVariableGuid}, kPersistentRuntime, Order({A, B, C}));
  ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  EXPECT_EQ(ToVector(CurrentValues()->Value(kBootOrderVariable)), Order({A, M, C}));

  // The user disables A and enables B in its place.
  ASSERT_EQ(SetVariableValueAs<uint16_t>(kBootOrderVariable, 0, M), EFI_SUCCESS);
  EXPECT_EQ(ToVector(CurrentValues()->Value(kBootOrderVariable)), Order({M, C, M}));
  ASSERT_EQ(SetVariableValueAs<uint16_t>(kBootOrderVariable, 4, B), EFI_SUCCESS);  // takes the first disabled place
  EXPECT_EQ(ToVector(CurrentValues()->Value(kBootOrderVariable)), Order({B, C, M}));
  EXPECT_EQ(SetVariableValueAs<uint16_t>(kBootOrderVariable, 6, A), EFI_INVALID_PARAMETER);

  ASSERT_TRUE(SaveChangesWithoutConfirm());
  EXPECT_EQ(firmware.runtime.Get({u"BootOrder", kGlobalVariableGuid}), Order({B, C, A}));
  EXPECT_EQ(StoredAttributes(A) & 1, 0u);
  EXPECT_EQ(StoredAttributes(B) & 1, 1u);
}

TEST_F(LoadOrdersTest, ASaveWithoutEnumeratedOptionsKeepsTheStoredOrder) {
  Options({});
  firmware.runtime.Set({u"BootOrder", kGlobalVariableGuid}, kPersistentRuntime, Order({A, B}));
  ASSERT_EQ(BuildVariableCache(), EFI_SUCCESS);
  ASSERT_TRUE(SaveChangesWithoutConfirm());
  EXPECT_EQ(firmware.runtime.Get({u"BootOrder", kGlobalVariableGuid}), Order({A, B}));
}

TEST_F(LoadOrdersTest, ADefaultOrderNamesEveryOptionOnce) {
  Options({{A, 1}, {B, 0}, {C, 1}, {H, 9}});
  EXPECT_EQ(NormalizeOrder(LoadOptionKind::Boot, Order({H, C, 0x77, C})), Order({C, A, M, H}));
}

TEST(LegacyOrderTest, DisabledDevicesAreMarkedAndAGroupThatDoesNotFitEndsTheWalk) {
  // Two groups {u32 type, u16 length counting itself, u16 entries}; the second claims more than the value holds.
  ByteWriter order;
  order.Write<uint32_t>(1).Write<uint16_t>(6).Write<uint16_t>(0x0003).Write<uint16_t>(0xFF01);
  order.Write<uint32_t>(2).Write<uint16_t>(40).Write<uint16_t>(0xFF02);
  ByteVector bytes = order.Take();
  MarkDisabledLegacyDevices(bytes, M);
  EXPECT_EQ(ReadAt<uint16_t>(bytes, 6).ValueOr(0), 0x0003);
  EXPECT_EQ(ReadAt<uint16_t>(bytes, 8).ValueOr(0), M);
  EXPECT_EQ(ReadAt<uint16_t>(bytes, 16).ValueOr(0), 0xFF02);  // never reached
}

}  // namespace
}  // namespace foyer::test
