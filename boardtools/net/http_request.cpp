#include "boardtools/net/http_request.h"

#include "platform/base/format.h"

namespace foyer {
namespace {

constexpr size_t kAddressTextLength = 127;
constexpr uint32_t kHttpOk = 200;
constexpr uint32_t kHttpAccepted = 202;
constexpr uint32_t kHttpNotFound = 404;

constexpr bool IsBlank(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }

}  // namespace

std::optional<Ipv4Address> StrToIpv4(StringView text) {
  text = text.substr(0, kAddressTextLength);
  size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  Ipv4Address address{};
  for (size_t part = 0; part < address.size(); ++part) {
    if (at >= text.size() || !IsDigit(text[at])) return std::nullopt;
    uint32_t value = 0;
    while (at < text.size() && IsDigit(text[at])) {
      value = value * 10 + (text[at++] - u'0');
      if (value > UINT8_MAX) return std::nullopt;
    }
    address[part] = static_cast<uint8_t>(value);
    if (part + 1 < address.size()) {
      if (at + 1 >= text.size() || text[at] != u'.' || !IsDigit(text[at + 1])) return std::nullopt;
      ++at;
    }
  }
  if (at < text.size() && !IsBlank(text[at])) return std::nullopt;
  return address;
}

std::string Ipv4Text(const Ipv4Address& address) {
  return ToAscii(Format(u"%d.%d.%d.%d", address[0], address[1], address[2], address[3]));
}

Result<std::string> HttpsUrl(std::string_view host, std::string_view path, size_t pathLimit) {
  if (path.size() > pathLimit) return EFI_BAD_BUFFER_SIZE;
  std::string url = "https://";
  url.append(host).append(path);
  if (url.size() > kUrlLength) return EFI_BAD_BUFFER_SIZE;
  return url;
}

std::vector<HttpHeader> HttpsGetHeaders(std::string_view hostAddress, std::string_view hostName, bool compressed) {
  std::vector<HttpHeader> headers = {{"HostIP", std::string(hostAddress)}, {"Accept", "*/*"}};
  if (compressed) headers.emplace_back("Accept-Encoding", "gzip, deflate");
  headers.emplace_back("Connection", "Keep-Alive");
  headers.emplace_back("Host", std::string(hostName));
  return headers;
}

Status HttpStatusResult(uint32_t httpStatus) {
  if (httpStatus == kHttpOk || httpStatus == kHttpAccepted) return EFI_SUCCESS;
  return httpStatus == kHttpNotFound ? EFI_NOT_FOUND : EFI_INVALID_PARAMETER;
}

}  // namespace foyer
