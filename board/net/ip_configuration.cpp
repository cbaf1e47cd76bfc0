/*
 * Gives network interfaces a static IPv4 configuration for an update and puts their earlier one
 * back afterwards. Configure checks the texts, picks the interfaces and calls Apply for each;
 * Apply remembers the old state unless the change is to be kept, sets the new one and waits until
 * the address is in place. The remembered states are shared in gEarlier, which RestoreAll empties
 * on request, at ready to boot or on a reset.
 */
#include "board/net/ip_configuration.h"

#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/protocols/firmware_http.h"
#include "platform/protocols/ip_configuration.h"
#include "platform/protocols/network_station.h"
#include "platform/services/event.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/services/variable.h"
#include "update_settings.h"

namespace foyer::board {
namespace {

using Protocol = BoardIpConfigurationProtocol;

constexpr Duration kAddressWait = Seconds(5);
constexpr Duration kAddressPoll = Milliseconds(50);
constexpr size_t kMaxAddressText = 15;
// The resolver that a DHCP connection asks; all zero or absent means none is chosen.
constexpr VariableName kDnsAddress{u"DnsAddress", "519FBE61-6F75-4417-AC06-427AA426DFFF"_guid};

// The firmware's notification of a reset that is about to happen.
struct ResetNotificationProtocol {
  static constexpr Guid kGuid = "9DA34AE0-EAF9-4BBF-8EC3-FD60226C44BE"_guid;
  using Notify = void(EFIAPI*)(ResetType, Status, size_t, const void*);
  Status(EFIAPI* RegisterResetNotify)(ResetNotificationProtocol*, Notify);
  Status(EFIAPI* UnregisterResetNotify)(ResetNotificationProtocol*, Notify);
};

// What an interface held before the update gave it its own configuration.
struct Earlier {
  Handle handle;
  Ip4ConfigPolicy policy;
  std::optional<Ip4ManualAddress> manual;
  std::optional<Bytes> gateways, resolvers;
};

std::vector<Earlier> gEarlier;
bool gHooked = false;

std::optional<Ipv4Bytes> ParseAddress(const char16_t* text) {
  if (text == nullptr) return std::nullopt;
  Ipv4Bytes address{};
  size_t at = 0;
  for (size_t part = 0; part < std::size(address.bytes); ++part) {
    if (part > 0 && text[at++] != u'.') return std::nullopt;
    uint32_t value = 0;
    size_t digits = 0;
    // The limit on the position ends the scan of an endless run of digits. If such a run overflows
    // the value, the digit count still rejects it.
    for (; text[at] >= u'0' && text[at] <= u'9' && at <= kMaxAddressText; ++at, ++digits) {
      value = value * 10 + (text[at] - u'0');
    }
    if (digits == 0 || digits > 3 || value > UINT8_MAX) return std::nullopt;
    address.bytes[part] = static_cast<uint8_t>(value);
  }
  return text[at] == 0 ? std::optional(address) : std::nullopt;
}

bool SameAddress(const Ipv4Bytes& a, const Ipv4Bytes& b) { return std::memcmp(a.bytes, b.bytes, sizeof(a.bytes)) == 0; }
bool IsZero(const Ipv4Bytes& address) { return SameAddress(address, Ipv4Bytes{}); }

// A data item of any length, or nothing when the interface has none.
std::optional<Bytes> ReadItem(Ip4Config2Protocol& config, Ip4ConfigDataType type) {
  // The first call passes no buffer and must fail with the needed size; any other answer means
  // there is nothing to read.
  size_t size = 0;
  if (config.GetData(&config, type, &size, nullptr) != EFI_BUFFER_TOO_SMALL || size == 0) return std::nullopt;
  auto item = Bytes::Allocate(size);
  if (!item || Failed(config.GetData(&config, type, &size, item->data()))) return std::nullopt;
  return std::move(*item);
}

// Setting an item to what it already holds is refused as a change that changes nothing.
Status SetItem(Ip4Config2Protocol& config, Ip4ConfigDataType type, size_t size, const void* data) {
  const Status status = config.SetData(&config, type, size, data);
  // EFI_NOT_READY means that the change is still under way, so it isn't a failure either. Apply
  // waits for the address itself.
  return status == EFI_ABORTED || status == EFI_NOT_READY ? EFI_SUCCESS : status;
}

Earlier Remember(Handle handle, Ip4Config2Protocol& config) {
  // Static is the starting value, so it also stands when the policy can't be read.
  Earlier earlier{handle, Ip4ConfigPolicy::Static, std::nullopt, std::nullopt, std::nullopt};
  size_t size = sizeof(earlier.policy);
  (void)config.GetData(&config, Ip4ConfigDataType::Policy, &size, &earlier.policy);
  // Under DHCP the addresses are the lease's, which the policy brings back by itself.
  if (earlier.policy == Ip4ConfigPolicy::Static) {
    Ip4ManualAddress manual{};
    size = sizeof(manual);
    if (Succeeded(config.GetData(&config, Ip4ConfigDataType::ManualAddress, &size, &manual))) earlier.manual = manual;
    earlier.gateways = ReadItem(config, Ip4ConfigDataType::Gateway);
    earlier.resolvers = ReadItem(config, Ip4ConfigDataType::DnsServer);
  }
  return earlier;
}

void Restore(const Earlier& earlier) {
  auto* config = HandleProtocol<Ip4Config2Protocol>(earlier.handle);
  if (config == nullptr) return;
  // An empty item clears what the update set; the policy goes back last, as it may start a DHCP exchange.
  const auto put = [&](Ip4ConfigDataType type, const std::optional<Bytes>& item) {
    (void)SetItem(*config, type, item ? item->size() : 0, item ? item->data() : nullptr);
  };
  (void)SetItem(*config, Ip4ConfigDataType::DnsServer, 0, nullptr);
  (void)SetItem(*config, Ip4ConfigDataType::Gateway, 0, nullptr);
  (void)SetItem(*config, Ip4ConfigDataType::ManualAddress, earlier.manual ? sizeof(Ip4ManualAddress) : 0,
                earlier.manual ? &*earlier.manual : nullptr);
  // For an interface that was under DHCP both items are absent, so these calls only clear them
  // again.
  put(Ip4ConfigDataType::Gateway, earlier.gateways);
  put(Ip4ConfigDataType::DnsServer, earlier.resolvers);
  (void)SetItem(*config, Ip4ConfigDataType::Policy, sizeof(earlier.policy), &earlier.policy);
}

void RestoreAll() {
  if (!gEarlier.empty()) DebugPrint(u"board: the network interfaces get their own IPv4 configuration back");
  for (const Earlier& earlier : gEarlier) Restore(earlier);
  // With the list empty, a second call does nothing, and a later Apply records the interface
  // afresh.
  gEarlier.clear();
}

void EFIAPI OnReadyToBoot(EventHandle, void*) { RestoreAll(); }
void EFIAPI OnReset(ResetType, Status, size_t, const void*) { RestoreAll(); }

// The configuration is given back at the latest when something boots or the machine resets.
void HookRestore() {
  if (gHooked) return;
  // Set before the registrations, so they are tried once and don't pile up with each interface.
  gHooked = true;
  // The event has to outlive this function, which is why the wrapper gives it up.
  if (auto ready = Event::InGroup(kReadyToBootEventGroup, OnReadyToBoot)) (void)ready->Release();
  if (auto* reset = LocateProtocol<ResetNotificationProtocol>()) {
    if (Failed(reset->RegisterResetNotify(reset, OnReset)))
      DebugPrint(u"board: no reset notification; a reset keeps the update's IPv4 configuration");
  }
}

// Tells whether the interface itself reports the address, not merely whether the setting was
// accepted. If the information can't be read, the answer is false and Apply keeps polling.
bool HoldsAddress(Ip4Config2Protocol& config, const Ipv4Bytes& station) {
  // The interface's routes follow its information in the same buffer.
  size_t size = 0;
  if (config.GetData(&config, Ip4ConfigDataType::InterfaceInfo, &size, nullptr) != EFI_BUFFER_TOO_SMALL ||
      size < sizeof(Ip4InterfaceInfo)) {
    return false;
  }
  auto whole = Bytes::Allocate(size);
  if (!whole || Failed(config.GetData(&config, Ip4ConfigDataType::InterfaceInfo, &size, whole->data()))) return false;
  Ip4InterfaceInfo info;
  std::memcpy(&info, whole->data(), sizeof(info));
  return SameAddress(info.stationAddress, station);
}

Status Apply(Handle handle, const Ip4ManualAddress& manual, const std::optional<Ipv4Bytes>& gateway,
             const Protocol::Resolvers& resolvers, bool keep) {
  auto* config = HandleProtocol<Ip4Config2Protocol>(handle);
  if (config == nullptr) return EFI_NOT_FOUND;
  if (!keep) {
    // Only the first change of an interface is remembered. On a second one, Remember would read
    // the update's own settings and Restore would bring those back instead of the original ones.
    bool known = false;
    for (const Earlier& earlier : gEarlier) known = known || earlier.handle == handle;
    if (!known) gEarlier.push_back(Remember(handle, *config));
    HookRestore();
  }
  const Ip4ConfigPolicy policy = Ip4ConfigPolicy::Static;
  // The policy comes first, because addresses, gateway and resolvers can't be set by hand while
  // DHCP is in charge.
  TRY(SetItem(*config, Ip4ConfigDataType::Policy, sizeof(policy), &policy));
  TRY(SetItem(*config, Ip4ConfigDataType::ManualAddress, sizeof(manual), &manual));
  if (gateway) TRY(SetItem(*config, Ip4ConfigDataType::Gateway, sizeof(*gateway), &*gateway));
  size_t count = 0;
  while (count < Protocol::kMaxResolvers && !IsZero(*reinterpret_cast<const Ipv4Bytes*>(resolvers.addresses[count]))) {
    ++count;
  }
  if (count > 0) TRY(SetItem(*config, Ip4ConfigDataType::DnsServer, count * sizeof(Ipv4Bytes), resolvers.addresses));
  // The address may take a moment to be set on the interface.
  auto deadline = TRY(CreateTimerEvent(TimerType::Relative, kAddressWait));
  while (!HoldsAddress(*config, manual.address)) {
    if (deadline.Check()) return EFI_TIMEOUT;
    Stall(kAddressPoll);
  }
  return EFI_SUCCESS;
}

// The board's own resolver, for a caller that names none: the chosen one, else the build's fallback.
Protocol::Resolvers OwnResolvers() {
  // The other entries stay zero, which ends the list after the first address.
  Protocol::Resolvers own{};
  if (auto address = ReadVariableAs<Ipv4Bytes>(kDnsAddress); address && !IsZero(*address)) {
    std::memcpy(own.addresses[0], address->bytes, sizeof(address->bytes));
  } else {
    std::memcpy(own.addresses[0], settings::kFallbackResolver, sizeof(settings::kFallbackResolver));
  }
  return own;
}

Status EFIAPI Configure(Protocol::Action action, const uint64_t* interfaceIndex, const char16_t* station,
                        const char16_t* mask, const char16_t* gateway, Boolean keep,
                        const Protocol::Resolvers* resolvers) {
  // Restoring needs no other argument, so this comes before they are checked.
  if (action == Protocol::kRestore) {
    RestoreAll();
    return EFI_SUCCESS;
  }
  const auto address = ParseAddress(station), subnet = ParseAddress(mask);
  if (action != Protocol::kApply || interfaceIndex == nullptr || resolvers == nullptr || !address || !subnet)
    return EFI_INVALID_PARAMETER;
  std::optional<Ipv4Bytes> route = ParseAddress(gateway);
  if (route && IsZero(*route)) route.reset();
  // The first entry alone decides: if it is zero, the caller's whole list is replaced by the
  // board's own resolver.
  const Protocol::Resolvers chosen =
      IsZero(*reinterpret_cast<const Ipv4Bytes*>(resolvers->addresses[0])) ? OwnResolvers() : *resolvers;

  const std::vector<Handle> marked = LocateHandles(NetworkInterfaceMark::kGuid);
  // The index counts the marked handles in the order they are located, so with two of them 0 and 1
  // are valid.
  if (*interfaceIndex != Protocol::kAllInterfaces && *interfaceIndex >= marked.size()) return EFI_NOT_FOUND;
  const Ip4ManualAddress manual{*address, *subnet};
  Status result = marked.empty() ? EFI_NOT_FOUND : EFI_SUCCESS;
  for (size_t i = 0; i < marked.size(); ++i) {
    if (*interfaceIndex != Protocol::kAllInterfaces && i != *interfaceIndex) continue;
    const auto* mark = HandleProtocol<NetworkInterfaceMark>(marked[i]);
    if (mark == nullptr) continue;
    // The settings go to the controller that the mark names, not to the marked handle. A failure
    // doesn't stop the loop; the remaining interfaces are still configured, and the last failure
    // is what the caller gets.
    if (const Status status = Apply(mark->controller, manual, route, chosen, keep != 0); Failed(status)) {
      DebugPrint(u"board: interface %d keeps no IPv4 configuration for the update: %r", static_cast<int>(i), status);
      result = status;
    }
  }
  return result;
}

const Protocol gProtocol{Configure};

}  // namespace

Status InstallIpConfiguration() { return InstallProtocol(gProtocol); }

}  // namespace foyer::board
