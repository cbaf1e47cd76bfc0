#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/guid.h"
#include "platform/base/status.h"

// The calling convention of everything that the firmware calls or that we call in it.
#define EFIAPI __attribute__((ms_abi))

namespace foyer {

using Handle = struct OpaqueHandle*;
using EventHandle = struct OpaqueEvent*;
using HiiHandle = struct OpaqueHiiHandle*;
using StringId = uint16_t;
using PhysicalAddress = uint64_t;

// A BOOLEAN that another driver writes may hold any non-zero value, which a C++ bool may not.
using Boolean = uint8_t;

// A slot of a protocol that we neither call nor serve.
using UnusedSlot = void*;

enum class Tpl : size_t { TPL_APPLICATION = 4, TPL_CALLBACK = 8, TPL_NOTIFY = 16, TPL_HIGH_LEVEL = 31 };
using enum Tpl;

struct Time {
  uint16_t year;
  uint8_t month, day, hour, minute, second, pad1;
  uint32_t nanosecond;
  int16_t timeZone;
  uint8_t daylight, pad2;
};
static_assert(sizeof(Time) == 16);

// Turns a lambda without captures into whichever EFIAPI function pointer it is assigned to:
//   .Reset = Efi([](auto*, bool) { return EFI_SUCCESS; })
template <typename Lambda>
class Efi {
  template <typename R, typename... Arguments>
  using Pointer = R(EFIAPI*)(Arguments...);

  template <typename R, typename... Arguments>
  static R EFIAPI Call(Arguments... arguments) {
    return static_cast<R>(Lambda{}(arguments...));
  }

 public:
  constexpr explicit Efi(Lambda) {}

  template <typename R, typename... Arguments>
  constexpr operator Pointer<R, Arguments...>() const {
    return &Call<R, Arguments...>;
  }
};

}  // namespace foyer
