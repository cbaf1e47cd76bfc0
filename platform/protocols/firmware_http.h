#pragma once

// The firmware's own HTTP protocol (which runs HTTPS over the firmware's TLS and resolves host names with the
// firmware's DNS), the IPv4 configuration it takes its default address and resolvers from, and the variable it
// reads the CA certificates for the server check from. The board's REST transport speaks to them.

#include "platform/protocols/rest.h"
#include "platform/services/variable.h"
#include "platform/uefi/network.h"

namespace foyer {

inline constexpr Guid kHttpServiceBindingGuid = "BDC8E6AF-D9BC-4379-A72A-E0C4E75DAE1C"_guid;

enum class HttpVersion : uint32_t { Http10, Http11 };

struct HttpIpv4AccessPoint {
  Boolean useDefaultAddress;
  Ipv4Bytes localAddress, localSubnet;
  uint16_t localPort;
};
static_assert(sizeof(HttpIpv4AccessPoint) == 12);

struct HttpConfigData {
  HttpVersion version;
  uint32_t timeoutMilliseconds;
  Boolean localAddressIsIpv6;
  HttpIpv4AccessPoint* ipv4Node;
};
static_assert(sizeof(HttpConfigData) == 24);

struct HttpToken {
  EventHandle event;
  Status status;
  HttpMessage* message;
};

struct HttpProtocol {
  static constexpr Guid kGuid = "7A59B29B-910B-4171-8242-A85A0DF25B5B"_guid;
  UnusedSlot GetModeData;
  Status(EFIAPI* Configure)(HttpProtocol*, HttpConfigData*);
  Status(EFIAPI* Request)(HttpProtocol*, HttpToken*);
  Status(EFIAPI* Cancel)(HttpProtocol*, HttpToken*);
  Status(EFIAPI* Response)(HttpProtocol*, HttpToken*);
  Status(EFIAPI* Poll)(HttpProtocol*);
};

// Where the HTTP layer ends a body whose length the server did not give: the server closed the connection.
inline constexpr Status kConnectionFinished = static_cast<Status>(kStatusErrorBit | 104);
// The peer reset the connection.
inline constexpr Status kConnectionReset = static_cast<Status>(kStatusErrorBit | 105);
// What a response step ends with when the server answered with a status of 400 or more; the status code is filled.
inline constexpr Status kHttpErrorAnswer = static_cast<Status>(kStatusErrorBit | 35);

enum class Ip4ConfigDataType : uint32_t { InterfaceInfo, Policy, ManualAddress, Gateway, DnsServer };
enum class Ip4ConfigPolicy : uint32_t { Static, Dhcp };

struct Ip4ManualAddress {
  Ipv4Bytes address, subnetMask;
};

struct Ip4InterfaceInfo {
  char16_t name[32];
  uint8_t interfaceType;
  uint32_t hardwareAddressSize;
  uint8_t hardwareAddress[32];
  Ipv4Bytes stationAddress, subnetMask;
  uint32_t routeTableSize;
  void* routeTable;  // inside the same buffer, after this record
};
static_assert(sizeof(Ip4InterfaceInfo) == 128);

// Settings of an interface's IPv4 stack. A static policy and its addresses are kept in the firmware's variables.
struct Ip4Config2Protocol {
  static constexpr Guid kGuid = "5B446ED1-E30B-4FAA-871A-3654ECA36080"_guid;
  Status(EFIAPI* SetData)(Ip4Config2Protocol*, Ip4ConfigDataType, size_t size, const void* data);
  Status(EFIAPI* GetData)(Ip4Config2Protocol*, Ip4ConfigDataType, size_t* size, void* data);
  Status(EFIAPI* RegisterDataNotify)(Ip4Config2Protocol*, Ip4ConfigDataType, EventHandle);
  Status(EFIAPI* UnregisterDataNotify)(Ip4Config2Protocol*, Ip4ConfigDataType, EventHandle);
};

// The CA certificates that the HTTP layer checks a server's certificate against: one signature list of X.509 DER
// certificates. Where it is missing the layer may take any certificate.
inline constexpr VariableName kTlsCaCertificateVariable{u"TlsCaCertificate",
                                                        "FD2340D0-3DAB-4349-A6C7-3B4F12B48EAE"_guid};
inline constexpr Guid kX509CertificateType = "A5C059A1-94E4-4AA7-87B5-AB155C2BF072"_guid;

#pragma pack(push, 1)
struct SignatureListHeader {
  Guid type;
  uint32_t listSize;
  uint32_t headerSize;
  uint32_t signatureSize;
};
#pragma pack(pop)
static_assert(sizeof(SignatureListHeader) == 28);

}  // namespace foyer
