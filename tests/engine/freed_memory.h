#pragma once

// The engine tests' heap: while a text is watched, every block given back is searched for it, so that a test can
// tell whether a secret left a copy behind in memory that was freed.

#include <string_view>

namespace foyer::test {

class FreedMemoryWatch {
 public:
  explicit FreedMemoryWatch(std::u16string_view text);
  ~FreedMemoryWatch();
  FreedMemoryWatch(const FreedMemoryWatch&) = delete;
  FreedMemoryWatch& operator=(const FreedMemoryWatch&) = delete;

  // How many freed blocks held the text since the watch began.
  int Sightings() const;
};

}  // namespace foyer::test
