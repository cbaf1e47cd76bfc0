// The engine's message box is the POST protocol's, whoever draws it at the time.

#include "engine/upcalls.h"
#include "platform/services/protocol.h"
#include "postboot/post/post_protocol.h"

namespace foyer {

uint8_t ShowEngineMessageBox(StringView title, StringView text, uint8_t buttonType) {
  auto* post = LocateProtocol<PostInterface>();
  if (post == nullptr || post->MessageBox == nullptr) return kNoAnswer;
  const String terminatedTitle(title), terminatedText(text);
  uint8_t answer = kNoAnswer;
  if (Failed(post->MessageBox(terminatedTitle.c_str(), terminatedText.c_str(), buttonType, &answer))) return kNoAnswer;
  return answer;
}

}  // namespace foyer
