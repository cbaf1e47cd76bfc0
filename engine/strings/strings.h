#pragma once

#include <vector>

#include "platform/services/hii_strings.h"

namespace foyer {

// The program's own package list. Null when it could not be registered; its strings are then missing.
extern HiiHandle EngineHiiHandle;

// A handle of all ones stands for EngineHiiHandle in every string function.
HiiHandle ResolveHiiHandle(HiiHandle handle);

inline constexpr StringId kInvalidStringId = 0xFFFF;

struct LanguageRecord {
  std::string code;
  String displayName;
  StringId nameToken = 0;  // holds the display name in every language
};

// The platform's languages, in the order of "PlatformLangCodes".
extern std::vector<LanguageRecord> LanguageList;

// The language that GetHiiString reads in. Filled from "PlatformLang" on first need; setup rewrites it.
const std::string& CachedPlatformLang();
void SetCachedPlatformLang(std::string_view code);

// In the given language, else the current one, else English.
Result<String> GetHiiString(HiiHandle handle, StringId id, std::string_view language = {});

// As GetHiiString, with a missing string as the empty text.
inline String HiiText(HiiHandle handle, StringId id) { return GetHiiString(handle, id).ValueOr({}); }
inline String OwnText(StringId id) { return HiiText(EngineHiiHandle, id); }

// The string `id` of a package, already read as `text`, for the text console to draw in its own font: where that font
// lacks a letter of it, the text with its accented letters written plain, else the English string, rather than blanks.
String InConsoleFont(HiiHandle handle, StringId id, String text);
inline String ConsoleHiiText(HiiHandle handle, StringId id) { return InConsoleFont(handle, id, HiiText(handle, id)); }
// Our text in the current language, as the text console can draw it.
inline String ConsoleOwnText(StringId id) { return ConsoleHiiText(EngineHiiHandle, id); }

inline Result<String> GetHiiStringForLanguage(HiiHandle handle, std::string_view language, StringId id) {
  return HiiReadStringExactly(ResolveHiiHandle(handle), id, language);
}

inline std::string GetSupportedLanguages(HiiHandle handle) {
  return HiiGetSupportedLanguages(ResolveHiiHandle(handle));
}

// Writes in the list's best match for the language; id 0 creates a string. Gives the id, or kInvalidStringId.
StringId SetStringForLanguage(HiiHandle handle, StringId id, std::string_view language, StringView text);

// These write in every language of LanguageList. An id is never given back, so reuse one where texts change often.
StringId NewStringAllLanguages(HiiHandle handle, StringView text);
StringId SetStringAllLanguages(HiiHandle handle, StringId id, StringView text);
void ClearStringAllLanguages(HiiHandle handle, StringId id);

// A string of this text that nobody rewrites: made once a boot under the handle and given again while it still holds
// the text. A package keeps every string made in it until the boot ends, and every look-up walks the package, so
// texts that each setup entry names afresh must not make new ones.
StringId SharedStringId(HiiHandle handle, StringView text);

}  // namespace foyer
