#include "engine/strings/strings.h"

#include <algorithm>

#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "platform/uefi/console.h"

namespace foyer {
namespace {

constexpr size_t kMaxLanguageCodeLength = 39;

std::string platformLang;

struct SharedString {
  HiiHandle handle;
  StringId id;
  String text;
};
std::vector<SharedString> sharedStrings;

}  // namespace

HiiHandle EngineHiiHandle = nullptr;
std::vector<LanguageRecord> LanguageList;

HiiHandle ResolveHiiHandle(HiiHandle handle) {
  return reinterpret_cast<uintptr_t>(handle) == UINTPTR_MAX ? EngineHiiHandle : handle;
}

const std::string& CachedPlatformLang() {
  if (platformLang.empty()) {
    if (const auto stored = ReadVariableAlloc(kPlatformLangVariable)) SetCachedPlatformLang(AsciiFromBytes(*stored));
  }
  return platformLang;
}

void SetCachedPlatformLang(std::string_view code) { platformLang = code.substr(0, kMaxLanguageCodeLength); }

Result<String> GetHiiString(HiiHandle handle, StringId id, std::string_view language) {
  handle = ResolveHiiHandle(handle);
  if (language.empty()) language = CachedPlatformLang();
  if (!language.empty()) {
    if (auto text = HiiReadStringInLanguage(handle, id, language)) return text;
  }
  return HiiReadStringExactly(handle, id, kDefaultLanguage);
}

String InConsoleFont(HiiHandle handle, StringId id, String text) {
  SimpleTextOutputProtocol* out = System().conOut;
  if (out != nullptr && out->TestString != nullptr && Failed(out->TestString(out, text.c_str()))) {
    if (Result<String> english = HiiReadStringExactly(ResolveHiiHandle(handle), id, kDefaultLanguage)) return *english;
  }
  return text;
}

StringId SetStringForLanguage(HiiHandle handle, StringId id, std::string_view language, StringView text) {
  const std::string match = SelectBestLanguage(GetSupportedLanguages(handle), {language});
  if (match.empty()) return kInvalidStringId;
  return HiiWriteString(ResolveHiiHandle(handle), id, match, text).ValueOr(kInvalidStringId);
}

StringId NewStringAllLanguages(HiiHandle handle, StringView text) {
  if (LanguageList.empty()) return kInvalidStringId;
  StringId id = SetStringForLanguage(handle, 0, LanguageList.front().code, text);

  // A language that refuses the id gets a new one, which the others then have to take; each may ask for that once.
  std::vector<uint8_t> mayRestart(LanguageList.size(), true);
  size_t creator = 0;
  for (size_t i = 1; i < LanguageList.size(); ++i) {
    const std::string& code = LanguageList[i].code;
    if (i == creator || SetStringForLanguage(handle, id, code, text) != kInvalidStringId || !mayRestart[i]) continue;
    const StringId created = SetStringForLanguage(handle, 0, code, text);
    if (created == kInvalidStringId) continue;
    id = created;
    mayRestart[i] = false;
    creator = std::exchange(i, 0);
  }
  return id;
}

StringId SetStringAllLanguages(HiiHandle handle, StringId id, StringView text) {
  for (const LanguageRecord& language : LanguageList) {
    const StringId written = SetStringForLanguage(handle, id, language.code, text);
    if (written != kInvalidStringId) id = written;
  }
  return id;
}

void ClearStringAllLanguages(HiiHandle handle, StringId id) { SetStringAllLanguages(handle, id, {}); }

StringId SharedStringId(HiiHandle handle, StringView text) {
  if (LanguageList.empty()) return kInvalidStringId;
  auto known = std::find_if(sharedStrings.begin(), sharedStrings.end(),
                            [&](const SharedString& shared) { return shared.handle == handle && shared.text == text; });
  // The handle may have come back for another package list, where the id holds something else.
  if (known != sharedStrings.end() && GetHiiString(handle, known->id, LanguageList.front().code).ValueOr({}) == text)
    return known->id;
  const StringId id = NewStringAllLanguages(handle, text);
  if (id == kInvalidStringId) return id;
  if (known != sharedStrings.end()) {
    known->id = id;
  } else {
    sharedStrings.push_back({handle, id, String(text)});
  }
  return id;
}

}  // namespace foyer
