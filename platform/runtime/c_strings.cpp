// The memory and string functions that the compiler and the prebuilt libraries call.

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "platform/base/status.h"

namespace {

// String instructions move one element at a time on an emulated processor, so these loops use vectors instead.
constexpr size_t kStep = sizeof(__m128i);

__m128i LoadStep(const uint8_t* from) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)); }
void StoreStep(uint8_t* to, __m128i value) { _mm_storeu_si128(reinterpret_cast<__m128i*>(to), value); }

void CheckRoom(size_t size, size_t room) {
  if (size > room) foyer::Panic("a library overran a buffer");
}

}  // namespace

extern "C" {

void* memmove(void* destination, const void* source, size_t size) {
  auto* to = static_cast<uint8_t*>(destination);
  const auto* from = static_cast<const uint8_t*>(source);
  if (static_cast<size_t>(to - from) >= size) {
    size_t done = 0;
#pragma GCC unroll 4
    for (; done + kStep <= size; done += kStep) StoreStep(to + done, LoadStep(from + done));
    for (; done < size; ++done) to[done] = from[done];
  } else {
    for (; size >= kStep; size -= kStep) StoreStep(to + size - kStep, LoadStep(from + size - kStep));
    for (; size > 0; --size) to[size - 1] = from[size - 1];
  }
  return destination;
}

void* memcpy(void* destination, const void* source, size_t size) { return memmove(destination, source, size); }

void* memset(void* destination, int value, size_t size) {
  auto* to = static_cast<uint8_t*>(destination);
  const __m128i pattern = _mm_set1_epi8(static_cast<char>(value));
  size_t done = 0;
#pragma GCC unroll 4
  for (; done + kStep <= size; done += kStep) StoreStep(to + done, pattern);
  for (; done < size; ++done) to[done] = static_cast<uint8_t>(value);
  return destination;
}

int memcmp(const void* first, const void* second, size_t size) {
  const auto* a = static_cast<const uint8_t*>(first);
  const auto* b = static_cast<const uint8_t*>(second);
  for (size_t i = 0; i < size; ++i) {
    if (a[i] != b[i]) return a[i] - b[i];
  }
  return 0;
}

const void* memchr(const void* memory, int value, size_t size) {
  for (const auto* at = static_cast<const uint8_t*>(memory); size > 0; --size, ++at) {
    if (*at == static_cast<uint8_t>(value)) return at;
  }
  return nullptr;
}

size_t strlen(const char* text) {
  size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

int strncmp(const char* a, const char* b, size_t limit) {
  for (size_t i = 0; i < limit; ++i) {
    if (a[i] != b[i] || a[i] == '\0') return static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i]);
  }
  return 0;
}

int strcmp(const char* a, const char* b) { return strncmp(a, b, SIZE_MAX); }

char* strcpy(char* to, const char* from) { return static_cast<char*>(memcpy(to, from, strlen(from) + 1)); }

char* strncpy(char* to, const char* from, size_t size) {
  for (size_t i = 0; i < size; ++i) to[i] = *from != '\0' ? *from++ : '\0';
  return to;
}

char* strcat(char* to, const char* from) {
  memcpy(to + strlen(to), from, strlen(from) + 1);
  return to;
}

const char* strrchr(const char* text, int character) {
  for (size_t i = strlen(text) + 1; i > 0; --i) {
    if (text[i - 1] == static_cast<char>(character)) return text + i - 1;
  }
  return nullptr;
}

const char* strstr(const char* text, const char* wanted) {
  for (const size_t length = strlen(wanted); strncmp(text, wanted, length) != 0; ++text) {
    if (*text == '\0') return nullptr;
  }
  return text;
}

void* __memcpy_chk(void* to, const void* from, size_t size, size_t room) {
  CheckRoom(size, room);
  return memcpy(to, from, size);
}

void* __memmove_chk(void* to, const void* from, size_t size, size_t room) { return __memcpy_chk(to, from, size, room); }

void* __memset_chk(void* to, int value, size_t size, size_t room) {
  CheckRoom(size, room);
  return memset(to, value, size);
}

}  // extern "C"
