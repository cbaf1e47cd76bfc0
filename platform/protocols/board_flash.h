#pragma once

#include "platform/uefi/types.h"

namespace foyer {

// What the board's flash driver publishes about the image it was started from. Packed as the driver lays it out, so
// its pointers are unaligned: read them by value.
struct [[gnu::packed]] FlashImageInfo {
  uint8_t reserved0[25];
  const char* versionMajor;
  const char* versionMinor;
  uint8_t reserved1[8];
  const char* buildDate;
  uint8_t reserved2[4];
  uint32_t* control;    // written before every call into the driver
  uint32_t* remaining;  // counted down while the driver programs
  const char* model;
  const char* errorText;  // of the last failed update
};
static_assert(sizeof(FlashImageInfo) == 93);

// A record the driver hands to the progress function while it works.
struct [[gnu::packed]] FlashProgressRecord {
  uint8_t reserved[17];
  uint8_t stage;
};

using FlashProgressFunction = void(EFIAPI*)(const FlashProgressRecord* record);

// The board's flash driver. Validate and Update answer 0 on success.
struct BoardFlashProtocol {
  static constexpr Guid kGuid = "87D4C966-0B3D-486B-8D53-E5D1C9D82E40"_guid;
  static constexpr uint32_t kControlWord = 0x00040101;
  static constexpr uint64_t kCallArgument = 16;

  uint64_t reserved;
  FlashImageInfo* info;
  uint64_t(EFIAPI* Update)(const void* image, FlashProgressFunction progress, uint64_t argument);
  uint64_t(EFIAPI* Validate)(const void* image, FlashProgressFunction progress, uint64_t argument,
                             BoardFlashProtocol* self);
};
static_assert(sizeof(BoardFlashProtocol) == 32);

}  // namespace foyer
