// The string and font protocols of the HII database.

#include <algorithm>

#include "platform/services/protocol.h"
#include "tests/firmware/firmware.h"

namespace foyer::test {
namespace {

constexpr size_t kStringBlocksOffsetField = 8;
constexpr size_t kLanguageField = 46;
constexpr uint8_t kUcs2Block = 0x14;
constexpr uint8_t kSkipBlock = 0x21;
constexpr char16_t kFirstWideCharacter = 0x2E80;

HiiDatabase& Self() { return Firmware::Current().hii; }

// Compares the codes exactly. The pointer goes into the list's vector, so adding a language can
// invalidate it.
HiiDatabase::StringPackage* FindLanguage(HiiDatabase::PackageList& list, const char* language) {
  for (auto& package : list.strings) {
    if (package.language == language) return &package;
  }
  return nullptr;
}

uint16_t GlyphWidth(char16_t character) { return character >= kFirstWideCharacter ? 2 * kGlyphWidth : kGlyphWidth; }

// The image and its pixels are two separate pool blocks. Both are released from their owners only
// once both allocations have succeeded; from then on the caller has to free them.
Result<ImageOutput*> NewImage(uint16_t width) {
  Bytes pixels = TRY(Bytes::Allocate(width * kGlyphHeight * sizeof(BltPixel)));
  Bytes image = TRY(Bytes::Allocate(sizeof(ImageOutput)));
  return new (image.Release()) ImageOutput{width, kGlyphHeight, {reinterpret_cast<BltPixel*>(pixels.Release())}};
}

}  // namespace

// Ids are not stored in the package but follow from the position of each block. The package must
// be complete and end with a block of another type, because the reads have no fallback.
void HiiDatabase::ReadStringPackage(PackageList& list, ByteSpan package) {
  StringPackage& strings =
      list.strings.emplace_back(StringPackage{AsciiFromBytes(package.subspan(kLanguageField)), {}});
  ByteReader in(package.subspan(*ReadAt<uint32_t>(package, kStringBlocksOffsetField)));
  for (StringId id = 1;;) {
    const uint8_t block = *in.Read<uint8_t>();
    if (block == kSkipBlock) {
      // A skip leaves a gap in the ids: a text, a skip of 3 and another text get the ids 1 and 5.
      id += *in.Read<uint16_t>();
    } else if (block == kUcs2Block) {
      // All languages of a list share one id range, so the highest id of any package counts.
      // NewString continues from there.
      list.lastStringId = std::max(list.lastStringId, id);
      strings.texts[id++] = *in.ReadUcs2String();
    } else {
      return;
    }
  }
}

void HiiDatabase::InstallStrings() {
  strings_.NewString = Efi([](auto*, HiiHandle handle, StringId* id, const char* language, const char16_t*,
                              const char16_t* text, const void*) {
    PackageList* list = Self().Find(handle);
    if (list == nullptr) return EFI_NOT_FOUND;
    // Checked before the increment, which would otherwise wrap to 0, an id that GetString and
    // SetString reject.
    if (list->lastStringId == UINT16_MAX) return EFI_OUT_OF_RESOURCES;
    if (FindLanguage(*list, language) == nullptr) list->strings.push_back({language, {}});
    *id = ++list->lastStringId;
    // The new id exists in every language of the list, with an empty text in the others. A
    // language added just now still lacks the older ids, so GetString answers EFI_INVALID_LANGUAGE
    // for those.
    for (StringPackage& package : list->strings) package.texts[*id] = package.language == language ? text : u"";
    return EFI_SUCCESS;
  });
  strings_.GetString =
      Efi([](auto*, const char* language, HiiHandle handle, StringId id, char16_t* text, size_t* size, void**) {
        // A null buffer is accepted only with a size of 0, which is how a caller asks for the
        // size.
        if (id == 0 || handle == nullptr || (text == nullptr && *size != 0)) return EFI_INVALID_PARAMETER;
        PackageList* list = Self().Find(handle);
        if (list == nullptr) return EFI_NOT_FOUND;
        const auto hasIt = [id](const StringPackage& package) { return package.texts.contains(id); };
        const StringPackage* package = FindLanguage(*list, language);
        if (package != nullptr && hasIt(*package))
          return AnswerSized(TerminatedBytes(package->texts.at(id)), size, text);
        // Tells an id that exists only in other languages from one that exists in none.
        return std::any_of(list->strings.begin(), list->strings.end(), hasIt) ? EFI_INVALID_LANGUAGE : EFI_NOT_FOUND;
      });
  strings_.SetString =
      Efi([](auto*, HiiHandle handle, StringId id, const char* language, const char16_t* text, const void*) {
        if (id == 0 || handle == nullptr) return EFI_INVALID_PARAMETER;
        PackageList* list = Self().Find(handle);
        StringPackage* package = list != nullptr ? FindLanguage(*list, language) : nullptr;
        // The id is compared with the highest one in use, not looked up, so a text can also be set
        // for an id that a skip block left out.
        if (package == nullptr || id > list->lastStringId) return EFI_NOT_FOUND;
        if (Self().readOnlyLanguages.contains(language)) return EFI_OUT_OF_RESOURCES;
        package->texts[id] = text;
        return EFI_SUCCESS;
      });
  strings_.GetLanguages = Efi([](auto*, HiiHandle handle, char* languages, size_t* size) {
    const PackageList* list = Self().Find(handle);
    if (list == nullptr || list->strings.empty()) return EFI_NOT_FOUND;
    std::string codes;
    // Joined with semicolons and none at the end, as in "en-US;fr-FR".
    for (const StringPackage& package : list->strings) codes += (codes.empty() ? "" : ";") + package.language;
    return AnswerSized(TerminatedBytes(codes), size, languages);
  });
  InstallProtocol(strings_);
}

void HiiDatabase::InstallFont() {
  font_.GetGlyph = Efi([](auto*, char16_t character, const FontDisplayInfo*, ImageOutput** image, size_t*) {
    if (*image != nullptr) return EFI_INVALID_PARAMETER;
    // The image pointer stays null with this warning, so callers must check for it and not just
    // for errors.
    if (Self().missingGlyphs.contains(character)) return EFI_WARN_UNKNOWN_GLYPH;
    *image = TRY(NewImage(GlyphWidth(character)));
    return EFI_SUCCESS;
  });
  font_.StringToImage = Efi([](auto*, uint32_t, const char16_t* text, const FontDisplayInfo*, ImageOutput** image,
                               size_t, size_t, HiiRowInfo** rows, size_t* rowCount, size_t*) {
    // Recorded before the allocations, so a text is listed even when its drawing then fails for
    // lack of memory.
    const StringView drawn = Self().drawnTexts.emplace_back(text);
    uint16_t width = 0;
    // One narrow and one wide character together take three times kGlyphWidth.
    for (const char16_t character : drawn) width += GlyphWidth(character);
    // An image from the caller is used as it is. No pixels are drawn in either case; only the
    // sizes are real.
    if (*image == nullptr) *image = TRY(NewImage(width));
    // The whole text counts as a single row, whatever its width, and the row information is a pool
    // copy for the caller to free.
    if (rows != nullptr)
      *rows = reinterpret_cast<HiiRowInfo*>(
          TRY(Bytes::Copy(BytesOf(HiiRowInfo{0, drawn.size(), kGlyphHeight, width, 0}))).Release());
    if (rowCount != nullptr) *rowCount = 1;
    return EFI_SUCCESS;
  });
  InstallProtocol(font_);
}

}  // namespace foyer::test
