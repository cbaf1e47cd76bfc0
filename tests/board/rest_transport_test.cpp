/*
 * Runs the REST transport against a fake of the firmware's HTTP protocol and checks what is sent,
 * what the caller gets back and which CA list the TLS variable holds meanwhile. HttpLayer
 * publishes a service binding whose children all carry one shared HttpProtocol, and its callbacks
 * record into the layer through the static `current`. The fixture sets up the layer and the
 * transport, Get() sends a request made from the fixture's fields, and the tests then read the
 * layer's records beside the response. Counters and `sent` live on between requests, so a test
 * that loops resets what it relies on.
 */
#include "board/net/rest_transport.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/protocols/firmware_http.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"
#include "tests/support/firmware_test.h"
#include "update_server_ca.h"

namespace foyer::test {
namespace {

// The firmware's HTTP layer as far as the transport uses it: one child, one request, one answer. The first `drops`
// connections end with `dropped` at the request step, or at the answer's head.
struct HttpLayer {
  // The callbacks are lambdas without captures, so this pointer is their way to the test's state.
  // The constructor sets it.
  static HttpLayer* current;

  ServiceBindingProtocol binding{Efi([](ServiceBindingProtocol*, Handle* child) -> Status {
                                   ++current->children;
                                   return InstallInterface(*child, HttpProtocol::kGuid, &current->http);
                                 }),
                                 Efi([](ServiceBindingProtocol*, Handle child) -> Status {
                                   ++current->destroyed;
                                   return UninstallInterface(child, HttpProtocol::kGuid, &current->http);
                                 })};
  HttpProtocol http{
      nullptr,
      Efi([](HttpProtocol*, HttpConfigData* config) -> Status {
        // The null check comes first, so a configuration without an IPv4 node records false
        // instead of being read through.
        current->defaultAddress = config->ipv4Node != nullptr && config->ipv4Node->useDefaultAddress;
        return EFI_SUCCESS;
      }),
      Efi([](HttpProtocol*, HttpToken* token) -> Status {
        HttpLayer& layer = *current;
        layer.url = token->message->data.request->url;
        // Names are appended and not cleared between requests; the test that compares the list
        // sends just one.
        for (size_t i = 0; i < token->message->headerCount; ++i)
          layer.headerNames.push_back(token->message->headers[i].fieldName);
        // This is the moment at which the transport's temporary CA list can be seen. If the
        // variable is absent, the earlier record stays.
        if (auto trust = ReadVariableAlloc(kTlsCaCertificateVariable))
          layer.trustDuringRequest.assign(trust->begin(), trust->end());
        // The status is stored before the event is signalled, because the waiter reads the token
        // once the event fires.
        token->status = layer.Drop(false) ? layer.dropped : EFI_SUCCESS;
        return Boot().SignalEvent(token->event);
      }),
      nullptr,
      Efi([](HttpProtocol*, HttpToken* token) -> Status {
        HttpLayer& layer = *current;
        HttpMessage& message = *token->message;
        // A message with a response structure asks for the head, one without it for the next piece
        // of the body. The null check comes first, so a body read does not use up a drop.
        if (message.data.response != nullptr && layer.Drop(true)) {
          token->status = layer.dropped;
        } else if (message.data.response != nullptr) {
          message.data.response->statusCode = layer.status;
          const std::string length = std::to_string(layer.body.size());
          message.headerCount = 1;
          message.headers = static_cast<HttpHeaderField*>(AllocZeroPool(sizeof(HttpHeaderField)));
          // Sixteen bytes hold "content-length" with its terminator, which takes 15, and a length
          // of up to 15 digits.
          message.headers[0] = {static_cast<char*>(AllocZeroPool(16)), static_cast<char*>(AllocZeroPool(16))};
          std::strcpy(message.headers[0].fieldName, "content-length");
          std::strcpy(message.headers[0].fieldValue, length.c_str());
          // Any status but Ok completes the token with an error although the head is filled in.
          // The transport has to tell this from a lost connection: for NotFound the tests expect
          // success and one child.
          token->status = layer.status == HttpStatusCode::Ok ? EFI_SUCCESS : kHttpErrorAnswer;
        } else {
          // The body comes in pieces of at most a few bytes, as a network hands it over.
          const size_t piece = std::min({message.bodyLength, layer.body.size() - layer.sent, size_t{7}});
          std::memcpy(message.body, layer.body.data() + layer.sent, piece);
          layer.sent += piece;
          // `bodyLength` works both ways: the room offered on entry, the bytes delivered on
          // return.
          message.bodyLength = piece;
          token->status = EFI_SUCCESS;
        }
        return Boot().SignalEvent(token->event);
      }),
      Efi([](HttpProtocol*) -> Status { return EFI_SUCCESS; })};

  HttpLayer() {
    current = this;
    Handle handle = nullptr;
    EXPECT_EQ(InstallInterface(handle, kHttpServiceBindingGuid, &binding), EFI_SUCCESS);
  }

  // Uses up one drop if this is the step at which connections are to fail. With `drops` at 1 the
  // first connection fails and a second gets through; with 5 a second fails as well.
  bool Drop(bool head) {
    if (dropAtHead != head || drops == 0) return false;
    --drops;
    return true;
  }

  HttpStatusCode status = HttpStatusCode::Ok;
  int drops = 0;
  Status dropped = EFI_ABORTED;
  bool dropAtHead = false;
  std::string body;
  // Offset of the next body byte to hand out. It has to go back to 0 before another download, or
  // the body would start where the last one ended.
  size_t sent = 0;
  int children = 0, destroyed = 0;
  bool defaultAddress = false;
  String url;
  std::vector<std::string> headerNames;
  ByteVector trustDuringRequest;
};
HttpLayer* HttpLayer::current = nullptr;

class RestTransportTest : public FirmwareTest {
 protected:
  // Members are constructed before this body runs, so the HTTP service binding is already
  // installed when the transport is.
  RestTransportTest() {
    EXPECT_EQ(board::InstallRestTransport(), EFI_SUCCESS);
    rest = LocateProtocol<RestProtocol>();
    progress = LocateProtocol<RestProgressProtocol>();
  }

  // One GET as the update sends it, into a buffer of `room` bytes; the status, and the body that came.
  Status Get(size_t room = 256, HttpMethod method = HttpMethod::Get) {
    requestData = {method, url.data()};
    request.data.request = &requestData;
    request.headerCount = std::size(headers);
    request.headers = headers;
    body.assign(room, 0);
    response.data.response = &answer;
    // The buffer's size goes in here and the body's length comes out, which is what Received()
    // relies on.
    response.bodyLength = body.size();
    response.body = body.data();
    return rest->SendReceive(rest, &request, &response);
  }
  // Valid only after a Get() whose body fitted: when the buffer was too small, `bodyLength` is the
  // size needed and reaches past the end of `body`.
  std::string Received() const { return std::string(body.begin(), body.begin() + response.bodyLength); }

  HttpLayer layer;
  RestProtocol* rest = nullptr;
  RestProgressProtocol* progress = nullptr;
  String url = u"https://download.foyer.example/pub/bios/K90S3101.zip";
  char hostIp[7] = "HostIP", address[9] = "10.0.2.2", host[5] = "Host", name[23] = "download.foyer.example";
  HttpHeaderField headers[2] = {{hostIp, address}, {host, name}};
  HttpRequestData requestData{};
  HttpMessage request{}, response{};
  HttpResponseData answer{};
  std::vector<uint8_t> body;
};

// Starts with a CA list already in the variable, the case in which the old value must be put back.
// The other tests start without one and expect the variable to be gone.
TEST_F(RestTransportTest, AGetGoesByNameWithTheServersCaAloneTrustedAndThePlatformsListComesBack) {
  const ByteVector platformList = {1, 2, 3, 4};
  ASSERT_EQ(WriteVariable(kTlsCaCertificateVariable, kPersistentBoot, platformList), EFI_SUCCESS);
  layer.body = "a BIOS archive of some length";

  ASSERT_EQ(Get(), EFI_SUCCESS);
  EXPECT_EQ(answer.statusCode, HttpStatusCode::Ok);
  EXPECT_EQ(Received(), layer.body);
  EXPECT_EQ(progress->totalBytes, layer.body.size());
  EXPECT_EQ(progress->receivedBytes, layer.body.size());
  EXPECT_EQ(layer.url, url);
  EXPECT_TRUE(layer.defaultAddress);
  // The name in the URL is what the certificate is checked against, so the resolved address stays behind.
  EXPECT_EQ(layer.headerNames, std::vector<std::string>{"Host"});

  // During the request the variable holds one X.509 list with the build's CA; afterwards the platform's again.
  ASSERT_EQ(layer.trustDuringRequest.size(), sizeof(SignatureListHeader) + sizeof(Guid) + sizeof(kUpdateServerCa));
  SignatureListHeader list;
  std::memcpy(&list, layer.trustDuringRequest.data(), sizeof(list));
  EXPECT_EQ(list.type, kX509CertificateType);
  // The list's size covers its header, the owner's GUID and the certificate. Being equal to the
  // whole variable, it leaves no room for a second list.
  EXPECT_EQ(list.listSize, layer.trustDuringRequest.size());
  EXPECT_EQ(std::memcmp(layer.trustDuringRequest.data() + sizeof(list) + sizeof(Guid), kUpdateServerCa,
                        sizeof(kUpdateServerCa)),
            0);
  uint32_t attributes = 0;
  const auto after = ReadVariableAlloc(kTlsCaCertificateVariable, &attributes);
  ASSERT_TRUE(after);
  EXPECT_EQ(ByteVector(after->begin(), after->end()), platformList);
  EXPECT_EQ(attributes, kPersistentBoot);
}

TEST_F(RestTransportTest, WithoutTheServersCaInPlaceNothingIsSent) {
  firmware.FailWritesTo(u"TlsCaCertificate", EFI_WRITE_PROTECTED);
  EXPECT_EQ(Get(), EFI_SECURITY_VIOLATION);
  // No child means that the refusal came before a connection was opened. `bodyLength` went in as
  // 256 and must come out as 0.
  EXPECT_EQ(layer.children, 0);
  EXPECT_EQ(response.bodyLength, 0u);
}

TEST_F(RestTransportTest, AnErrorAnswerAndABodyBeyondTheBufferAreTold) {
  struct Case {
    HttpStatusCode status;
    size_t room;
    Status result;
    size_t bodyLength;
  };
  const std::string archive(40, 'z');
  // The body of a NotFound answer is not passed on, hence length 0. For 40 bytes into a buffer of
  // 16, the length tells the caller the size needed.
  for (const Case& c : {Case{HttpStatusCode::NotFound, 256, EFI_SUCCESS, 0},
                        Case{HttpStatusCode::Ok, 16, EFI_BUFFER_TOO_SMALL, archive.size()}}) {
    layer.status = c.status;
    layer.body = archive;
    layer.sent = 0;
    EXPECT_EQ(Get(c.room), c.result);
    EXPECT_EQ(answer.statusCode, c.status);
    EXPECT_EQ(response.bodyLength, c.bodyLength);
  }
  // Answers are final: one connection each.
  EXPECT_EQ(layer.children, 2);
  EXPECT_FALSE(VariableExists(kTlsCaCertificateVariable));
}

TEST_F(RestTransportTest, AConnectionLostBeforeTheAnswerIsTriedOnceMoreAndARefusalIsNot) {
  struct Case {
    const char* what;
    bool atHead;
    Status dropped;
    int drops;
    Status result;
    int children;
    HttpMethod method = HttpMethod::Get;
  };
  // Each refused row has a single drop, so a wrong second try would succeed and show up as
  // EFI_SUCCESS with two children. In the row with 5 drops both tries fail, and two children prove
  // there was no third.
  const Case cases[] = {
      {"handshake ended at once", false, EFI_ABORTED, 1, EFI_SUCCESS, 2},
      {"reset during the request", false, kConnectionReset, 1, EFI_SUCCESS, 2},
      {"closed before the head", true, kConnectionFinished, 1, EFI_SUCCESS, 2},
      {"lost every time", false, EFI_ABORTED, 5, EFI_ABORTED, 2},
      {"certificate not trusted", false, EFI_SECURITY_VIOLATION, 1, EFI_SECURITY_VIOLATION, 1},
      {"certificate check denied", false, EFI_ACCESS_DENIED, 1, EFI_ACCESS_DENIED, 1},
      {"no answer in time", true, EFI_TIMEOUT, 1, EFI_TIMEOUT, 1},
      {"a POST, which may have acted", false, EFI_ABORTED, 1, EFI_ABORTED, 1, HttpMethod::Post},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    layer.body = "a BIOS archive of some length";
    layer.sent = 0;
    layer.children = layer.destroyed = 0;
    layer.drops = c.drops;
    layer.dropped = c.dropped;
    layer.dropAtHead = c.atHead;
    EXPECT_EQ(Get(256, c.method), c.result);
    EXPECT_EQ(layer.children, c.children);
    EXPECT_EQ(layer.destroyed, c.children) << "every connection tried is given back";
    // After a failure the length must be 0, so that the caller does not take the untouched buffer
    // for a body.
    EXPECT_EQ(Received(), c.result == EFI_SUCCESS ? layer.body : "");
    EXPECT_FALSE(VariableExists(kTlsCaCertificateVariable));
  }
}

}  // namespace
}  // namespace foyer::test
