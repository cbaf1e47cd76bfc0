// The edit box that the engine service offers other drivers: a titled text field over the caller's buffer.

#include <algorithm>

#include "engine/strings/strings.h"
#include "engine/upcalls.h"
#include "guisetup/popups/dialog.h"
#include "guisetup/popups/popup_host.h"
#include "guisetup/popups/popups.h"
#include "platform/base/scope.h"
#include "platform/graphics/theme.h"
#include "strings/foyer/popups.h"
#include "strings/foyer/textconsole.h"
#include "widgets/controls/edit_box.h"
#include "widgets/core/application.h"
#include "widgets/core/ui_scale.h"

namespace foyer {
namespace {

constexpr uint16_t kMaximumLength = 255;

// The band, with the field and the buttons under the prompt; a long prompt moves them down.
const gui::BandLayout kEditBand{.top = 229,
                                .height = 400,
                                .title = {222, 239, 512},
                                .titleSize = theme::kHeading,
                                .message = {222, 275, 512},
                                .messageSize = theme::kBody,
                                .lowerTop = 475,
                                .buttons = {{470, 526, 130, 35}, {610, 526, 130, 35}}};
constexpr gui::BandLayout::Box kField{222, 475, 522, 30};

int64_t OnEditBoxOk(void* item, const ControlEvent& event, const void*) {
  // Enter in the field answers as "Ok" does.
  if (event.code == kEventActivated) static_cast<gui::PopupDialog*>(item)->Answer(0);
  return 0;
}

// The box over the caller's text, `length` characters at most; gives the field, focused.
CEditBox* BuildEditBoxPopup(gui::PopupDialog& dialog, StringView title, StringView prompt, StringView text,
                            uint16_t length) {
  dialog.OpenBand(kEditBand, title, prompt, {OwnText(str::kOk), OwnText(str::kCancel)});
  CEditBox* field = Adopt(new CEditBox(dialog.Panel()));
  CView* view = field->GetView();
  view->SetX(gui::PopupDialog::BandX(kField.x));
  view->SetY(dialog.LowerY(kField.y));
  view->SetWidth(gui::PopupDialog::BandX(kField.width));
  view->SetHeight(static_cast<int32_t>(static_cast<float>(kField.height) * UiScaleY));
  gui::PopupDialog::StyleField(field, theme::kFieldText);
  field->SetValueType(kValueText);
  field->SetEditorType(kEditorText);
  field->SetOptions(new TextEditor{{kEditorText}, 0, length});
  field->SetValue(BoundText(text));
  field->SetBoundItem(&dialog);
  field->SetChangeCallback(&OnEditBoxOk);
  field->SetState(kStateNormal);
  dialog.AddFocusable(field);
  CApplication::Instance().SetFocusView(view);
  return field;
}

}  // namespace

// The buffer holds the text to start from in `maximum` characters, its terminator among them; it is changed only
// by "Ok".
void ShowEditBox(HiiHandle handle, StringId title, StringId prompt, char16_t* buffer, size_t maximum) {
  if (buffer == nullptr || maximum < 2) return;
  const ScopedValue engine(gui::EnginePopupActive, true);
  const String shownTitle = handle != nullptr ? HiiText(handle, title) : OwnText(str::kEditBoxTitle);
  const String shownPrompt = handle != nullptr ? HiiText(handle, prompt) : OwnText(str::kEditBoxPrompt);
  const auto length = static_cast<uint16_t>(std::min<size_t>(maximum - 1, kMaximumLength));
  gui::PopupDialog dialog;
  CEditBox* field = BuildEditBoxPopup(dialog, shownTitle, shownPrompt,
                                      StringView(buffer, std::find(buffer, buffer + length, u'\0') - buffer), length);
  const int32_t answer = dialog.RunModal();
  if (answer == 0 && field->EditBuffer()) {
    const String& typed = *field->EditBuffer();
    const size_t copied = std::min<size_t>(typed.size(), length);
    std::copy_n(typed.begin(), copied, buffer);
    buffer[copied] = u'\0';
  }
  dialog.Close();
  gui::ShowBasePageAgain();
}

void gui::ShowTextEntry(StringId title, StringId prompt, char16_t* buffer, size_t maximum) {
  ShowEditBox(EngineHiiHandle, title, prompt, buffer, maximum);
}

}  // namespace foyer
