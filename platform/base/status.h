#pragma once

#include <cstdint>

namespace foyer {

inline constexpr uint64_t kStatusErrorBit = 1ull << 63;

enum class Status : uint64_t {
  EFI_SUCCESS = 0,
  EFI_WARN_UNKNOWN_GLYPH = 1,
  EFI_WARN_DELETE_FAILURE,
  EFI_WARN_WRITE_FAILURE,
  EFI_WARN_BUFFER_TOO_SMALL,
  EFI_WARN_STALE_DATA,
  EFI_WARN_FILE_SYSTEM,
  EFI_LOAD_ERROR = kStatusErrorBit | 1,
  EFI_INVALID_PARAMETER,
  EFI_UNSUPPORTED,
  EFI_BAD_BUFFER_SIZE,
  EFI_BUFFER_TOO_SMALL,
  EFI_NOT_READY,
  EFI_DEVICE_ERROR,
  EFI_WRITE_PROTECTED,
  EFI_OUT_OF_RESOURCES,
  EFI_VOLUME_CORRUPTED,
  EFI_VOLUME_FULL,
  EFI_NO_MEDIA,
  EFI_MEDIA_CHANGED,
  EFI_NOT_FOUND,
  EFI_ACCESS_DENIED,
  EFI_NO_RESPONSE,
  EFI_NO_MAPPING,
  EFI_TIMEOUT,
  EFI_NOT_STARTED,
  EFI_ALREADY_STARTED,
  EFI_ABORTED,
  EFI_ICMP_ERROR,
  EFI_TFTP_ERROR,
  EFI_PROTOCOL_ERROR,
  EFI_INCOMPATIBLE_VERSION,
  EFI_SECURITY_VIOLATION,
  EFI_CRC_ERROR,
  EFI_END_OF_MEDIA,
  EFI_END_OF_FILE = kStatusErrorBit | 31,
  EFI_INVALID_LANGUAGE,
  EFI_COMPROMISED_DATA,
};
using enum Status;

constexpr bool Failed(Status status) { return (static_cast<uint64_t>(status) & kStatusErrorBit) != 0; }

// Warnings count as success.
constexpr bool Succeeded(Status status) { return !Failed(status); }

// The ASCII name of a status, or null when it has none.
const char* GetStatusName(Status status);

// Stops the machine with a message. For broken invariants only, never for bad input.
[[noreturn]] void Panic(const char* message);

}  // namespace foyer
