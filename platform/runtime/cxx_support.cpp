// What C++ needs beyond its headers. Where the standard library would throw, the machine stops with a message.

#include <cstring>
#include <memory>

#include "platform/hardware/cpu.h"
#include "platform/services/system.h"
#include "platform/uefi/console.h"

namespace foyer {
namespace {

constexpr uint16_t kSerialPort = 0x3F8;

// Memory may have run out, so this allocates nothing.
void Announce(const char* text) {
  for (; *text != '\0'; ++text) {
    const char16_t character[] = {static_cast<char16_t>(*text), u'\0'};
    SimpleTextOutputProtocol* console = System().conOut;
    if (console == nullptr || Failed(console->OutputString(console, character))) cpu::Out(kSerialPort, 1, character[0]);
  }
}

}  // namespace

void Panic(const char* message) {
  Announce("\r\nFoyer stopped: ");
  Announce(message);
  Announce("\r\n");
  cpu::MaskInterrupts();
  cpu::Halt();
}

}  // namespace foyer

extern "C" {

void* __dso_handle = nullptr;
char __libc_single_threaded = 1;

// An image lives until the machine resets, so static objects are never destroyed.
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }

void __cxa_pure_virtual() { foyer::Panic("a pure virtual function was called"); }

int __popcountdi2(uint64_t bits) {
  int count = 0;
  for (; bits != 0; bits >>= 1) count += static_cast<int>(bits & 1);
  return count;
}

}  // extern "C"

namespace std {

void __throw_bad_alloc() { foyer::Panic("out of memory"); }
void __throw_bad_array_new_length() { foyer::Panic("out of memory"); }
void __throw_bad_function_call() { foyer::Panic("an empty function was called"); }
void __throw_length_error(const char* message) { foyer::Panic(message); }
void __throw_logic_error(const char* message) { foyer::Panic(message); }
void __throw_out_of_range(const char* message) { foyer::Panic(message); }
void __throw_out_of_range_fmt(const char* message, ...) { foyer::Panic(message); }

// Without run-time type information, shared pointers only ask this about types that are not the tag.
bool _Sp_make_shared_tag::_S_eq(const type_info&) noexcept { return false; }

}  // namespace std
