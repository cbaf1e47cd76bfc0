#pragma once

// The rows of the form page shown, found as a user finds them: by the prompt they show.

#include "engine/forms/records.h"
#include "engine/strings/strings.h"
#include "guisetup/core/gui_node.h"
#include "guisetup/core/gui_setup.h"

namespace foyer::test {

// The row group of the first question with that prompt on the form page shown.
inline gui::GuiNode* Row(StringView prompt) {
  gui::GuiNode* found = nullptr;
  gui::ForEachNode(gui::CurrentRun().currentFormPage, [&](gui::GuiNode* node) {
    if (found != nullptr || !gui::HasItem(*node) || node->item->kind != gui::item_kind::kRowGroup) return;
    const ControlRecord* control = node->item->control;
    if (control != nullptr && HiiText(reinterpret_cast<HiiHandle>(control->handle), control->prompt) == prompt) {
      found = node;
    }
  });
  return found;
}

}  // namespace foyer::test
