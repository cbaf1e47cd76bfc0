#include "engine/expressions/expression.h"
#include "engine/expressions/stack.h"

namespace foyer {
namespace {

// Far deeper than any form set nests its scopes.
constexpr size_t kMaxOpenScopes = 4096;

BoundedStack<uint8_t, kMaxOpenScopes> ScopeStack;

}  // namespace

Status PushScope(uint8_t opcode) { return ScopeStack.Push(opcode); }

Result<uint8_t> PopScope() { return ScopeStack.Pop(); }

std::vector<uint8_t> CopyScopeStack() { return ScopeStack.Entries(); }

void RestoreScopeStack(std::vector<uint8_t> entries) { ScopeStack.Replace(std::move(entries)); }

}  // namespace foyer
