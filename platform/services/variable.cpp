#include "platform/services/variable.h"

#include "platform/services/system.h"

namespace foyer {

Result<Bytes> ReadVariableAlloc(const VariableName& variable, uint32_t* attributes) {
  Bytes value;
  TRY(GetVariableGrowBuffer(variable, value, attributes));
  return value;
}

Status GetVariableGrowBuffer(const VariableName& variable, Bytes& buffer, uint32_t* attributes) {
  size_t size = buffer.size();
  const auto read = [&] {
    return Runtime().GetVariable(variable.name, &variable.guid, attributes, &size, buffer.data());
  };
  Status status = read();
  if (status == EFI_BUFFER_TOO_SMALL) {
    buffer = TRY(Bytes::Allocate(size));
    status = read();
  }
  TRY(status);
  return buffer.Resize(size);
}

Status WriteVariable(const VariableName& variable, uint32_t attributes, ByteSpan value) {
  return Runtime().SetVariable(variable.name, &variable.guid, attributes, value.size(), value.data());
}

Status DeleteVariable(const VariableName& variable) { return WriteVariable(variable, 0, {}); }

bool VariableExists(const VariableName& variable) {
  size_t size = 0;
  return Runtime().GetVariable(variable.name, &variable.guid, nullptr, &size, nullptr) == EFI_BUFFER_TOO_SMALL;
}

}  // namespace foyer
