#include "guisetup/popups/message_box.h"

#include "engine/strings/strings.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/popups/popup_host.h"
#include "platform/base/scope.h"
#include "strings/foyer/textconsole.h"

namespace foyer::gui {

uint8_t ShowMessageBox(StringView title, StringView message, uint8_t type) {
  std::vector<String> buttons;
  switch (LowNibble(type)) {
    case PostButtons::kOk: buttons = {OwnText(str::kOk)}; break;
    case PostButtons::kYesNo: buttons = {OwnText(str::kYes), OwnText(str::kNo)}; break;
    default: buttons = {OwnText(str::kOk), OwnText(str::kCancel)}; break;
  }
  const ScopedValue engine(EnginePopupActive, true);
  PopupDialog dialog;
  dialog.OpenBand(ConfirmBand(buttons.size()), title, message, buttons);
  const int32_t answer = dialog.RunModal();
  dialog.Close();
  ShowBasePageAgain();
  // Esc leaves the answer at Cancel (No).
  return answer == 0 ? kMessageAnswerOk : kMessageAnswerCancel;
}

Status ShowMessageBoxTexts(const char16_t* title, const char16_t* message, uint8_t type, uint8_t* answer) {
  const uint8_t chosen = ShowMessageBox(title != nullptr ? StringView(title) : StringView(),
                                        message != nullptr ? StringView(message) : StringView(), type);
  if (answer != nullptr) *answer = chosen;
  return EFI_SUCCESS;
}

Status ShowMessageBoxIds(StringId title, StringId message, uint8_t type, uint8_t* answer) {
  const uint8_t chosen = ShowMessageBox(OwnText(title), OwnText(message), type);
  if (answer != nullptr) *answer = chosen;
  return EFI_SUCCESS;
}

Status ShowMessageBoxIdText(StringId title, StringView message, uint8_t type, uint8_t* answer) {
  const uint8_t chosen = ShowMessageBox(OwnText(title), message, type);
  if (answer != nullptr) *answer = chosen;
  return EFI_SUCCESS;
}

Status EFIAPI GuiPostMessageBox(const char16_t* title, const char16_t* text, uint8_t buttonType, uint8_t* answer) {
  return ShowMessageBoxTexts(title, text, buttonType, answer);
}

}  // namespace foyer::gui
