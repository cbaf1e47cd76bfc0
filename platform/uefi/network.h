#pragma once

#include "platform/uefi/system_table.h"
#include "platform/uefi/types.h"

namespace foyer {

struct ServiceBindingProtocol {
  Status(EFIAPI* CreateChild)(ServiceBindingProtocol*, Handle* child);
  Status(EFIAPI* DestroyChild)(ServiceBindingProtocol*, Handle child);
};

inline constexpr Guid kDhcp4ServiceBindingGuid = "9D9A39D8-BD42-4A73-A4D5-8EE94BE11380"_guid;

struct Ipv4Bytes {
  uint8_t bytes[4];
};

enum class Dhcp4State : uint32_t {
  Stopped,
  Init,
  Selecting,
  Requesting,
  Bound,
  Renewing,
  Rebinding,
  InitReboot,
  Rebooting
};

struct [[gnu::packed]] Dhcp4PacketOption {
  uint8_t code;
  uint8_t length;
  uint8_t data[1];
};

struct Dhcp4ConfigData {
  uint32_t discoverTryCount;
  uint32_t* discoverTimeout;
  uint32_t requestTryCount;
  uint32_t* requestTimeout;
  Ipv4Bytes clientAddress;
  void* callback;
  void* callbackContext;
  uint32_t optionCount;
  Dhcp4PacketOption** options;
};

struct Dhcp4ModeData {
  Dhcp4State state;
  Dhcp4ConfigData config;
  Ipv4Bytes clientAddress;
  uint8_t clientMac[32];
  Ipv4Bytes serverAddress;
  Ipv4Bytes routerAddress;
  Ipv4Bytes subnetMask;
  uint32_t leaseTime;
  void* replyPacket;
};

struct Dhcp4Protocol {
  static constexpr Guid kGuid = "8A219718-4EF5-4761-91C8-C0F04BDA9E56"_guid;
  Status(EFIAPI* GetModeData)(Dhcp4Protocol*, Dhcp4ModeData*);
  Status(EFIAPI* Configure)(Dhcp4Protocol*, const Dhcp4ConfigData*);
  Status(EFIAPI* Start)(Dhcp4Protocol*, EventHandle completion);
  UnusedSlot RenewRebind, Release;
  Status(EFIAPI* Stop)(Dhcp4Protocol*);
  UnusedSlot Build, TransmitReceive, Parse;
};

inline constexpr Guid kUdp4ServiceBindingGuid = "83F01464-99BD-45E5-B383-AF6305D8E9E6"_guid;

struct Udp4ConfigData {
  Boolean acceptBroadcast, acceptPromiscuous, acceptAnyPort, allowDuplicatePort;
  uint8_t typeOfService, timeToLive;
  Boolean doNotFragment;
  uint32_t receiveTimeout, transmitTimeout;
  Boolean useDefaultAddress;
  Ipv4Bytes stationAddress, subnetMask;
  uint16_t stationPort;
  Ipv4Bytes remoteAddress;
  uint16_t remotePort;
};

struct Udp4SessionData {
  Ipv4Bytes sourceAddress;
  uint16_t sourcePort;
  Ipv4Bytes destinationAddress;
  uint16_t destinationPort;
};

struct Udp4FragmentData {
  uint32_t length;
  void* buffer;
};

struct Udp4ReceiveData {
  Time timeStamp;
  EventHandle recycleSignal;
  Udp4SessionData session;
  uint32_t dataLength;
  uint32_t fragmentCount;
  Udp4FragmentData fragments[1];
};

struct Udp4TransmitData {
  Udp4SessionData* session;
  Ipv4Bytes* gateway;
  uint32_t dataLength;
  uint32_t fragmentCount;
  Udp4FragmentData fragments[1];
};

struct Udp4CompletionToken {
  EventHandle event;
  Status status;
  union {
    Udp4ReceiveData* receive;
    Udp4TransmitData* transmit;
  } packet;
};

struct Udp4Protocol {
  static constexpr Guid kGuid = "3AD9DF29-4501-478D-B1F8-7F7FE70E50F3"_guid;
  Status(EFIAPI* GetModeData)(Udp4Protocol*, Udp4ConfigData*, void* ip4Mode, void* managedNetwork, void* network);
  Status(EFIAPI* Configure)(Udp4Protocol*, const Udp4ConfigData*);
  UnusedSlot Groups;
  Status(EFIAPI* Routes)(Udp4Protocol*, Boolean deleteRoute, const Ipv4Bytes* subnet, const Ipv4Bytes* mask,
                         const Ipv4Bytes* gateway);
  Status(EFIAPI* Transmit)(Udp4Protocol*, Udp4CompletionToken*);
  Status(EFIAPI* Receive)(Udp4Protocol*, Udp4CompletionToken*);
  Status(EFIAPI* Cancel)(Udp4Protocol*, Udp4CompletionToken*);
  Status(EFIAPI* Poll)(Udp4Protocol*);
};

inline constexpr Guid kTcp4ServiceBindingGuid = "00720665-67EB-4A99-BAF7-D3C33A1C7CC9"_guid;

struct Tcp4AccessPoint {
  Boolean useDefaultAddress;
  Ipv4Bytes stationAddress, subnetMask;
  uint16_t stationPort;
  Ipv4Bytes remoteAddress;
  uint16_t remotePort;
  Boolean activeFlag;
};

struct Tcp4Option {
  uint32_t receiveBufferSize, sendBufferSize, maxSynBacklog, connectionTimeout, dataRetries, finTimeout,
      timeWaitTimeout, keepAliveProbes, keepAliveTime, keepAliveInterval;
  Boolean enableNagle, enableTimeStamp, enableWindowScaling, enableSelectiveAck, enablePathMtuDiscovery;
};

struct Tcp4ConfigData {
  uint8_t typeOfService, timeToLive;
  Tcp4AccessPoint accessPoint;
  Tcp4Option* controlOption;
};
static_assert(sizeof(Tcp4AccessPoint) == 20 && sizeof(Tcp4ConfigData) == 32 && sizeof(Tcp4Option) == 48);

struct Tcp4CompletionToken {
  EventHandle event;
  Status status;
};

struct Tcp4CloseToken {
  Tcp4CompletionToken completion;
  Boolean abortOnClose;
};

struct Tcp4Protocol {
  static constexpr Guid kGuid = "65530BC7-A359-410F-B010-5AADC7EC2B62"_guid;
  UnusedSlot GetModeData;
  Status(EFIAPI* Configure)(Tcp4Protocol*, const Tcp4ConfigData*);
  Status(EFIAPI* Routes)(Tcp4Protocol*, Boolean deleteRoute, const Ipv4Bytes* subnet, const Ipv4Bytes* mask,
                         const Ipv4Bytes* gateway);
  Status(EFIAPI* Connect)(Tcp4Protocol*, Tcp4CompletionToken*);
  UnusedSlot Accept, Transmit, Receive;
  Status(EFIAPI* Close)(Tcp4Protocol*, Tcp4CloseToken*);
  Status(EFIAPI* Cancel)(Tcp4Protocol*, Tcp4CompletionToken*);
  Status(EFIAPI* Poll)(Tcp4Protocol*);
};

}  // namespace foyer
