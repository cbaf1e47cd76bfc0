#include "boardtools/net/download.h"

#include <zlib.h>

#include <cstring>

#include "platform/base/byte_writer.h"
#include "platform/protocols/rest.h"
#include "platform/services/protocol.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {
namespace {

constexpr Ipv4Address kServer{192, 0, 2, 80};

// The REST driver: one answer for every request, and what the last request asked.
struct Server {
  RestProtocol protocol{Efi([](RestProtocol* self, HttpMessage* request, HttpMessage* response) -> Status {
                          Server& server = *reinterpret_cast<Server*>(self);
                          server.url = request->data.request->url;
                          server.headers.clear();
                          for (size_t i = 0; i < request->headerCount; ++i)
                            server.headers.emplace_back(request->headers[i].fieldName, request->headers[i].fieldValue);
                          response->data.response->statusCode = server.status;
                          if (server.body.size() > response->bodyLength) return EFI_BUFFER_TOO_SMALL;
                          if (!server.body.empty()) std::memcpy(response->body, server.body.data(), server.body.size());
                          response->bodyLength = server.body.size();
                          return EFI_SUCCESS;
                        }),
                        nullptr};
  HttpStatusCode status = HttpStatusCode::Ok;
  ByteVector body;
  String url;
  std::vector<std::pair<std::string, std::string>> headers;
};

ByteVector Archive(std::string_view name, ByteSpan contents, uint32_t crcChange = 0) {
  std::vector<uint8_t> packed(compressBound(contents.size()) + 16);
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  stream.next_in = const_cast<uint8_t*>(contents.data());
  stream.avail_in = static_cast<uInt>(contents.size());
  stream.next_out = packed.data();
  stream.avail_out = static_cast<uInt>(packed.size());
  deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  ByteWriter out;
  out.Write<uint32_t>(0x04034B50).Write<uint16_t>(20).Write<uint16_t>(0).Write<uint16_t>(8).Write<uint32_t>(0);
  out.Write<uint32_t>(static_cast<uint32_t>(crc32(0, contents.data(), static_cast<uInt>(contents.size()))) ^ crcChange);
  out.Write<uint32_t>(static_cast<uint32_t>(packed.size())).Write<uint32_t>(static_cast<uint32_t>(contents.size()));
  out.Write<uint16_t>(static_cast<uint16_t>(name.size())).Write<uint16_t>(0);
  out.Append(ByteSpan(reinterpret_cast<const uint8_t*>(name.data()), name.size())).Append(packed);
  return out.Take();
}

class DownloadTest : public FirmwareTest {
 protected:
  DownloadTest() { EXPECT_EQ(InstallProtocol(server.protocol), EFI_SUCCESS); }
  FileSystem& AddUsb(bool behindBridge = false) {
    DevicePath path;
    path.Append(AcpiNode{}).Append(PciNode{});
    if (behindBridge) path.Append(PciNode{});
    return firmware.AddFileSystem(path.Append(UsbNode{1, 0}));
  }
  Server server;
};

TEST_F(DownloadTest, TheIndexIsAskedForWithTheResolvedAddressAndItsNewestReleaseRead) {
  const std::string index =
      "<version>3001\r\n<release-date>19/02/2024\r\n<path>/bios/A.zip\r\n"
      "<version>3101\r\n<release-date>01/03/2025\r\n<path>/bios/B.zip\r\n";
  server.body.assign(index.begin(), index.end());
  const auto table = GetIndexFile("dl.example", "/idx/K90.idx", kServer);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->entries[0].version, 3101u);
  EXPECT_EQ(table->entries[0].romName, u"B.zip");
  EXPECT_EQ(server.url, u"https://dl.example/idx/K90.idx");
  ASSERT_GE(server.headers.size(), 2u);
  EXPECT_EQ(server.headers.front(), (std::pair<std::string, std::string>{"HostIP", "192.0.2.80"}));
  EXPECT_EQ(server.headers.back(), (std::pair<std::string, std::string>{"Host", "dl.example"}));
}

TEST_F(DownloadTest, ServerAnswersOtherThanSuccessFailTheTransfer) {
  server.status = HttpStatusCode::NotFound;
  EXPECT_EQ(GetIndexFile("dl.example", "/missing.idx", kServer).status(), EFI_NOT_FOUND);
  server.status = HttpStatusCode::Unsupported;
  EXPECT_EQ(Download_File("dl.example", "/a.zip", kServer, true, true).status(), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Download_File("dl.example", "", kServer, true, true).status(), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Download_File("dl.example", "/" + std::string(200, 'p'), kServer, true, true).status(),
            EFI_BAD_BUFFER_SIZE);
}

TEST_F(DownloadTest, TheMemberIsUnpackedAndReplacesAFileOfItsNameOnRootPortUsbDrivesOnly) {
  FileSystem& stick = AddUsb();
  FileSystem& bridged = AddUsb(true);
  stick.Put(u"\\K90S3101.CAP", ByteVector(5000, 0xEE));  // an older, longer copy
  const ByteVector image(1200, 0x5A);
  server.body = Archive("K90S3101.CAP", image);

  const auto download = Download_File("dl.example", "/bios/B.zip", kServer, true, true);
  ASSERT_TRUE(download);
  EXPECT_EQ(ByteVector(download->rom.image.begin(), download->rom.image.end()), image);
  EXPECT_EQ(stick.Get(u"\\K90S3101.CAP"), image);
  EXPECT_TRUE(bridged.Files().empty());
}

TEST_F(DownloadTest, ABadChecksumOrAMemberNamedOutsideTheRootCopiesNothing) {
  FileSystem& stick = AddUsb();
  server.body = Archive("K90S3101.CAP", ByteVector(300, 1), 1);
  EXPECT_EQ(Download_File("dl.example", "/b.zip", kServer, true, true).status(), EFI_CRC_ERROR);
  server.body = Archive("..\\EFI\\BOOT\\BOOTX64.EFI", ByteVector(300, 1));
  EXPECT_TRUE(Download_File("dl.example", "/b.zip", kServer, true, true));
  EXPECT_TRUE(stick.Files().empty());
}

}  // namespace
}  // namespace foyer::test
