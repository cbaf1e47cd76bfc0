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

// The accented letters of the Latin languages we ship, as they are written without accents.
struct PlainLetter {
  char16_t letter;
  const char16_t* plain;
};
constexpr PlainLetter kPlainLetters[] = {
    {u'\u00C4', u"Ae"}, {u'\u00D6', u"Oe"}, {u'\u00DC', u"Ue"}, {u'\u00E4', u"ae"}, {u'\u00F6', u"oe"},
    {u'\u00FC', u"ue"}, {u'\u00DF', u"ss"}, {u'\u00C0', u"A"},  {u'\u00C1', u"A"},  {u'\u00C2', u"A"},
    {u'\u00C7', u"C"},  {u'\u00C8', u"E"},  {u'\u00C9', u"E"},  {u'\u00CA', u"E"},  {u'\u00CB', u"E"},
    {u'\u00CD', u"I"},  {u'\u00CE', u"I"},  {u'\u00CF', u"I"},  {u'\u00D1', u"N"},  {u'\u00D3', u"O"},
    {u'\u00D4', u"O"},  {u'\u00D9', u"U"},  {u'\u00DA', u"U"},  {u'\u00DB', u"U"},  {u'\u00E0', u"a"},
    {u'\u00E1', u"a"},  {u'\u00E2', u"a"},  {u'\u00E7', u"c"},  {u'\u00E8', u"e"},  {u'\u00E9', u"e"},
    {u'\u00EA', u"e"},  {u'\u00EB', u"e"},  {u'\u00ED', u"i"},  {u'\u00EE', u"i"},  {u'\u00EF', u"i"},
    {u'\u00F1', u"n"},  {u'\u00F3', u"o"},  {u'\u00F4', u"o"},  {u'\u00F9', u"u"},  {u'\u00FA', u"u"},
    {u'\u00FB', u"u"},  {u'\u00FF', u"y"},  {u'\u0152', u"OE"}, {u'\u0153', u"oe"}, {u'\u00AB', u"\""},
    {u'\u00BB', u"\""}, {u'\u00A1', u""},   {u'\u00BF', u""},   {u'\u00A0', u" "},  {u'\u2019', u"'"},
};

String WithoutAccents(StringView text) {
  String plain;
  plain.reserve(text.size());
  for (const char16_t character : text) {
    const auto* found = std::find_if(std::begin(kPlainLetters), std::end(kPlainLetters),
                                     [character](const PlainLetter& entry) { return entry.letter == character; });
    if (found != std::end(kPlainLetters)) {
      plain += found->plain;
    } else {
      plain += character;
    }
  }
  return plain;
}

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
  const auto drawable = [out](const String& candidate) {
    return out == nullptr || out->TestString == nullptr || Succeeded(out->TestString(out, candidate.c_str()));
  };
  if (drawable(text)) return text;
  // A Latin text keeps its language, written as its readers write it without accents.
  if (const String plain = WithoutAccents(text); drawable(plain)) return plain;
  if (Result<String> english = HiiReadStringExactly(ResolveHiiHandle(handle), id, kDefaultLanguage)) return *english;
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
