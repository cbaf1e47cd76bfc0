#include "platform/hardware/cpu.h"

namespace foyer::cpu {
namespace {

constexpr uint64_t kInterruptFlag = 1 << 9;

template <typename T>
T InAs(uint16_t port) {
  T value;
  asm volatile("in %1, %0" : "=a"(value) : "d"(port));
  return value;
}

template <typename T>
void OutAs(uint16_t port, uint32_t value) {
  asm volatile("out %0, %1" : : "a"(static_cast<T>(value)), "d"(port));
}

template <typename T>
volatile T& RegisterAt(uint64_t address) {
  return *reinterpret_cast<volatile T*>(address);
}

}  // namespace

uint32_t In(uint16_t port, size_t width) {
  if (width == sizeof(uint8_t)) return InAs<uint8_t>(port);
  return width == sizeof(uint16_t) ? InAs<uint16_t>(port) : InAs<uint32_t>(port);
}

void Out(uint16_t port, size_t width, uint32_t value) {
  if (width == sizeof(uint8_t)) return OutAs<uint8_t>(port, value);
  return width == sizeof(uint16_t) ? OutAs<uint16_t>(port, value) : OutAs<uint32_t>(port, value);
}

uint64_t Load(uint64_t address, size_t width) {
  switch (width) {
    case sizeof(uint8_t): return RegisterAt<uint8_t>(address);
    case sizeof(uint16_t): return RegisterAt<uint16_t>(address);
    case sizeof(uint32_t): return RegisterAt<uint32_t>(address);
    default: return RegisterAt<uint64_t>(address);
  }
}

void Store(uint64_t address, size_t width, uint64_t value) {
  switch (width) {
    case sizeof(uint8_t): RegisterAt<uint8_t>(address) = static_cast<uint8_t>(value); break;
    case sizeof(uint16_t): RegisterAt<uint16_t>(address) = static_cast<uint16_t>(value); break;
    case sizeof(uint32_t): RegisterAt<uint32_t>(address) = static_cast<uint32_t>(value); break;
    default: RegisterAt<uint64_t>(address) = value; break;
  }
}

uint64_t ReadMsr(uint32_t index) {
  uint32_t low, high;
  asm volatile("rdmsr" : "=a"(low), "=d"(high) : "c"(index));
  return uint64_t{high} << 32 | low;
}

void WriteMsr(uint32_t index, uint64_t value) {
  asm volatile("wrmsr"
               :
               : "a"(static_cast<uint32_t>(value)), "d"(static_cast<uint32_t>(value >> 32)), "c"(index)
               : "memory");
}

uint64_t ReadTimeStampCounter() { return __builtin_ia32_rdtsc(); }

uint64_t MaskInterrupts() {
  uint64_t flags;
  asm volatile("pushf; pop %0; cli" : "=r"(flags) : : "memory");
  return flags;
}

void RestoreInterrupts(uint64_t flags) {
  if ((flags & kInterruptFlag) != 0) {
    asm volatile("sti" ::: "memory");
  } else {
    asm volatile("cli" ::: "memory");
  }
}

void Halt() {
  for (;;) asm volatile("hlt");
}

}  // namespace foyer::cpu
