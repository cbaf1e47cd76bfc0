#include "engine/entry/post_status.h"

namespace foyer {
namespace {

PostStatus gPostStatus = PostStatus::kStarted;

}  // namespace

PostStatus GetPostStatus() { return gPostStatus; }

void SetPostStatus(PostStatus status) { gPostStatus = status; }

}  // namespace foyer
