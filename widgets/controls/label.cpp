#include "widgets/controls/label.h"

#include <cmath>

#include "platform/graphics/canvas.h"
#include "platform/graphics/text.h"
#include "platform/graphics/typeface.h"
#include "widgets/core/view.h"
#include "widgets/media/ui_fonts.h"

namespace foyer {

CLabel::CLabel(CView* parent) {
  SetClassInfo(kLabelClass);
  auto* view = new CView(parent);
  view->SetOwner(this);
  view->SetHasContent(true);
  if (parent != nullptr) parent->OnChildAdded(view);
  textBox_.wrapMode = CTextBox::kLinesWords;
}

void CLabel::SetFont(const Guid* font) { font_ = font != nullptr ? std::optional<Guid>(*font) : std::nullopt; }

const gfx::Paint& CLabel::PreparePaint() {
  paint_.antiAlias = true;
  paint_.style = gfx::PaintStyle::Fill;
  paint_.blur = gfx::BlurStyle::None;
  paint_.color = view_ != nullptr ? view_->GetColor() : gfx::kBlack;
  paint_.textSize = textSize > 0 ? static_cast<float>(textSize) : kPaintTextSize;
  paint_.typeface = gfx::RefPtr<gfx::Typeface>(FindUiFont(font_ ? &*font_ : nullptr));
  return paint_;
}

uint8_t CLabel::WrapMode() const {
  if (multiLine) return wordBreak ? CTextBox::kLinesWords : CTextBox::kLinesCharacters;
  return wordBreak ? CTextBox::kOneLineWords : CTextBox::kOneLineCharacters;
}

float CLabel::MeasureWidth() {
  const gfx::Paint& paint = PreparePaint();
  textBox_.SetText(text_.c_str(), text_.size(), paint);
  const String& shown = textBox_.DisplayText();
  return static_cast<float>(CTextBox::MeasureText(shown.data(), shown.data() + shown.size(), paint));
}

void CLabel::SetTextWithin(StringView text, float room) {
  SetText(text);
  if (room <= 0 || MeasureWidth() <= room) return;
  constexpr char16_t kEllipsis = u'\u2026';
  const auto isHigh = [](char16_t c) { return c >= 0xD800 && c < 0xDC00; };
  const auto isLow = [](char16_t c) { return c >= 0xDC00 && c < 0xE000; };
  // The middle gives way, so that both ends of a long name stay: a device's kind and its number and size. A
  // surrogate pair goes whole, and no blank is left beside the ellipsis.
  const auto shortened = [&](size_t kept) {
    size_t headEnd = (kept + 1) / 2, tailStart = text.size() - kept / 2;
    if (headEnd > 0 && isHigh(text[headEnd - 1])) --headEnd;
    if (tailStart < text.size() && isLow(text[tailStart])) ++tailStart;
    while (headEnd > 0 && text[headEnd - 1] == u' ') --headEnd;
    while (tailStart < text.size() && text[tailStart] == u' ') ++tailStart;
    String cut(text.substr(0, headEnd));
    cut += kEllipsis;
    cut += text.substr(tailStart);
    return cut;
  };
  // The most characters that fit, found by halving: fewer kept characters never make the text wider.
  size_t fits = 0, tooMany = text.size();
  while (tooMany - fits > 1) {
    const size_t kept = fits + (tooMany - fits) / 2;
    text_ = shortened(kept);
    (MeasureWidth() <= room ? fits : tooMany) = kept;
  }
  SetText(shortened(fits));
}

float CLabel::TextHeight(float width, uint8_t wrapMode) {
  const gfx::Paint& paint = PreparePaint();
  textBox_.SetText(text_.c_str(), text_.size(), paint);
  textBox_.wrapMode = wrapMode;
  textBox_.spacingMultiplier = lineSpacingFactor;
  textBox_.spacingAdd = lineSpacingAdd;
  textBox_.left = static_cast<float>(marginX + leftIndent);
  textBox_.right = textBox_.left + width;
  textBox_.top = static_cast<float>(marginY);
  textBox_.bottom = textBox_.top + static_cast<float>(view_->GetHeight() - 2 * marginY);
  return text_.empty() ? 0 : textBox_.GetTextHeight();
}

void CLabel::SetText(StringView text) {
  if (text.empty() && text_.empty()) return;
  text_ = String(text);
  const CView* parent = view_->GetParent();
  const int32_t parentWidth = parent != nullptr ? parent->GetWidth() : view_->GetWidth();
  const int32_t shadowGrowth = view_->GetShadow() ? 2 * shadowSize : 0;
  const auto heightFor = [&](int32_t width, uint8_t mode) {
    return static_cast<int32_t>(std::ceil(TextHeight(static_cast<float>(width), mode))) + 2 * marginY +
           kSizedExtraHeight + shadowGrowth;
  };
  const auto wholeWidth = [&] {
    return 2 * marginX + static_cast<int32_t>(std::ceil(MeasureWidth())) - rightInset + shadowGrowth;
  };
  if (view_->GetAutoSize()) {
    view_->SetHeight(heightFor(parentWidth - 2 * marginX - rightInset, textBox_.wrapMode));
    view_->SetWidth(wholeWidth());
  } else if (view_->GetAutoHeight()) {
    // As high as the text laid out in the width that Draw gives it.
    view_->SetHeight(heightFor(view_->GetWidth() - 2 * marginX - rightInset, WrapMode()));
  } else if (view_->GetAutoWidth()) {
    view_->SetWidth(wholeWidth());
  }
  Redraw();
}

void CLabel::Redraw() {
  if (view_ != nullptr) view_->RequestRender();
}

void CLabel::Draw(gfx::Canvas& canvas) {
  const int32_t viewWidth = view_->GetWidth();
  const float width = static_cast<float>(viewWidth - 2 * marginX - rightInset);
  const float height = static_cast<float>(view_->GetHeight() - 2 * marginY);
  const float textHeight = TextHeight(width, WrapMode());
  gfx::Paint paint = PreparePaint();
  const float ascent = -gfx::GetFontMetrics(paint).ascent;
  float left = static_cast<float>(marginX + leftIndent);
  float top = static_cast<float>(marginY);
  if (text_.empty()) {
    if (caretShown) {
      // The caret of an empty field stands where the first character will, aligned as a line of text would be.
      const float lineHeight = textBox_.LineHeight(paint);
      if (verticalAlign == kLabelCenter) top += (height - lineHeight) / 2;
      if (verticalAlign == kLabelEnd) top = static_cast<float>(marginY) + height - lineHeight;
      if (horizontalAlign == kLabelCenter) left = static_cast<float>(viewWidth) / 2;
      if (horizontalAlign == kLabelEnd) left = static_cast<float>(viewWidth) - 1;
      const float x = left + 0.5f;
      gfx::Paint caret = paint;
      caret.style = gfx::PaintStyle::Stroke;
      caret.strokeWidth = 0;
      canvas.DrawLine(x, top + ascent, x, top + ascent - kCaretHeight, caret);
    }
    return;
  }
  if (verticalAlign == kLabelCenter) top += (height - textHeight) / 2;
  if (verticalAlign == kLabelEnd) top = static_cast<float>(marginY) + height - textHeight;
  const auto place = [&](float boxLeft, float boxTop) {
    textBox_.left = boxLeft;
    textBox_.right = boxLeft + width;
    textBox_.top = boxTop;
    textBox_.bottom = boxTop + std::max(height, textHeight);
  };
  const String shown = textBox_.DisplayText();
  if (view_->GetShadow()) {
    // The shadow sits down and to the right of the text; the horizontal alignment does not move it.
    gfx::Paint shadow = paint;
    shadow.color = shadowColor;
    shadow.blur = gfx::BlurStyle::Normal;
    shadow.blurRadius = static_cast<float>(std::max(shadowSize - 2, 0));
    const auto offset = static_cast<float>(shadowSize - 2);
    place(left + offset, top + offset);
    textBox_.caretShown = false;
    textBox_.Draw(canvas, shown.c_str(), shown.size(), shadow);
  }
  if (glow) {
    paint.blur = static_cast<gfx::BlurStyle>(view_->GetBlurStyle());
    paint.blurRadius = static_cast<float>(glowRadius);
  }
  const auto textWidth = static_cast<float>(CTextBox::MeasureText(shown.data(), shown.data() + shown.size(), paint));
  if (horizontalAlign == kLabelCenter) left = static_cast<float>(viewWidth) / 2 - textWidth / 2;
  if (horizontalAlign == kLabelEnd) left = static_cast<float>(viewWidth) - textWidth;
  place(left, top);
  textBox_.caretShown = caretShown;
  textBox_.caretIndex = caretPosition;
  textBox_.Draw(canvas, shown.c_str(), shown.size(), paint);
}

}  // namespace foyer
