#pragma once

#include <cstdint>

namespace foyer {

// Where POST stands. Compared by order: kLogo or less is before the handshake, kSetup or more is setup or later.
enum class PostStatus : uint64_t {
  kStarted = 0,
  kText = 1,
  kLogo = 2,
  kHandshake = 3,
  kSetup = 4,
  kGraphicalSetup = 5,
  kEnterSetup = 6,  // The boot menu was asked for during POST; setup shows it first.
  kBooting = 7,
  kNoBootOption = 9,
  kBootOrderDone = 10,
};

// The driver's one POST status word; everything before the handshake reads kLogo or less.
PostStatus GetPostStatus();
void SetPostStatus(PostStatus status);
inline bool PostStatusAtMost(PostStatus limit) { return GetPostStatus() <= limit; }

}  // namespace foyer
