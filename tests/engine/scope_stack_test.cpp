#include "engine/expressions/expression.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

using ScopeStackTest = FirmwareTest;

TEST_F(ScopeStackTest, ScopesPopInReverseAndAnEmptyOrOverfullStackFailsCleanly) {
  EXPECT_EQ(PopScope().status(), EFI_ACCESS_DENIED);
  ASSERT_EQ(PushScope(0x0A), EFI_SUCCESS);
  ASSERT_EQ(PushScope(0x05), EFI_SUCCESS);
  const std::vector<uint8_t> saved = CopyScopeStack();
  EXPECT_EQ(*PopScope(), 0x05);
  RestoreScopeStack(saved);
  EXPECT_EQ(*PopScope(), 0x05);
  EXPECT_EQ(*PopScope(), 0x0A);

  Status status = EFI_SUCCESS;
  size_t pushed = 0;
  while (pushed < 100000 && Succeeded(status = PushScope(0x01))) ++pushed;
  EXPECT_EQ(status, EFI_OUT_OF_RESOURCES);
  EXPECT_LT(pushed, 100000u);
  RestoreScopeStack({});
}

}  // namespace
}  // namespace foyer::test
