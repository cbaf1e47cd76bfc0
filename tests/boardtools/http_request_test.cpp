#include "boardtools/net/http_request.h"

#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

TEST(HttpRequestTest, OnlyAWholeDottedAddressIsTaken) {
  EXPECT_EQ(StrToIpv4(u"192.168.1.10"), (Ipv4Address{192, 168, 1, 10}));
  EXPECT_EQ(StrToIpv4(u" \t10.0.0.255\r\n"), (Ipv4Address{10, 0, 0, 255}));
  for (const StringView text : {u"300.1.1.1", u"1.2.3", u"1.2.3.", u"1..2.3", u"1.2.3.4x", u"", u"a.b.c.d",
                                u"1.2.3.4.5", u"99999999999.1.1.1"}) {
    EXPECT_EQ(StrToIpv4(text), std::nullopt) << ToAscii(text);
  }
}

TEST(HttpRequestTest, UrlsAndHeadersKeepTheirLimitsAndOrder) {
  EXPECT_EQ(*HttpsUrl("bios.example", "/B1/B1.idx"), "https://bios.example/B1/B1.idx");
  EXPECT_EQ(HttpsUrl("bios.example", std::string(128, 'p'), kRequestPathLength).status(), EFI_BAD_BUFFER_SIZE);
  EXPECT_EQ(HttpsUrl("bios.example", std::string(200 - 20, 'p')).status(), EFI_BAD_BUFFER_SIZE);

  const std::vector<HttpHeader> plain = HttpsGetHeaders("192.0.2.7", "bios.example", false);
  const std::vector<HttpHeader> expected = {
      {"HostIP", "192.0.2.7"}, {"Accept", "*/*"}, {"Connection", "Keep-Alive"}, {"Host", "bios.example"}};
  EXPECT_EQ(plain, expected);
  EXPECT_EQ(HttpsGetHeaders("a", "b", true)[2], (HttpHeader{"Accept-Encoding", "gzip, deflate"}));
  EXPECT_EQ(Ipv4Text({192, 0, 2, 7}), "192.0.2.7");

  const std::pair<uint32_t, Status> statuses[] = {{200, EFI_SUCCESS},
                                                  {202, EFI_SUCCESS},
                                                  {404, EFI_NOT_FOUND},
                                                  {500, EFI_INVALID_PARAMETER},
                                                  {204, EFI_INVALID_PARAMETER}};
  for (const auto& [http, status] : statuses) EXPECT_EQ(HttpStatusResult(http), status) << http;
}

}  // namespace
}  // namespace foyer::test
