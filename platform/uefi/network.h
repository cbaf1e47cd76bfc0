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

}  // namespace foyer
