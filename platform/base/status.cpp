#include "platform/base/status.h"

#include <span>

namespace foyer {
namespace {

constexpr uint64_t kPlatformErrorBits = 0xA000000000000000;
constexpr uint64_t kVendorErrorBits = 0xC000000000000000;

constexpr const char* kWarningNames[] = {"EFI_SUCCESS",
                                         "EFI_WARN_UNKNOWN_GLYPH",
                                         "EFI_WARN_DELETE_FAILURE",
                                         "EFI_WARN_WRITE_FAILURE",
                                         "EFI_WARN_BUFFER_TOO_SMALL",
                                         "EFI_WARN_STALE_DATA",
                                         "EFI_WARN_FILE_SYSTEM"};
constexpr const char* kErrorNames[] = {nullptr,
                                       "EFI_LOAD_ERROR",
                                       "EFI_INVALID_PARAMETER",
                                       "EFI_UNSUPPORTED",
                                       "EFI_BAD_BUFFER_SIZE",
                                       "EFI_BUFFER_TOO_SMALL",
                                       "EFI_NOT_READY",
                                       "EFI_DEVICE_ERROR",
                                       "EFI_WRITE_PROTECTED",
                                       "EFI_OUT_OF_RESOURCES",
                                       "EFI_VOLUME_CORRUPTED",
                                       "EFI_VOLUME_FULL",
                                       "EFI_NO_MEDIA",
                                       "EFI_MEDIA_CHANGED",
                                       "EFI_NOT_FOUND",
                                       "EFI_ACCESS_DENIED",
                                       "EFI_NO_RESPONSE",
                                       "EFI_NO_MAPPING",
                                       "EFI_TIMEOUT",
                                       "EFI_NOT_STARTED",
                                       "EFI_ALREADY_STARTED",
                                       "EFI_ABORTED",
                                       "EFI_ICMP_ERROR",
                                       "EFI_TFTP_ERROR",
                                       "EFI_PROTOCOL_ERROR",
                                       "EFI_INCOMPATIBLE_VERSION",
                                       "EFI_SECURITY_VIOLATION",
                                       "EFI_CRC_ERROR",
                                       "EFI_END_OF_MEDIA",
                                       "EFI_UNDEFINED_29",
                                       "EFI_UNDEFINED_30"};
constexpr const char* kPlatformErrorNames[] = {"EFI_INTERRUPT_PENDING", "EFI_REQUEST_UNLOAD_IMAGE",
                                               "EFI_NOT_AVAILABLE_YET"};
constexpr const char* kVendorErrorNames[] = {nullptr, "EFI_DBE_EOF", "EFI_DBE_BOF"};

const char* NameAt(std::span<const char* const> names, uint64_t index) {
  return index < names.size() ? names[index] : nullptr;
}

}  // namespace

const char* GetStatusName(Status status) {
  const auto value = static_cast<uint64_t>(status);
  if (Succeeded(status)) return NameAt(kWarningNames, value);
  if ((value & kPlatformErrorBits) == kPlatformErrorBits)
    return NameAt(kPlatformErrorNames, value - kPlatformErrorBits);
  if (value < kVendorErrorBits) return NameAt(kErrorNames, value - kStatusErrorBit);
  return NameAt(kVendorErrorNames, value - kVendorErrorBits);
}

}  // namespace foyer
