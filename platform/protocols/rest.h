#pragma once

// The firmware's REST protocol, through which the update sends its HTTPS requests, and the progress its driver keeps
// of the transfer under way. A message carries either request or response data, its headers and its body.

#include "platform/uefi/types.h"

namespace foyer {

enum class HttpMethod : uint32_t { Get = 0, Post = 1 };

// The status codes a response names, as the firmware's HTTP layer numbers them.
enum class HttpStatusCode : uint32_t { Unsupported = 0, Ok = 3, Accepted = 5, NotFound = 21 };

struct HttpRequestData {
  HttpMethod method;
  char16_t* url;
};

struct HttpResponseData {
  HttpStatusCode statusCode;
};

struct HttpHeaderField {
  char* fieldName;
  char* fieldValue;
};

struct HttpMessage {
  union {
    HttpRequestData* request;
    HttpResponseData* response;
  } data;
  size_t headerCount;
  HttpHeaderField* headers;  // a response's are pool memory of the driver's, the caller's to free
  size_t bodyLength;
  void* body;
};

struct RestProtocol {
  static constexpr Guid kGuid = "0DB48A36-4E54-EA9C-9B09-1EA5BE3A660B"_guid;
  Status(EFIAPI* SendReceive)(RestProtocol* self, HttpMessage* request, HttpMessage* response);
  Status(EFIAPI* GetServiceTime)(RestProtocol* self, void* time);
};

struct RestProgressProtocol {
  static constexpr Guid kGuid = "4E9C54B9-7416-48A0-BA42-2AD5E4C97D50"_guid;
  uint64_t reserved;
  uint64_t totalBytes;
  uint64_t receivedBytes;
};

}  // namespace foyer
