#pragma once

// The optimal and fail-safe defaults, the first boot after a firmware update, and the user's own saved defaults.

#include <span>

#include "engine/values/nvar_store.h"
#include "engine/values/variable_storage.h"

namespace foyer {

inline constexpr VariableName kConfigPreservedVariable{u"ConfigPreserveHappened",
                                                       "2DC6EA3A-C7D5-487C-9D35-51B49E0B72BD"_guid};
inline constexpr VariableName kFirstBootMarker{u"ConstructDefaults4FirstBoot",
                                               "C5912ED9-83C2-4BFF-9936-231FEB85F3E8"_guid};
inline constexpr Guid kUserDefaultsChunkGuid = "C4CC0DE8-0687-4422-99C1-65351A5D5F95"_guid;

// A user-defaults image larger than this is stored in chunks of this size.
inline constexpr size_t kUserDefaultsChunkSize = 64511;

struct [[gnu::packed]] UserDefaultsEntryHeader {
  uint32_t index;  // at save time
  uint16_t size;
  Guid guid;
  char16_t name[kVariableNameLength];
};
static_assert(sizeof(UserDefaultsEntryHeader) == 102);

// The stored form of an image too large for one variable: its chunks are "UserDefaults000<n>".
struct [[gnu::packed]] UserDefaultsChunkHeader {
  uint32_t zero;
  uint16_t chunks;
  uint32_t totalSize;
};
static_assert(sizeof(UserDefaultsChunkHeader) == 10);

// The stored language at the time the defaults were built; a discard puts it back.
const Bytes& SavedLanguageValue();
void RefreshSavedLanguageValue();
Bytes TakeSavedLanguageValue();
void RestoreSavedLanguageValue(Bytes value);

// Builds both default caches: the stored values, under the controls' defaults, under the default-store images.
Status LoadDefaultBuffers();
Status ConstructFirstBootDefaults();
void ExtractVariableDefaults(uint32_t index, const NvarStore& store, Bytes& entry);

// Seeds both default caches with the defaults of the questions of variables that appeared while setup runs, and
// the current values of those of them that nothing is stored for; string defaults cut to the question's width.
void ApplyAddedVariableDefaults(std::span<const uint32_t> added);

// Gives a password variable shorter than its 81 bytes its defaults: the forms are parsed, their drivers asked,
// and the variable is written at its full size from the current values built over the optimal defaults.
Status CreatePasswordVariableFromDefaults();

// Whether a variable is part of the user-defaults image.
bool IsUserDefaultsVariable(uint32_t index);

// Saves the current values as the user's defaults. False when they could not be stored; the user has been told.
bool SaveUserDefaults();

// Applies the saved user defaults to the current values. Nothing is applied from a damaged image.
Status LoadUserDefaults();

// The image that a chunk header stands for, or EFI_VOLUME_CORRUPTED when the chunks do not add up to it.
Result<Bytes> ReadUserDefaultsChunks(const UserDefaultsChunkHeader& header);

// Every entry of an image, checked against its bounds before any is used.
struct UserDefaultsEntry {
  UserDefaultsEntryHeader header;
  ByteSpan value;
};
Result<std::vector<UserDefaultsEntry>> ParseUserDefaultsImage(ByteSpan image);

bool IsZeroGuid(const Guid& guid);

// Success when the form set's strings hold the prompt in a keyword language: a question whose setting a kept
// configuration names. Its first-boot string default is not stored.
Status FindKeywordDefault(HiiHandle handle, StringId prompt);

}  // namespace foyer
