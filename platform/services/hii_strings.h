#pragma once

// HII strings of any package list, in the best language. Language codes are ASCII, in lists separated by ";".

#include <initializer_list>

#include "platform/base/result.h"
#include "platform/base/text.h"
#include "platform/uefi/hii.h"

namespace foyer {

inline constexpr std::string_view kDefaultLanguage = "en-US";

// Takes the next code off a list. Empty at its end.
std::string_view NextLanguageCode(std::string_view& list);

// The supported code that suits the first candidate that any suits, or an empty text.
std::string SelectBestLanguage(std::string_view supported, std::initializer_list<std::string_view> candidates);

// "PlatformLang", read again on request; the default language when it cannot be read.
std::string GetPlatformLanguageCached(bool refresh = false);

// Empty when the list has no strings.
std::string HiiGetSupportedLanguages(HiiHandle handle);

Result<String> HiiReadStringExactly(HiiHandle handle, StringId id, std::string_view language);
Result<String> HiiReadStringAnyLanguage(std::string_view supported, HiiHandle handle, StringId id);

// In the preferred language, else the platform's, else the default, else the list's first.
Result<String> HiiReadStringInLanguage(HiiHandle handle, StringId id, std::string_view preferred);

// In the platform's language as it is stored now.
Result<String> HiiReadString(HiiHandle handle, StringId id);

// Sets a string in exactly that language, or with id 0 creates one.
Result<StringId> HiiWriteString(HiiHandle handle, StringId id, std::string_view language, StringView text);

// Sets a string in every language of its package list, stopping at the first failure.
Status HiiWriteStringAllLanguages(HiiHandle handle, StringId id, StringView text);

// Unicode Collation 2, else its first version, else null.
UnicodeCollationProtocol* LocateUnicodeCollation();

}  // namespace foyer
