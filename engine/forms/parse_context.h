#pragma once

// What one form set's parse shares between the form-set walk, the form bodies and the variable stores.

#include <vector>

#include "engine/forms/form_parser.h"
#include "engine/forms/ifr_walk.h"

namespace foyer {

struct VarStoreMapEntry {
  uint16_t storeId;
  uint32_t variable;
  uint64_t handle;
};

struct FormMapEntry {
  uint16_t formId;
  uint16_t parent;
  uint16_t page;
};

struct FormSetParse {
  FormSetRecord* record = nullptr;
  ByteSpan package;  // header included
  uint64_t handle = 0;
  Guid guid{};
  uint16_t classCode = 0;
  uint16_t subclass = 0;
  StringId title = 0;
  StringId help = 0;
  const uint8_t* formSetCondition = nullptr;  // a SUPPRESS_IF or GRAY_OUT_IF around whole forms
  std::vector<VarStoreMapEntry> varStores;
  std::vector<FormMapEntry> formMap;
  Status result = EFI_SUCCESS;

  HiiHandle Hii() const { return reinterpret_cast<HiiHandle>(handle); }
  const uint8_t* Address(size_t offset) const { return package.data() + offset; }
};

// -- Form bodies
// Parses the FORM or FORM_MAP at `offset` into the page being built; gives the offset after its END.
size_t ParseFormBody(FormSetParse& formSet, size_t offset, GrowableBuffer& page);
uint16_t LookupFormMapPage(const FormSetParse& formSet, uint16_t formId);
ControlType GetSelectionControlType(ByteSpan package, size_t checkbox);

// -- Variable stores
Status AddVarStoreVariable(FormSetParse& formSet, ByteSpan opcode);
uint32_t ResolveQuestionVariable(FormSetParse& formSet, uint16_t storeId, ByteSpan question);
uint32_t AddNonStorageVariable(FormSetParse& formSet, ByteSpan question);

// Whether a DISABLE_IF removes its scope from the parse; asked with DISABLE_IF conditions evaluated.
bool DisableIfRemovesScope(ByteSpan package, size_t at);

// -- Root entries: a submenu on the root page.
Status AppendRootEntry(uint64_t handle, uint16_t destination, const uint8_t* opcode);

}  // namespace foyer
