// The rest of what the prebuilt libraries expect of a C library.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/base/status.h"

// A jump buffer starts with the callee-saved registers, the stack pointer and the return address.
asm(R"(
  .pushsection .text.setjmp, "ax"
  .globl _setjmp, longjmp, __longjmp_chk
_setjmp:
  mov %rbx, 0(%rdi); mov %rbp, 8(%rdi); mov %r12, 16(%rdi); mov %r13, 24(%rdi); mov %r14, 32(%rdi); mov %r15, 40(%rdi)
  lea 8(%rsp), %rax; mov %rax, 48(%rdi)
  mov (%rsp), %rax; mov %rax, 56(%rdi)
  xor %eax, %eax
  ret
longjmp:
__longjmp_chk:
  mov 0(%rdi), %rbx; mov 8(%rdi), %rbp; mov 16(%rdi), %r12; mov 24(%rdi), %r13; mov 32(%rdi), %r14; mov 40(%rdi), %r15
  mov 48(%rdi), %rsp
  mov %esi, %eax; cmp $1, %eax; adc $0, %eax
  jmp *56(%rdi)
  .popsection
)");

// There are no files, streams or environment. Our wrappers give the libraries memory and handlers of their own, so
// these are linked but only ever answer that there is nothing.
asm(R"(
  .pushsection .text.absent, "ax"
  .irp name, getenv, fopen, fclose, fread, fwrite, fputc, fflush, ferror, remove, strerror, gmtime, strtol, strtod
  .globl \name
\name:
  .endr
  .irp name, __fprintf_chk, __snprintf_chk, __sprintf_chk, BrotliDecoderDecompress
  .globl \name
\name:
  .endr
  xor %eax, %eax
  ret
  .irp name, open, close, read, fstat, fcntl, mmap, munmap
  .globl \name
\name:
  .endr
  mov $-1, %rax
  ret
  .popsection
)");

namespace {

using Comparison = int (*)(const void*, const void*);

int errorNumber = 0;

}  // namespace

extern "C" {

void* standardError asm("stderr") = nullptr;

int* __errno_location() { return &errorNumber; }

[[noreturn]] void Abort() asm("abort");
void Abort() { foyer::Panic("a library gave up"); }

[[noreturn]] void __stack_chk_fail() { foyer::Panic("a library overran its stack"); }

// Shell sort.
void SortElements(void* elements, size_t count, size_t size, Comparison compare) asm("qsort");
void SortElements(void* elements, size_t count, size_t size, Comparison compare) {
  const auto at = [=](size_t index) { return static_cast<uint8_t*>(elements) + index * size; };
  for (size_t gap = count / 2; gap > 0; gap /= 2) {
    for (size_t next = gap; next < count; ++next) {
      for (size_t i = next; i >= gap && compare(at(i - gap), at(i)) > 0; i -= gap)
        std::swap_ranges(at(i), at(i + 1), at(i - gap));
    }
  }
}

}  // extern "C"
