#include "platform/services/hii_strings.h"

#include <algorithm>

#include "platform/services/protocol.h"
#include "platform/services/variable.h"

namespace foyer {
namespace {

// A lookup walks the whole package, so a first guess that nearly always fits halves the cost of a read.
constexpr size_t kUsualTextLength = 256;

HiiStringProtocol* stringProtocol = nullptr;
std::string platformLanguage;

Result<HiiStringProtocol*> StringProtocol() {
  if (stringProtocol == nullptr) stringProtocol = TRY(RequireProtocol<HiiStringProtocol>());
  return stringProtocol;
}

std::string_view MatchLanguage(std::string_view supported, std::string_view candidate) {
  std::string_view best;
  while (!supported.empty()) {
    const std::string_view code = NextLanguageCode(supported);
    const size_t agreed =
        std::mismatch(candidate.begin(), candidate.end(), code.begin(), code.end()).first - candidate.begin();
    if (agreed == 0) continue;
    if (agreed == candidate.size()) return code;
    if (candidate.find('-') <= agreed) best = code;
  }
  return best;
}

}  // namespace

std::string_view NextLanguageCode(std::string_view& list) {
  const std::string_view code = list.substr(0, list.find(';'));
  list.remove_prefix(std::min(list.size(), code.size() + 1));
  return code;
}

std::string SelectBestLanguage(std::string_view supported, std::initializer_list<std::string_view> candidates) {
  for (const std::string_view candidate : candidates) {
    if (const std::string_view code = MatchLanguage(supported, candidate); !code.empty()) return std::string(code);
  }
  return {};
}

std::string GetPlatformLanguageCached(bool refresh) {
  if (refresh || platformLanguage.empty()) {
    const auto stored = ReadVariableAlloc(kPlatformLangVariable);
    platformLanguage = stored ? AsciiFromBytes(*stored) : std::string(kDefaultLanguage);
  }
  return platformLanguage;
}

std::string HiiGetSupportedLanguages(HiiHandle handle) {
  const auto protocol = StringProtocol();
  if (!protocol) return {};
  const auto list = ReadSized([&](size_t* size, void* buffer) {
    char none = 0;
    return (*protocol)->GetLanguages(*protocol, handle, buffer != nullptr ? static_cast<char*>(buffer) : &none, size);
  });
  return list ? AsciiFromBytes(*list) : std::string();
}

Result<String> HiiReadStringExactly(HiiHandle handle, StringId id, std::string_view language) {
  auto* protocol = TRY(StringProtocol());
  const std::string code(language);
  char16_t usual[kUsualTextLength];
  size_t size = sizeof(usual);
  const Status status = protocol->GetString(protocol, code.c_str(), handle, id, usual, &size, nullptr);
  if (Succeeded(status)) return Ucs2FromBytes(BytesAt(usual, std::min(size, sizeof(usual))));
  if (status != EFI_BUFFER_TOO_SMALL) return status;

  Bytes text = TRY(Bytes::Allocate(size));
  TRY(protocol->GetString(protocol, code.c_str(), handle, id, reinterpret_cast<char16_t*>(text.data()), &size,
                          nullptr));
  return Ucs2FromBytes(text);
}

Result<String> HiiReadStringAnyLanguage(std::string_view supported, HiiHandle handle, StringId id) {
  while (!supported.empty()) {
    auto text = HiiReadStringExactly(handle, id, NextLanguageCode(supported));
    if (text.status() != EFI_INVALID_LANGUAGE) return text;
  }
  return EFI_INVALID_LANGUAGE;
}

Result<String> HiiReadStringInLanguage(HiiHandle handle, StringId id, std::string_view preferred) {
  const std::string supported = HiiGetSupportedLanguages(handle);
  std::string_view list = supported;
  const std::string language =
      SelectBestLanguage(supported, {preferred, GetPlatformLanguageCached(), kDefaultLanguage, NextLanguageCode(list)});
  if (language.empty()) return EFI_NOT_FOUND;
  auto text = HiiReadStringExactly(handle, id, language);
  if (text.status() == EFI_INVALID_LANGUAGE) return HiiReadStringAnyLanguage(supported, handle, id);
  return text;
}

Result<String> HiiReadString(HiiHandle handle, StringId id) {
  return HiiReadStringInLanguage(handle, id, GetPlatformLanguageCached(true));
}

Result<StringId> HiiWriteString(HiiHandle handle, StringId id, std::string_view language, StringView text) {
  auto* protocol = TRY(StringProtocol());
  const std::string code(language);
  String terminated(text);
  const Status status =
      id == 0 ? protocol->NewString(protocol, handle, &id, code.c_str(), nullptr, terminated.c_str(), nullptr)
              : protocol->SetString(protocol, handle, id, code.c_str(), terminated.c_str(), nullptr);
  ZeroAndFreeString(terminated);  // Passwords reach their drivers as strings too.
  TRY(status);
  return id;
}

Status HiiWriteStringAllLanguages(HiiHandle handle, StringId id, StringView text) {
  const std::string supported = HiiGetSupportedLanguages(handle);
  if (supported.empty()) return EFI_NOT_FOUND;
  if (id == 0) return EFI_INVALID_PARAMETER;
  for (std::string_view list = supported; !list.empty();) TRY(HiiWriteString(handle, id, NextLanguageCode(list), text));
  return EFI_SUCCESS;
}

UnicodeCollationProtocol* LocateUnicodeCollation() {
  auto* collation = LocateProtocol<UnicodeCollationProtocol>();
  return collation != nullptr ? collation
                              : LocateProtocol<UnicodeCollationProtocol>(UnicodeCollationProtocol::kFirstVersionGuid);
}

}  // namespace foyer
