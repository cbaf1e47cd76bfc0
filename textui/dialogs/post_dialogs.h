#pragma once

// The text dialogs behind the POST protocol: message boxes, a progress box, an information box that closes by
// itself, a box of labelled text fields and the POST menu. Each is a small modal loop that puts the screen back.

#include "textui/dialogs/message_box.h"
#include "textui/dialogs/post_dialog_types.h"

namespace foyer {

Status TextMessageBox(const char16_t* title, const char16_t* text, uint8_t buttonType, uint8_t* answer);
Status TextMessageBoxEx(const char16_t* title, const char16_t* text, const char16_t* legend, uint32_t boxType,
                        uint8_t buttonType, const StringId* buttons, size_t buttonCount, const PostKeyListEntry* keys,
                        size_t keyCount, uint8_t* answer, PostKeyListEntry* key);
Status TextProgressBox(ProgressOperation operation, const char16_t* title, const char16_t* text,
                       const char16_t* message, uint8_t percentage, void** box, PostKeyListEntry* key);
Status TextInfoBox(const char16_t* title, const char16_t* text, size_t timeoutSeconds, EventHandle* event);
Status TextEntryBox(HiiHandle hii, StringId title, TextEntryField* fields, size_t count, TextEntryValidator validator);
Status TextPostMenu(HiiHandle hii, StringId title, StringId legend, PostMenuItem* items, uint16_t count,
                    uint16_t* selection);

// Whether a key is one of a list's, shift state compared as every key list compares it.
bool KeyInList(const KeyRecord& key, const PostKeyListEntry* keys, size_t count);

// Writes a caller's text into one of the engine's strings in every language; id 0 makes a new string.
StringId StoreDialogText(StringId id, StringView text);

}  // namespace foyer
