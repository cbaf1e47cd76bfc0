#pragma once

// What keeps a text of the graphical screens from standing whole in the box that shows it, measured with the
// product's own layout and fonts, and the languages that every text comes in.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "guisetup/core/binding.h"
#include "guisetup/core/gui_node.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/popups/dialog.h"
#include "platform/graphics/text.h"
#include "widgets/controls/label.h"
#include "widgets/controls/switch.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/view.h"
#include "widgets/media/text_box.h"
#include "widgets/media/ui_fonts.h"

namespace foyer::test {

using namespace gui;

inline constexpr const char* kLanguages[] = {"en-US", "fr-FR", "zh-cht", "zh-chs", "ja-JP",
                                             "de-DE", "es-ES", "ru-RU",  "ko-KR"};
// Half a pixel of rounding either way.
inline constexpr float kSlack = 1;
// The least room beside a centred text, as on a button.
inline constexpr int32_t kCentredInset = 8;

inline std::string Narrow(StringView text) {
  std::string out;
  for (const char16_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6), out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | c >> 12), out += static_cast<char>(0x80 | (c >> 6 & 0x3F)),
          out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Every label on screen whose text runs out of its box: wider than a one-line box, taller than a wrapped one, or
// with a word wider than the box, which the wrap would break inside the word.
class Misfits {
 public:
  // Only the texts under the view.
  void CheckUnder(CView* view, const std::string& where) {
    where_ = where;
    Walk(view);
  }
  void Check(const std::string& where) {
    where_ = where;
    Walk(CGuiRoot::Instance().screenView);
    Dialog();
    // A switch's two texts each stand on their own half of the track, clear of the knob.
    if (!InsideRun()) return;
    ForEachNode(CurrentRun().basePage, [this](GuiNode* node) {
      if (node->kind != kSwitchNode || node->widget == nullptr || !node->View()->IsOnScreen()) return;
      const auto* control = static_cast<CSwitch*>(node->widget);
      for (CLabel* label : {control->FirstLabel(), control->SecondLabel()}) {
        const CView* half = label->GetView();
        const int32_t room = half->GetParent()->GetWidth() / 2 - kCentredInset;
        if (half->GetVisible() && label->MeasureWidth() > static_cast<float>(room) + kSlack) {
          Report(label->Text(), "is " + std::to_string(int(label->MeasureWidth())) + " wide on a switch's half of",
                 static_cast<float>(room));
        }
      }
    });
  }
  const std::vector<std::string>& Found() const { return found_; }

 private:
  // A dialog grows with its message and its buttons, so it is the dialog that must stay on the screen, and its
  // buttons on the dialog.
  void Dialog() {
    const PopupDialog* dialog = PopupDialog::Innermost();
    if (dialog == nullptr || dialog->Panel() == nullptr) return;
    const CView& panel = *dialog->Panel();
    const CGuiRoot& gui = CGuiRoot::Instance();
    const String title = dialog->Title() != nullptr ? dialog->Title()->Text() : String();
    if (panel.ScreenX() < 0 || panel.ScreenY() < 0 || panel.ScreenX() + panel.GetWidth() > gui.screenWidth ||
        panel.ScreenY() + panel.GetHeight() > gui.screenHeight) {
      Report(title,
             "is a dialog of " + std::to_string(panel.GetWidth()) + " x " + std::to_string(panel.GetHeight()) +
                 " at (" + std::to_string(panel.ScreenX()) + ", " + std::to_string(panel.ScreenY()) +
                 ") on a screen of",
             static_cast<float>(gui.screenWidth));
    }
    for (size_t i = 0; i < dialog->ButtonCount(); ++i) {
      const CView* button = dialog->Button(i)->GetView();
      if (button->GetVisible() && (button->GetX() < 0 || button->GetX() + button->GetWidth() > panel.GetWidth())) {
        Report(dialog->Button(i)->Label()->Text(),
               "is a button from " + std::to_string(button->GetX()) + " to " +
                   std::to_string(button->GetX() + button->GetWidth()) + " in a dialog of",
               static_cast<float>(panel.GetWidth()));
      }
    }
  }

  void Walk(CView* view) {
    for (CView* child = view != nullptr ? view->GetFirstChild() : nullptr; child != nullptr; child = child->GetNext()) {
      if (!child->GetVisible()) continue;
      if (child->GetOwner() != nullptr && child->GetOwner()->IsKindOf(kLabelClass)) {
        Label(*static_cast<CLabel*>(child->GetOwner()), *child);
      }
      Walk(child);
    }
  }

  void Label(CLabel& label, const CView& view) {
    const String& text = label.Text();
    if (text.empty() || view.GetWidth() <= 0 || view.GetHeight() <= 0) return;
    const auto room = static_cast<float>(view.GetWidth() - 2 * label.marginX - label.rightInset - label.leftIndent);
    const auto height = static_cast<float>(view.GetHeight() - 2 * label.marginY);
    gfx::Paint paint;
    paint.textSize = static_cast<float>(label.textSize);
    paint.typeface = gfx::RefPtr<gfx::Typeface>(FindUiFont(label.Font() ? &*label.Font() : nullptr));
    // A line's glyphs fill about its text size from top to bottom, which its box holds: the label's own, or for a
    // label as high as its text, its parent, a field or a button.
    const CView* parent = view.GetParent();
    if (!label.multiLine) {
      const bool sized = (view.GetAutoHeight() || view.GetAutoSize()) && parent != nullptr && parent->GetHeight() > 0;
      const auto boxTop = static_cast<float>(sized ? -view.GetY() : label.marginY);
      const float boxBottom = sized ? static_cast<float>(parent->GetHeight() - view.GetY()) : boxTop + height;
      float line = static_cast<float>(label.marginY);
      if (label.verticalAlign == kLabelCenter) line += (height - paint.textSize) / 2;
      if (label.verticalAlign == kLabelEnd) line += height - paint.textSize;
      if (line < boxTop - kSlack || line + paint.textSize > boxBottom + kSlack) {
        Report(text, "is a line " + std::to_string(int(paint.textSize)) + " high in", boxBottom - boxTop);
        return;
      }
    }
    // A label sized by its text fits itself, so it is its parent, a button or a field, that must hold it.
    if ((view.GetAutoWidth() || view.GetAutoSize()) && parent != nullptr && parent->GetWidth() > 0 &&
        (view.GetX() < 0 || view.GetX() + view.GetWidth() > parent->GetWidth())) {
      Report(text,
             "runs from " + std::to_string(view.GetX()) + " to " + std::to_string(view.GetX() + view.GetWidth()) +
                 " in a box of",
             static_cast<float>(parent->GetWidth()));
      return;
    }
    // A text centred in its parent, as on a button, keeps clear of the parent's edges.
    const int32_t leftGap = view.GetX(),
                  rightGap = parent != nullptr ? parent->GetWidth() - view.GetX() - view.GetWidth() : 0;
    if ((view.GetAutoWidth() || view.GetAutoSize()) && parent != nullptr && std::abs(leftGap - rightGap) <= 2 &&
        std::min(leftGap, rightGap) < kCentredInset) {
      Report(text, "leaves " + std::to_string(std::min(leftGap, rightGap)) + " beside it in a box of",
             static_cast<float>(parent->GetWidth()));
      return;
    }
    if (!label.multiLine) {
      const float width = label.MeasureWidth();
      if (width > room + kSlack) Report(text, "is " + std::to_string(int(width)) + " wide in", room);
      return;
    }
    size_t start = 0;
    while (start < text.size()) {
      size_t end = start;
      while (end < text.size() && text[end] != u' ' && text[end] != u'\n' && text[end] != u'\r') ++end;
      const float word = static_cast<float>(CTextBox::MeasureText(text.data() + start, text.data() + end, paint));
      // Ideographic text breaks anywhere, so only a Latin, Cyrillic or Hangul word counts.
      const bool breaksAnywhere = end > start && text[start] >= 0x2E80 && text[start] < 0xAC00;
      if (!breaksAnywhere && word > room + kSlack) {
        Report(text,
               "has the word \"" + Narrow(StringView(text).substr(start, end - start)) + "\" " +
                   std::to_string(int(word)) + " wide in",
               room);
        return;
      }
      start = end + 1;
    }
    const float needed = label.TextHeight(room, label.WrapMode());
    if (needed > height + kSlack) {
      Report(text, "is " + std::to_string(int(needed)) + " high at a width of " + std::to_string(int(room)) + " in",
             height);
    }
  }

  void Report(StringView text, const std::string& what, float room) {
    found_.push_back(where_ + ": \"" + Narrow(text) + "\" " + what + " " + std::to_string(int(room)));
  }

  std::string where_;
  std::vector<std::string> found_;
};

}  // namespace foyer::test
