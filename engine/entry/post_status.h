#pragma once

#include <cstdint>

namespace foyer {

// Where POST stands. Compared by order: POST_STATUS_LOGO or less is before the handshake, POST_STATUS_SETUP or
// more is setup or later.
enum class PostStatus : uint64_t {
  POST_STATUS_STARTED = 0,
  POST_STATUS_TEXT = 1,
  POST_STATUS_LOGO = 2,
  POST_STATUS_HANDSHAKE = 3,
  POST_STATUS_SETUP = 4,
  POST_STATUS_GRAPHICAL_SETUP = 5,
  POST_STATUS_ENTER_SETUP = 6,  // The boot menu was asked for during POST; setup shows it first.
  POST_STATUS_BOOTING = 7,
  POST_STATUS_NO_BOOT_OPTION = 9,
  POST_STATUS_BOOT_ORDER_DONE = 10,
};

// The driver's one POST status word; everything before the handshake reads POST_STATUS_LOGO or less.
PostStatus GetPostStatus();
void SetPostStatus(PostStatus status);
// The word itself, which a shared-globals provider may fill.
PostStatus* PostStatusWord();
inline bool PostStatusAtMost(PostStatus limit) { return GetPostStatus() <= limit; }

}  // namespace foyer
