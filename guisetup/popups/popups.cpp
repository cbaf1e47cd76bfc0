#include "guisetup/popups/popups.h"

#include "guisetup/core/gui_setup.h"
#include "platform/services/protocol.h"
#include "postboot/post/post_protocol.h"

namespace foyer::gui {

void BuildFixedPopups(GuiRun&) {}

void LendPopupsToPost() {}
void ReturnPopupsToPost() {}

// Until the graphical menu is lent, the POST protocol's own menu serves.
Status GuiPostMenu(HiiHandle strings, StringId title, StringId legend, PostMenuItem* items, uint16_t count,
                   uint16_t* selection) {
  auto* post = LocateProtocol<PostInterface>();
  if (post == nullptr || post->DisplayMenu == nullptr) return EFI_UNSUPPORTED;
  return post->DisplayMenu(strings, title, legend, items, count, selection);
}

}  // namespace foyer::gui
