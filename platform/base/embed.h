#pragma once

#include "platform/base/span.h"

// Defines `ByteSpan name()`, which gives the bytes of a file in the build's generated folder.
// The source that uses it is tied to that file by foyer_embed() in CMake.
#define FOYER_EMBED(name, file)                                                      \
  asm(".pushsection .rodata." #name ", \"a\"\n.balign 16\n" #name                    \
      "Begin:\n"                                                                     \
      ".incbin \"generated/" file "\"\n" #name "End:\n.popsection");                 \
  extern "C" [[gnu::visibility("hidden")]] const uint8_t name##Begin[], name##End[]; \
  ::foyer::ByteSpan name() { return {name##Begin, name##End}; }
