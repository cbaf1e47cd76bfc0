#include "boardtools/update/choice_buttons.h"

#include "platform/graphics/theme.h"
#include "platform/services/status_code.h"
#include "widgets/controls/control_support.h"

namespace foyer::tools {

void ChoiceButtons::Build(gui::PopupDialog& dialog, int32_t y, const std::vector<String>& texts) {
  buttons_.clear();
  marks_.clear();
  slots_.clear();
  slots_.reserve(texts.size());
  chosen_ = kNone;
  if (texts.empty()) return;
  const auto count = static_cast<int32_t>(texts.size());
  const int32_t gap = ScaledX(gui::PopupDialog::kGap);
  const int32_t width = (dialog.ContentWidth() - gap * (count - 1)) / count;
  for (int32_t i = 0; i < count; ++i) {
    auto* button = Adopt(new CValueButton(dialog.Panel()));
    gui::PopupDialog::StyleButton(button, texts[static_cast<size_t>(i)], width, ScaledY(kHeight));
    button->GetView()->SetX(dialog.ContentX() + i * (width + gap));
    button->GetView()->SetY(dialog.ContentY() + y);
    slots_.push_back({this, i});
    button->SetBoundItem(&slots_.back());
    button->SetChangeCallback(&ChoiceButtons::OnButton);
    buttons_.push_back(button);
    // The chosen one is underlined in the accent colour, whether it has the focus or not.
    auto* mark = new CView(dialog.Panel());
    mark->SetX(dialog.ContentX() + i * (width + gap));
    mark->SetY(dialog.ContentY() + y + ScaledY(kHeight - kMarkHeight));
    mark->SetWidth(width);
    mark->SetHeight(ScaledY(kMarkHeight));
    mark->SetBackgroundColor(theme::kAccent);
    mark->SetVisible(false);
    marks_.push_back(mark);
    dialog.AddFocusable(button);
  }
}

void ChoiceButtons::Choose(int32_t index) {
  chosen_ = index >= 0 && index < static_cast<int32_t>(buttons_.size()) ? index : kNone;
  if (chosen_ != kNone) DebugPrint(u"update: choice %d chosen", chosen_);
  // The chosen button keeps its accent text when the focus moves on.
  for (size_t i = 0; i < buttons_.size(); ++i) {
    CValueButton* button = buttons_[i];
    const bool chosen = static_cast<int32_t>(i) == chosen_;
    button->colors.text.normal = chosen ? theme::kAccent : theme::kText;
    button->colors.text.hovered = chosen ? theme::kAccent : theme::kText;
    button->UpdateStateColors();
    marks_[i]->SetVisible(chosen);
  }
}

bool ChoiceButtons::ActOnChosen() {
  if (chosen_ == kNone) return false;
  DebugPrint(u"update: choice %d taken", chosen_);
  if (onAct) onAct(chosen_);
  return true;
}

int64_t ChoiceButtons::OnButton(void* item, const ControlEvent& event, const void*) {
  if (event.code != kEventActivated) return 0;
  const Slot slot = *static_cast<Slot*>(item);
  if (slot.row->chosen_ == slot.index) {
    slot.row->ActOnChosen();
  } else {
    slot.row->Choose(slot.index);
  }
  return 0;
}

}  // namespace foyer::tools
