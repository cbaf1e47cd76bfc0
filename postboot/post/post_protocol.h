#pragma once

// The POST protocol that the platform's boot manager and other drivers call, its companion interfaces, and the
// word that says where POST stands.

#include <cstdint>

#include "engine/entry/post_status.h"
#include "platform/protocols/post_messages.h"
#include "platform/uefi/graphics_output.h"
#include "platform/uefi/types.h"
#include "textui/dialogs/post_dialog_types.h"

namespace foyer {

struct PostInterface {
  static constexpr Guid kGuid = "8A91B1E1-56C7-4ADC-ABEB-1C2CA1729EFF"_guid;

  Status(EFIAPI* Handshake)();
  Status(EFIAPI* DisplayMessage)(const char16_t* text);
  Status(EFIAPI* DisplayMessageEx)(const char16_t* text, size_t attribute);
  Status(EFIAPI* DisplayQuietBootMessage)(const char16_t* text, size_t x, size_t y, uint32_t placement,
                                          BltPixel foreground, BltPixel background);
  // `buttonType` is a PostButtons code.
  Status(EFIAPI* MessageBox)(const char16_t* title, const char16_t* text, uint8_t buttonType, uint8_t* answer);
  Status(EFIAPI* SwitchToPostScreen)();
  Status(EFIAPI* SetCursorPosition)(size_t column, size_t row);
  Status(EFIAPI* GetCursorPosition)(size_t* column, size_t* row);
  Status(EFIAPI* InitProgressBar)(size_t x, size_t y, size_t width, size_t height, size_t steps);
  Status(EFIAPI* AdvanceProgressBar)();
  uint32_t(EFIAPI* GetStatus)();
  Status(EFIAPI* InfoBox)(const char16_t* title, const char16_t* text, size_t timeoutSeconds, EventHandle* event);
  Status(EFIAPI* SetAttribute)(uint8_t attribute);
  Status(EFIAPI* DisplayMenu)(HiiHandle hii, StringId title, StringId legend, PostMenuItem* items, uint16_t count,
                              uint16_t* selection);
  Status(EFIAPI* MessageBoxEx)(const char16_t* title, const char16_t* text, const char16_t* legend, uint32_t boxType,
                               uint8_t buttonType, const StringId* buttons, size_t buttonCount,
                               const PostKeyListEntry* keys, size_t keyCount, uint8_t* answer, PostKeyListEntry* key);
  Status(EFIAPI* DisplayProgress)(ProgressOperation operation, const char16_t* title, const char16_t* text,
                                  const char16_t* message, uint8_t percentage, void** box, PostKeyListEntry* key);
  Status(EFIAPI* GetAttribute)(uint8_t* attribute);
  Status(EFIAPI* DisplayTextBox)(HiiHandle hii, StringId title, TextEntryField* fields, size_t count,
                                 TextEntryValidator validator);
};
static_assert(sizeof(PostInterface) == 18 * sizeof(void*));

struct ScreenSaveInterface {
  static constexpr Guid kGuid = "D6EB696B-7EC3-4D1B-AA28-6775744C9EB5"_guid;
  Status(EFIAPI* SaveScreen)();
  Status(EFIAPI* RestoreScreen)();
  Status(EFIAPI* ClearScreenWithAttribute)(uint8_t attribute);
};

struct LogoInvalidateInterface {
  static constexpr Guid kGuid = "73905351-EB4D-4637-A83B-D1BF6C1C48EB"_guid;
  Status(EFIAPI* NotifyLogoOverwritten)();
};

enum class StatusMessageLevel : uint32_t { kInfo = 0, kWarning = 1, kError = 2 };
enum class StatusMessageButtons : uint32_t { kOk = 0, kOkCancel = 1, kYesNo = 2, kYesNoCancel = 3 };
// What ShowStatusMessageBox reports: the same value for a button whatever the set.
enum StatusMessageAnswer : uint32_t { kAnswerOk = 0, kAnswerCancel = 1, kAnswerYes = 2, kAnswerNo = 3 };

struct StatusMessageInterface {
  static constexpr Guid kGuid = "4311EDC0-6054-46D4-9E40-893EA952FCCC"_guid;
  static constexpr uint64_t kRevision = 1;
  uint64_t revision;
  Status(EFIAPI* ShowStatusMessageBox)(StatusMessageInterface* self, StatusMessageLevel level,
                                       StatusMessageButtons buttons, HiiHandle hii, StringId message, uint32_t* answer);
};

}  // namespace foyer
