// The engine's information box is the POST protocol's, as its message box is.

#include "engine/upcalls.h"
#include "platform/services/protocol.h"
#include "postboot/post/post_protocol.h"

namespace foyer {

bool ShowEngineInfoBox(StringView title, StringView text, size_t timeoutSeconds) {
  auto* post = LocateProtocol<PostInterface>();
  if (post == nullptr || post->InfoBox == nullptr) return false;
  const String terminatedTitle(title), terminatedText(text);
  return Succeeded(post->InfoBox(terminatedTitle.c_str(), terminatedText.c_str(), timeoutSeconds, nullptr));
}

}  // namespace foyer
