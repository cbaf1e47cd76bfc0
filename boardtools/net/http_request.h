#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "boardtools/net/dns_message.h"
#include "platform/base/result.h"
#include "platform/base/text.h"

namespace foyer {

constexpr size_t kUrlLength = 199;
constexpr size_t kRequestPathLength = 127;
constexpr size_t kMaxRequestHeaders = 10;
constexpr size_t kMaxDownloadSize = 0x1000000;  // the one receive buffer a download lands in

// A dotted IPv4 address after optional blanks, with nothing but a blank or the end after it. Anything else gives
// nothing, and the caller keeps what it had.
std::optional<Ipv4Address> StrToIpv4(StringView text);

std::string Ipv4Text(const Ipv4Address& address);

// "https://", the host and the path. EFI_BAD_BUFFER_SIZE when the path or the whole does not fit its limit.
Result<std::string> HttpsUrl(std::string_view host, std::string_view path, size_t pathLimit = kUrlLength);

using HttpHeader = std::pair<std::string, std::string>;

// The headers of a GET, in the order the server expects them.
std::vector<HttpHeader> HttpsGetHeaders(std::string_view hostAddress, std::string_view hostName, bool compressed);

// What an HTTP status means to the caller: 200 and 202 succeed, 404 is EFI_NOT_FOUND, the rest EFI_INVALID_PARAMETER.
Status HttpStatusResult(uint32_t httpStatus);

}  // namespace foyer
