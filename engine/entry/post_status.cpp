#include "engine/entry/post_status.h"

namespace foyer {
namespace {

PostStatus gPostStatus = PostStatus::POST_STATUS_STARTED;

}  // namespace

PostStatus GetPostStatus() { return gPostStatus; }

void SetPostStatus(PostStatus status) { gPostStatus = status; }

PostStatus* PostStatusWord() { return &gPostStatus; }

}  // namespace foyer
