#include "platform/services/load_option.h"

#include "platform/base/format.h"

namespace foyer {

Result<LoadOption> ParseLoadOption(ByteSpan variable) {
  ByteReader in(variable);
  LoadOption option;
  const auto header = TRY(in.Read<LoadOptionHeader>());
  option.attributes = header.attributes;
  option.description = TRY(in.ReadUcs2String());
  const ByteSpan paths = TRY(in.Take(header.filePathListLength));
  auto path = DevicePath::Parse(paths);
  if (!path) return EFI_INVALID_PARAMETER;
  option.path = std::move(*path);
  option.pathBytes = ToVector(paths);
  option.optionalData = ToVector(in.Rest());
  return option;
}

ByteVector BuildLoadOption(uint32_t attributes, StringView description, const DevicePath& path, ByteSpan optionalData) {
  ByteWriter out;
  out.Write(LoadOptionHeader{attributes, static_cast<uint16_t>(path.View().size())})
      .WriteUcs2String(description)
      .Append(path.View())
      .Append(optionalData);
  return out.Take();
}

Result<KeyOption> ParseKeyOption(ByteSpan variable) {
  ByteReader in(variable);
  KeyOption option;
  option.header = TRY(in.Read<KeyOptionHeader>());
  for (size_t i = 0; i < option.header.KeyCount(); ++i) option.keys.push_back(TRY(in.Read<InputKey>()));
  return option;
}

String LoadOptionName(StringView prefix, uint16_t number) { return Format(u"%s%04X", prefix, number); }

}  // namespace foyer
