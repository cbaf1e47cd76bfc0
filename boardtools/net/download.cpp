#include "boardtools/net/download.h"

#include <cstring>
#include <memory>

#include "boardtools/net/http_request.h"
#include "platform/protocols/rest.h"
#include "platform/services/device_path.h"
#include "platform/services/file.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"

namespace foyer {
namespace {

constexpr NodeKind kAcpiNode{NodeType::Acpi, 1}, kPciNode{NodeType::Hardware, 1}, kUsbNode{NodeType::Messaging, 5};

uint32_t StatusNumber(HttpStatusCode code) {
  switch (code) {
    case HttpStatusCode::Ok: return 200;
    case HttpStatusCode::Accepted: return 202;
    case HttpStatusCode::NotFound: return 404;
    default: return 0;
  }
}

// A drive on a USB port of a root port: no bridge between them.
bool IsRootPortUsbDrive(Handle handle) {
  const std::vector<DevicePathNode> nodes = DevicePathOf(handle).Nodes();
  return nodes.size() >= 3 && nodes[0].kind == kAcpiNode && nodes[1].kind == kPciNode && nodes[2].kind == kUsbNode;
}

}  // namespace

Result<Bytes> HttpsGet(std::string_view host, std::string_view path, const Ipv4Address& address, bool compressed,
                       size_t pathLimit) {
  const std::string url = TRY(HttpsUrl(host, path, pathLimit));
  return InternalHttpsGet(ToUcs2(url), Ipv4Text(address), host, compressed);
}

Result<Bytes> InternalHttpsGet(StringView url, std::string_view hostAddress, std::string_view host, bool compressed) {
  auto* rest = TRY(RequireProtocol<RestProtocol>());
  String wideUrl(url);
  std::vector<HttpHeader> headers = HttpsGetHeaders(hostAddress, host, compressed);
  std::vector<HttpHeaderField> fields;
  for (HttpHeader& header : headers) fields.push_back({header.first.data(), header.second.data()});

  HttpRequestData requestData{HttpMethod::Get, wideUrl.data()};
  HttpMessage request{};
  request.data.request = &requestData;
  request.headerCount = fields.size();
  request.headers = fields.data();
  // The one receive buffer a transfer lands in; the body is then kept at its own length.
  Bytes received = TRY(Bytes::Allocate(kMaxDownloadSize));
  HttpResponseData responseData{HttpStatusCode::Unsupported};
  HttpMessage response{};
  response.data.response = &responseData;
  response.bodyLength = received.size();
  response.body = received.data();

  Status status = rest->SendReceive(rest, &request, &response);
  if (response.headers != nullptr) Boot().FreePool(response.headers);
  if (Failed(status)) {
    DebugPrint(u"update: HttpsGet end, Status = %r", status);
    return status;
  }
  if (response.bodyLength > received.size()) return EFI_BUFFER_TOO_SMALL;
  TRY(HttpStatusResult(StatusNumber(responseData.statusCode)));
  Bytes body = TRY(Bytes::Allocate(response.bodyLength));
  if (!body.empty()) std::memcpy(body.data(), received.data(), body.size());
  return body;
}

Result<IndexTable> GetIndexFile(std::string_view host, std::string_view path, const Ipv4Address& address) {
  const Bytes body = TRY(HttpsGet(host, path, address, false, kUrlLength));
  return AnalyzeIdx(ByteSpan(body.data(), body.size()));
}

Result<Download> Download_File(std::string_view host, std::string_view path, const Ipv4Address& address, bool unzip,
                               bool copyToUsb) {
  if (path.empty()) return EFI_INVALID_PARAMETER;
  Download download;
  download.data = TRY(HttpsGet(host, path, address, unzip, kRequestPathLength));
  const ByteSpan data(download.data.data(), download.data.size());
  if (unzip) {
    auto rom = UnzipRom(data);
    if (!rom) {
      DebugPrint(u"update: File Unzip fail, Status = %r", rom.status());
      return rom.status();
    }
    download.rom = std::move(*rom);
  }
  if (copyToUsb) {
    const ByteSpan copied = unzip ? ByteSpan(download.rom.image.data(), download.rom.image.size()) : data;
    (void)CopyFileToUSB(unzip ? StringView(download.rom.name) : StringView(kDefaultOutputName).substr(1), copied);
  }
  return download;
}

Status CopyFileToUSB(StringView name, ByteSpan data) {
  if (!IsPlainFileName(name)) return EFI_INVALID_PARAMETER;
  const std::vector<Handle> volumes = LocateHandles(SimpleFileSystemProtocol::kGuid);
  if (volumes.empty()) return EFI_NOT_FOUND;
  Status status = EFI_NOT_FOUND;
  const String path = u"\\" + String(name);
  for (const Handle volume : volumes) {
    if (!IsRootPortUsbDrive(volume)) continue;
    auto root = File::OpenVolume(volume);
    if (!root) {
      status = root.status();
      continue;
    }
    // A file of that name is replaced whole, so that none of its tail outlives the copy.
    status = WriteWholeFile(*root, path, data);
  }
  return status;
}

std::pair<uint64_t, uint64_t> DownloadFileProgress() {
  const auto* progress = LocateProtocol<RestProgressProtocol>();
  if (progress == nullptr) return {0, 0};
  return {progress->totalBytes, progress->receivedBytes};
}

}  // namespace foyer
