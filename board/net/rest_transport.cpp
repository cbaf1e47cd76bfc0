#include "board/net/rest_transport.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/base/scope.h"
#include "platform/base/text.h"
#include "platform/protocols/firmware_http.h"
#include "platform/services/event.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/services/variable.h"
#include "update_server_ca.h"

namespace foyer::board {
namespace {

constexpr uint32_t kHttpTimeoutMilliseconds = 30000;
// The HTTP layer ends each step on its own time-outs; this only guards against a step that never ends.
constexpr Duration kStepGuard = Seconds(90);
constexpr std::string_view kAddressHeader = "HostIP";  // the client's resolved address, which the name supersedes
constexpr std::string_view kLengthHeader = "Content-Length";
constexpr size_t kMaxForwardedHeaders = 16;
// Enough for any body that fits in memory, and few enough that the value cannot overflow.
constexpr size_t kMaxLengthDigits = 15;
// The owner recorded with the CA in the firmware's list: this board.
constexpr Guid kCaOwner = "6F1C3E52-8B0A-4D27-9E64-1A5D7C2B90F3"_guid;
// A connection the HTTP layer loses before any answer is tried once more on a fresh one, after a short pause.
constexpr int kTries = 2;
constexpr Duration kRetryPause = Milliseconds(500);

RestProgressProtocol gProgress{};

void EFIAPI SetFlag(EventHandle, void* flag) { *static_cast<bool*>(flag) = true; }

// The signature list of the CA certificate this build trusts.
Result<Bytes> TrustedCaList() {
  const size_t signatureSize = sizeof(Guid) + sizeof(kUpdateServerCa);
  Bytes list = TRY(Bytes::Allocate(sizeof(SignatureListHeader) + signatureSize));
  const SignatureListHeader header{kX509CertificateType, static_cast<uint32_t>(list.size()), 0,
                                   static_cast<uint32_t>(signatureSize)};
  std::memcpy(list.data(), &header, sizeof(header));
  std::memcpy(list.data() + sizeof(header), &kCaOwner, sizeof(kCaOwner));
  std::memcpy(list.data() + sizeof(header) + sizeof(Guid), kUpdateServerCa, sizeof(kUpdateServerCa));
  return list;
}

// Holds the update servers' CA, alone, in the variable the HTTP layer checks certificates against, and puts back
// what the platform kept there when it goes.
class ServerTrust {
 public:
  ServerTrust() = default;
  ServerTrust(const ServerTrust&) = delete;
  ServerTrust& operator=(const ServerTrust&) = delete;
  ~ServerTrust() {
    if (!installed_) return;
    (void)DeleteVariable(kTlsCaCertificateVariable);
    if (earlier_)
      (void)WriteVariable(kTlsCaCertificateVariable, attributes_, ByteSpan(earlier_->data(), earlier_->size()));
  }

  Status Install() {
    const Bytes list = TRY(TrustedCaList());
    if (auto earlier = ReadVariableAlloc(kTlsCaCertificateVariable, &attributes_)) earlier_ = std::move(*earlier);
    installed_ = true;
    // A variable of other attributes cannot be written over; it goes first.
    if (earlier_) (void)DeleteVariable(kTlsCaCertificateVariable);
    TRY(WriteVariable(kTlsCaCertificateVariable, kVolatileBoot, ByteSpan(list.data(), list.size())));
    const Bytes held = TRY(ReadVariableAlloc(kTlsCaCertificateVariable));
    if (held.size() != list.size() || std::memcmp(held.data(), list.data(), list.size()) != 0) {
      return EFI_SECURITY_VIOLATION;
    }
    return EFI_SUCCESS;
  }

 private:
  bool installed_ = false;
  std::optional<Bytes> earlier_;
  uint32_t attributes_ = 0;
};

// One child of the firmware's HTTP layer, for one transfer.
class HttpChild {
 public:
  HttpChild() = default;
  HttpChild(const HttpChild&) = delete;
  HttpChild& operator=(const HttpChild&) = delete;
  ~HttpChild() {
    if (child_ != nullptr) (void)binding_->DestroyChild(binding_, child_);
  }

  Status Open() {
    const std::vector<Handle> services = LocateHandles(kHttpServiceBindingGuid);
    if (services.empty()) return EFI_NOT_FOUND;
    binding_ = static_cast<ServiceBindingProtocol*>(TRY(HandleInterface(services[0], kHttpServiceBindingGuid)));
    TRY(binding_->CreateChild(binding_, &child_));
    http_ = static_cast<HttpProtocol*>(TRY(HandleInterface(child_, HttpProtocol::kGuid)));
    // The interface's own address, which the board's IPv4 configuration gave it for the update.
    HttpIpv4AccessPoint node{};
    node.useDefaultAddress = true;
    HttpConfigData config{HttpVersion::Http11, kHttpTimeoutMilliseconds, false, &node};
    return http_->Configure(http_, &config);
  }

  // Runs one step (Request or Response) on a token and polls until it completes.
  Status Run(Status(EFIAPI* step)(HttpProtocol*, HttpToken*), HttpMessage& message) {
    bool done = false;
    Event event = TRY(Event::Create(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, SetFlag, &done));
    HttpToken token{event.handle(), EFI_NOT_READY, &message};
    TRY(step(http_, &token));
    auto guard = TRY(CreateTimerEvent(TimerType::Relative, kStepGuard));
    while (!done) {
      (void)http_->Poll(http_);
      if (!done && guard.Check()) {
        // The token must not stay queued once its memory goes.
        (void)http_->Cancel(http_, &token);
        return EFI_TIMEOUT;
      }
    }
    return token.status;
  }

  HttpProtocol* http() { return http_; }

 private:
  ServiceBindingProtocol* binding_ = nullptr;
  Handle child_ = nullptr;
  HttpProtocol* http_ = nullptr;
};

void FreeHeaders(HttpMessage& message) {
  for (size_t i = 0; message.headers != nullptr && i < message.headerCount; ++i) {
    FreePool(message.headers[i].fieldName);
    FreePool(message.headers[i].fieldValue);
  }
  if (message.headers != nullptr) FreePool(message.headers);
  message.headers = nullptr;
  message.headerCount = 0;
}

std::optional<uint64_t> ContentLength(const HttpMessage& message) {
  for (size_t i = 0; i < message.headerCount; ++i) {
    const HttpHeaderField& field = message.headers[i];
    if (field.fieldName == nullptr || field.fieldValue == nullptr ||
        !EqualsIgnoringCase(field.fieldName, kLengthHeader))
      continue;
    uint64_t length = 0;
    const std::string_view text = field.fieldValue;
    if (text.empty() || text.size() > kMaxLengthDigits) return std::nullopt;
    for (char c : text) {
      if (!IsDigit(static_cast<unsigned char>(c))) return std::nullopt;
      length = length * 10 + static_cast<uint64_t>(c - '0');
    }
    return length;
  }
  return std::nullopt;
}

// Reads the body into the caller's buffer. The length is the one the server named, or else what came until it
// closed the connection.
Status ReceiveBody(HttpChild& child, HttpMessage& response, std::optional<uint64_t> length) {
  const size_t capacity = response.bodyLength;
  auto* body = static_cast<uint8_t*>(response.body);
  gProgress.totalBytes = length.value_or(0);
  if (length && *length > capacity) {
    response.bodyLength = *length;
    return EFI_BUFFER_TOO_SMALL;
  }
  size_t received = 0;
  while (!length || received < *length) {
    const size_t room = (length ? *length : capacity) - received;
    if (room == 0) {
      response.bodyLength = capacity + 1;
      return EFI_BUFFER_TOO_SMALL;
    }
    HttpMessage part{};
    part.body = body + received;
    part.bodyLength = room;
    const Status status = child.Run(child.http()->Response, part);
    if (!length && status == kConnectionFinished) break;
    if (Failed(status)) return status;
    if (part.bodyLength == 0) {
      if (length) return EFI_PROTOCOL_ERROR;
      break;
    }
    received += std::min(part.bodyLength, room);
    gProgress.receivedBytes = received;
  }
  response.bodyLength = received;
  return EFI_SUCCESS;
}

// The HTTP layer lost the connection before the server answered: nothing was received, and a GET may be sent
// again. A handshake that the certificate check ends is told the same way by the layer, which is why the tries
// stay few; a certificate refused with a status of its own is not tried again.
bool LostBeforeAnswer(Status status) {
  return status == EFI_ABORTED || status == kConnectionReset || status == kConnectionFinished;
}

Status Transfer(HttpMessage& request, HttpMessage& response) {
  ServerTrust trust;
  if (const Status status = trust.Install(); Failed(status)) {
    DebugPrint(u"board: the update servers' CA could not be set, nothing is sent: %r", status);
    return EFI_SECURITY_VIOLATION;
  }
  // The server is reached by the URL's name, so that its certificate is checked against that name.
  HttpHeaderField forwarded[kMaxForwardedHeaders];
  size_t count = 0;
  for (size_t i = 0; i < request.headerCount && count < kMaxForwardedHeaders; ++i) {
    if (request.headers[i].fieldName != nullptr && EqualsIgnoringCase(request.headers[i].fieldName, kAddressHeader))
      continue;
    forwarded[count++] = request.headers[i];
  }
  HttpMessage sent{};
  sent.data.request = request.data.request;
  sent.headerCount = count;
  sent.headers = forwarded;
  // Only a GET is sent again: another method may already have acted on the server.
  const bool repeatable = request.data.request->method == HttpMethod::Get;
  for (int tries = 1;; ++tries) {
    const bool last = tries == kTries || !repeatable;
    HttpChild child;
    if (const Status status = child.Open(); Failed(status)) {
      DebugPrint(u"board: no HTTP layer to send through: %r", status);
      return status;
    }
    if (const Status status = child.Run(child.http()->Request, sent); Failed(status)) {
      if (!last && LostBeforeAnswer(status)) {
        DebugPrint(u"board: the connection was lost before the request went out (%r), it is sent again", status);
        Stall(kRetryPause);
        continue;
      }
      DebugPrint(u"board: the request failed: %r", status);
      return status;
    }
    HttpResponseData answer{HttpStatusCode::Unsupported};
    HttpMessage head{};
    head.data.response = &answer;
    const Status status = child.Run(child.http()->Response, head);
    const ScopeExit free([&] { FreeHeaders(head); });
    if (!last && LostBeforeAnswer(status)) {
      DebugPrint(u"board: the connection was lost before the answer came (%r), the request is sent again", status);
      Stall(kRetryPause);
      continue;
    }
    response.data.response->statusCode = answer.statusCode;
    // The server's error answer is an answer: its status goes back, its body does not.
    if (status == kHttpErrorAnswer) {
      DebugPrint(u"board: the server answered with an error status");
      response.bodyLength = 0;
      return EFI_SUCCESS;
    }
    if (Failed(status)) {
      DebugPrint(u"board: no response: %r", status);
      return status;
    }
    return ReceiveBody(child, response, ContentLength(head));
  }
}

Status EFIAPI SendReceive(RestProtocol*, HttpMessage* request, HttpMessage* response) {
  if (request == nullptr || response == nullptr || request->data.request == nullptr ||
      request->data.request->url == nullptr || response->data.response == nullptr ||
      (request->headerCount != 0 && request->headers == nullptr) ||
      (response->bodyLength != 0 && response->body == nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  gProgress.totalBytes = gProgress.receivedBytes = 0;
  response->headerCount = 0;
  response->headers = nullptr;
  const Status status = Transfer(*request, *response);
  if (Failed(status) && status != EFI_BUFFER_TOO_SMALL) response->bodyLength = 0;
  return status;
}

Status EFIAPI GetServiceTime(RestProtocol*, void*) { return EFI_UNSUPPORTED; }

RestProtocol gRest{SendReceive, GetServiceTime};

}  // namespace

Status InstallRestTransport() {
  Handle handle = nullptr;
  TRY(InstallInterface(handle, RestProtocol::kGuid, &gRest));
  return InstallInterface(handle, RestProgressProtocol::kGuid, &gProgress);
}

}  // namespace foyer::board
