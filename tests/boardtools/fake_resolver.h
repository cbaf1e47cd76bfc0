#pragma once

#include <array>
#include <vector>

#include "platform/base/byte_writer.h"
#include "platform/services/protocol.h"
#include "platform/uefi/network.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {

// A resolver behind a UDP4 child: it answers each query with the address, a damaged reply, or nothing.
struct FakeResolver {
  static inline FakeResolver* self = nullptr;
  enum class Mode { Answers, Damaged, Silent };
  Mode mode = Mode::Answers;

  ServiceBindingProtocol binding{CreateChild, DestroyChild};
  Udp4Protocol udp{GetModeData, Configure, nullptr, Routes, Transmit, Receive, Cancel, Poll};
  Handle device = nullptr;
  int children = 0;
  int cancels = 0;
  std::vector<std::array<uint8_t, 4>> gateways;
  Udp4ConfigData configured{};
  ByteVector lastQuery;
  ByteVector reply;
  Udp4ReceiveData received{};
  Udp4CompletionToken* pending = nullptr;

  FakeResolver() { self = this; }

  static Status EFIAPI CreateChild(ServiceBindingProtocol*, Handle* child) {
    ++self->children;
    *child = nullptr;
    return InstallProtocol(*child, self->udp);
  }
  static Status EFIAPI DestroyChild(ServiceBindingProtocol*, Handle child) {
    --self->children;
    return UninstallProtocol(child, self->udp);
  }
  static Status EFIAPI GetModeData(Udp4Protocol*, Udp4ConfigData* config, void*, void*, void*) {
    *config = self->configured;
    config->stationPort = 49152;
    return EFI_SUCCESS;
  }
  static Status EFIAPI Configure(Udp4Protocol*, const Udp4ConfigData* config) {
    self->configured = *config;
    return EFI_SUCCESS;
  }
  static Status EFIAPI Routes(Udp4Protocol*, Boolean, const Ipv4Bytes*, const Ipv4Bytes*, const Ipv4Bytes* gateway) {
    self->gateways.push_back({gateway->bytes[0], gateway->bytes[1], gateway->bytes[2], gateway->bytes[3]});
    return EFI_SUCCESS;
  }
  static Status EFIAPI Transmit(Udp4Protocol*, Udp4CompletionToken* token) {
    const Udp4FragmentData& fragment = token->packet.transmit->fragments[0];
    self->lastQuery = ToVector(BytesAt(fragment.buffer, fragment.length));
    EXPECT_EQ(token->packet.transmit->session->destinationPort, 53);
    EXPECT_EQ(token->packet.transmit->session->sourcePort, 49152);
    token->status = EFI_SUCCESS;
    return Boot().SignalEvent(token->event);
  }
  static Status EFIAPI Receive(Udp4Protocol*, Udp4CompletionToken* token) {
    self->pending = token;
    return EFI_SUCCESS;
  }
  static Status EFIAPI Cancel(Udp4Protocol*, Udp4CompletionToken* token) {
    ++self->cancels;
    if (token == self->pending) self->pending = nullptr;
    return EFI_SUCCESS;
  }
  static Status EFIAPI Poll(Udp4Protocol*) {
    if (self->pending == nullptr || self->mode == Mode::Silent) return EFI_SUCCESS;
    ByteWriter answer;
    answer.Append(ByteSpan(self->lastQuery).first(2)).Write<uint8_t>(0x81).Write<uint8_t>(0x80);
    answer.WriteBigEndian<uint16_t>(1).WriteBigEndian<uint16_t>(1).Zeros(4);
    answer.Append(ByteSpan(self->lastQuery).subspan(12));
    answer.Write<uint8_t>(0xC0).Write<uint8_t>(12).WriteBigEndian<uint16_t>(1).WriteBigEndian<uint16_t>(1);
    answer.WriteBigEndian<uint32_t>(60).WriteBigEndian<uint16_t>(self->mode == Mode::Damaged ? 5 : 4);
    answer.Write<uint8_t>(192).Write<uint8_t>(0).Write<uint8_t>(2).Write<uint8_t>(80);
    self->reply = answer.Take();
    self->received = {};
    self->received.dataLength = static_cast<uint32_t>(self->reply.size());
    self->received.fragmentCount = 1;
    self->received.fragments[0] = {static_cast<uint32_t>(self->reply.size()), self->reply.data()};
    Udp4CompletionToken* token = std::exchange(self->pending, nullptr);
    token->packet.receive = &self->received;
    token->status = EFI_SUCCESS;
    return Boot().SignalEvent(token->event);
  }
};

}  // namespace foyer::test
