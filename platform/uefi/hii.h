#pragma once

#include "platform/uefi/graphics_output.h"

namespace foyer {

enum class HiiPackageType : uint8_t {
  All = 0,
  Guid = 1,
  Forms = 2,
  Strings = 4,
  Fonts = 5,
  Images = 6,
  SimpleFonts = 7,
  DevicePath = 8,
  End = 0xDF
};

struct [[gnu::packed]] HiiPackageHeader {
  uint32_t length : 24;  // with this header
  HiiPackageType type;
};
static_assert(sizeof(HiiPackageHeader) == 4);

struct [[gnu::packed]] HiiPackageListHeader {
  Guid guid;
  uint32_t length;  // with this header
};
static_assert(sizeof(HiiPackageListHeader) == 20);

// An image's own package list, on its image handle.
struct HiiPackageListProtocol {
  static constexpr Guid kGuid = "6A1EE763-D47A-43B4-AABE-EF1DE2AB56FC"_guid;
  HiiPackageListHeader header;
};

enum class HiiNotifyType : size_t { NewPack = 1, RemovePack = 2, ExportPack = 4, AddPack = 8 };
using HiiPackageNotify = Status(EFIAPI*)(HiiPackageType, const Guid* packageGuid, const HiiPackageHeader*, HiiHandle,
                                         HiiNotifyType);

struct HiiDatabaseProtocol {
  static constexpr Guid kGuid = "EF9FC172-A1B2-4693-B327-6D32FC416042"_guid;
  Status(EFIAPI* NewPackageList)(HiiDatabaseProtocol*, const HiiPackageListHeader*, Handle driver, HiiHandle* handle);
  Status(EFIAPI* RemovePackageList)(HiiDatabaseProtocol*, HiiHandle);
  Status(EFIAPI* UpdatePackageList)(HiiDatabaseProtocol*, HiiHandle, const HiiPackageListHeader*);
  Status(EFIAPI* ListPackageLists)(HiiDatabaseProtocol*, HiiPackageType, const Guid* packageGuid, size_t* size,
                                   HiiHandle* handles);
  Status(EFIAPI* ExportPackageLists)(HiiDatabaseProtocol*, HiiHandle, size_t* size, void* buffer);
  Status(EFIAPI* RegisterPackageNotify)(HiiDatabaseProtocol*, HiiPackageType, const Guid* packageGuid, HiiPackageNotify,
                                        HiiNotifyType, Handle* registration);
  Status(EFIAPI* UnregisterPackageNotify)(HiiDatabaseProtocol*, Handle registration);
  UnusedSlot FindKeyboardLayouts, GetKeyboardLayout, SetKeyboardLayout;
  Status(EFIAPI* GetPackageListHandle)(HiiDatabaseProtocol*, HiiHandle, Handle* driver);
};

struct HiiStringProtocol {
  static constexpr Guid kGuid = "0FD96974-23AA-4CDC-B9CB-98D17750322A"_guid;
  Status(EFIAPI* NewString)(HiiStringProtocol*, HiiHandle, StringId* id, const char* language,
                            const char16_t* languageName, const char16_t* text, const void* font);
  Status(EFIAPI* GetString)(HiiStringProtocol*, const char* language, HiiHandle, StringId, char16_t* text, size_t* size,
                            void** font);
  Status(EFIAPI* SetString)(HiiStringProtocol*, HiiHandle, StringId, const char* language, const char16_t* text,
                            const void* font);
  Status(EFIAPI* GetLanguages)(HiiStringProtocol*, HiiHandle, char* languages, size_t* size);
  UnusedSlot GetSecondaryLanguages;
};

inline constexpr size_t kGlyphWidth = 8;
inline constexpr size_t kGlyphHeight = 19;
inline constexpr char16_t kNarrowCharMarker = 0xFFF0;
inline constexpr char16_t kWideCharMarker = 0xFFF1;

struct ImageOutput {
  uint16_t width, height;
  union {
    BltPixel* bitmap;
    GraphicsOutputProtocol* screen;
  };
};

struct FontDisplayInfo {
  BltPixel foreground, background;
  uint32_t infoMask;
  uint32_t fontStyle;
  uint16_t fontSize;
  char16_t fontName[1];
};

struct HiiRowInfo {
  size_t startIndex, endIndex, lineHeight, lineWidth, baselineOffset;
};

enum HiiOutFlags : uint32_t {
  EFI_HII_OUT_FLAG_CLIP = 0x01,
  EFI_HII_OUT_FLAG_WRAP = 0x02,
  EFI_HII_OUT_FLAG_CLIP_CLEAN_Y = 0x04,
  EFI_HII_OUT_FLAG_CLIP_CLEAN_X = 0x08,
  EFI_HII_OUT_FLAG_TRANSPARENT = 0x10,
  EFI_HII_IGNORE_IF_NO_GLYPH = 0x20,
  EFI_HII_IGNORE_LINE_BREAK = 0x40,
  EFI_HII_DIRECT_TO_SCREEN = 0x80,
};

struct HiiFontProtocol {
  static constexpr Guid kGuid = "E9CA4775-8657-47FC-97E7-7ED65A084324"_guid;
  Status(EFIAPI* StringToImage)(HiiFontProtocol*, uint32_t flags, const char16_t* text, const FontDisplayInfo*,
                                ImageOutput** image, size_t x, size_t y, HiiRowInfo** rows, size_t* rowCount,
                                size_t* columns);
  UnusedSlot StringIdToImage;
  // The caller frees the image and its bitmap.
  Status(EFIAPI* GetGlyph)(HiiFontProtocol*, char16_t, const FontDisplayInfo*, ImageOutput** image, size_t* baseline);
  UnusedSlot GetFontInfo;
};

struct HiiConfigRoutingProtocol {
  static constexpr Guid kGuid = "587E72D7-CC50-4F79-8209-CA291FC1A10F"_guid;
  Status(EFIAPI* ExtractConfig)(HiiConfigRoutingProtocol*, const char16_t* request, const char16_t** progress,
                                char16_t** results);
  Status(EFIAPI* ExportConfig)(HiiConfigRoutingProtocol*, char16_t** results);
  Status(EFIAPI* RouteConfig)(HiiConfigRoutingProtocol*, const char16_t* configuration, const char16_t** progress);
  Status(EFIAPI* BlockToConfig)(HiiConfigRoutingProtocol*, const char16_t* request, const uint8_t* block, size_t size,
                                char16_t** configuration, const char16_t** progress);
  Status(EFIAPI* ConfigToBlock)(HiiConfigRoutingProtocol*, const char16_t* configuration, uint8_t* block, size_t* size,
                                const char16_t** progress);
  UnusedSlot GetAltConfig;
};

enum class BrowserAction : size_t {
  Changing,
  Changed,
  Retrieve,
  FormOpen,
  FormClose,
  Submitted,
  DefaultStandard = 0x1000,
  DefaultManufacturing,
  DefaultSafe
};

enum class BrowserActionRequest : size_t {
  None,
  Reset,
  Submit,
  Exit,
  FormSubmitExit,
  FormDiscardExit,
  FormApply,
  FormDiscard,
  Reconnect
};

union IfrTypeValue;

struct HiiConfigAccessProtocol {
  static constexpr Guid kGuid = "330D4706-F2A0-4E4F-A369-B66FA8D54385"_guid;
  Status(EFIAPI* ExtractConfig)(HiiConfigAccessProtocol*, const char16_t* request, const char16_t** progress,
                                char16_t** results);
  Status(EFIAPI* RouteConfig)(HiiConfigAccessProtocol*, const char16_t* configuration, const char16_t** progress);
  Status(EFIAPI* Callback)(HiiConfigAccessProtocol*, BrowserAction, uint16_t questionId, uint8_t type,
                           IfrTypeValue* value, BrowserActionRequest* request);
};

struct ScreenDescriptor {
  size_t leftColumn, rightColumn, topRow, bottomRow;
};

struct FormBrowser2Protocol {
  static constexpr Guid kGuid = "B9D4C360-BCFB-4F9B-9298-53C136982258"_guid;
  Status(EFIAPI* SendForm)(FormBrowser2Protocol*, HiiHandle* handles, size_t count, const Guid* formSet,
                           uint16_t formId, const ScreenDescriptor*, BrowserActionRequest* request);
  Status(EFIAPI* BrowserCallback)(FormBrowser2Protocol*, size_t* size, char16_t* results, Boolean retrieve,
                                  const Guid* storeGuid, const char16_t* storeName);
};

struct UnicodeCollationProtocol {
  static constexpr Guid kGuid = "A4C751FC-23AE-4C3E-92E9-4964CF63F349"_guid;
  static constexpr Guid kFirstVersionGuid = "1D85CD7F-F43D-11D2-9A0C-0090273FC14D"_guid;
  intptr_t(EFIAPI* StriColl)(UnicodeCollationProtocol*, const char16_t* a, const char16_t* b);
  Boolean(EFIAPI* MetaiMatch)(UnicodeCollationProtocol*, const char16_t* text, const char16_t* pattern);
  void(EFIAPI* StrLwr)(UnicodeCollationProtocol*, char16_t* text);
  void(EFIAPI* StrUpr)(UnicodeCollationProtocol*, char16_t* text);
  UnusedSlot FatToStr, StrToFat;
  const char* supportedLanguages;
};

}  // namespace foyer
