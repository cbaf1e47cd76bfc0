#include "widgets/controls/label.h"

#include <cmath>

#include "platform/graphics/canvas.h"
#include "platform/graphics/text.h"
#include "platform/graphics/typeface.h"
#include "widgets/core/fonts.h"
#include "widgets/core/view.h"

namespace foyer {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// How many characters from `start` fit in the width, at least one.
size_t FitCount(StringView text, size_t start, float width, const gfx::Paint& paint) {
  size_t count = 0;
  float used = 0;
  for (size_t i = start; i < text.size();) {
    size_t next = i;
    gfx::NextCharacter(text, next);
    used += gfx::MeasureText(text.substr(i, next - i), paint);
    if (used > width && count > 0) break;
    count += next - i;
    i = next;
  }
  return count;
}

void WrapParagraph(StringView paragraph, float width, bool atBlanks, const gfx::Paint& paint,
                   std::vector<String>& lines) {
  if (paragraph.empty()) {
    lines.emplace_back();
    return;
  }
  size_t start = 0;
  while (start < paragraph.size()) {
    size_t count = FitCount(paragraph, start, width, paint);
    if (atBlanks && start + count < paragraph.size()) {
      // Break at the last blank that fits; a word longer than the line is broken where it must be.
      size_t blank = start + count;
      while (blank > start && !IsBlank(paragraph[blank])) --blank;
      if (blank > start) count = blank - start;
    }
    String line(paragraph.substr(start, count));
    while (atBlanks && !line.empty() && IsBlank(line.back())) line.pop_back();
    lines.push_back(std::move(line));
    start += count;
    while (atBlanks && start < paragraph.size() && IsBlank(paragraph[start])) ++start;
  }
}

}  // namespace

CLabel::CLabel(CView* parent) {
  auto* view = new CView(parent);
  view->SetOwner(this);
  view->SetHasContent(true);
  if (parent != nullptr) parent->OnChildAdded(view);
}

void CLabel::SetFont(const Guid* font) { font_ = font != nullptr ? std::optional<Guid>(*font) : std::nullopt; }

gfx::Paint CLabel::MakePaint() const {
  gfx::Paint paint;
  paint.antiAlias = true;
  paint.color = view_ != nullptr ? view_->GetColor() : gfx::kBlack;
  paint.textSize = textSize > 0 ? static_cast<float>(textSize) : kPaintTextSize;
  paint.typeface = ResolveTypeface(font_ ? &*font_ : nullptr);
  return paint;
}

int32_t CLabel::WrapMode() const {
  if (multiLine) return wordBreak ? kWrapAtBlanks : kWrapAnywhere;
  return wordBreak ? kWrapOneLine : kWrapOneLineCut;
}

float CLabel::MeasureWidth() const {
  const String plain = StripColorCodes(text_);
  return gfx::MeasureText(plain, MakePaint());
}

TextLayout CLabel::Layout(float width, int32_t wrapMode) const {
  const gfx::Paint paint = MakePaint();
  TextLayout layout;
  layout.lineHeight = paint.textSize * lineSpacingFactor + lineSpacingAdd;
  layout.ascent = -gfx::GetFontMetrics(paint).ascent;
  const String plain = StripColorCodes(text_);
  if (plain.empty()) return layout;
  if (wrapMode == kWrapOneLine) {
    layout.lines.push_back(plain);
  } else if (wrapMode == kWrapOneLineCut) {
    layout.lines.emplace_back(plain.substr(0, FitCount(plain, 0, width, paint)));
  } else {
    StringView rest = plain;
    for (;;) {
      const size_t feed = rest.find(u'\n');
      WrapParagraph(rest.substr(0, feed), width, wrapMode == kWrapAtBlanks, paint, layout.lines);
      if (feed == StringView::npos) break;
      rest = rest.substr(feed + 1);
    }
  }
  return layout;
}

void CLabel::SetText(StringView text) {
  if (text.empty() && text_.empty()) return;
  text_ = String(text);
  const CView* parent = view_->GetParent();
  const int32_t parentWidth = parent != nullptr ? parent->GetWidth() : view_->GetWidth();
  const int32_t shadowGrowth = view_->GetShadow() ? 2 * shadowSize : 0;
  const auto heightFor = [&](float width, int32_t mode) {
    const TextLayout layout = Layout(width, mode);
    return static_cast<int32_t>(std::ceil(layout.Height())) + 2 * marginY + kSizedExtraHeight + shadowGrowth;
  };
  const auto wholeWidth = [&] {
    return 2 * marginX + static_cast<int32_t>(std::ceil(MeasureWidth())) - rightInset + shadowGrowth;
  };
  if (view_->GetAutoSize()) {
    const auto width = static_cast<float>(parentWidth - 2 * marginX - rightInset);
    view_->SetHeight(heightFor(width, WrapMode()));
    view_->SetWidth(wholeWidth());
  } else if (view_->GetAutoHeight()) {
    const auto width = static_cast<float>(view_->GetWidth() - rightInset - 2 * marginX);
    view_->SetHeight(heightFor(width, WrapMode()));
  } else if (view_->GetAutoWidth()) {
    view_->SetWidth(wholeWidth());
  }
  Redraw();
}

void CLabel::Redraw() {
  if (view_ != nullptr) view_->RequestRender();
}

void CLabel::Draw(gfx::Canvas& canvas) {
  const float left = static_cast<float>(marginX + leftIndent);
  const float top = static_cast<float>(marginY);
  const float width = static_cast<float>(view_->GetWidth() - 2 * marginX - rightInset);
  const float height = static_cast<float>(view_->GetHeight() - 2 * marginY);
  gfx::Paint paint = MakePaint();
  const TextLayout layout = Layout(width, WrapMode());
  if (layout.lines.empty()) {
    if (caretShown) {
      const float baseline = top + layout.ascent;
      gfx::Paint caret = paint;
      caret.style = gfx::PaintStyle::Stroke;
      caret.strokeWidth = 0;
      canvas.DrawLine(left + 0.5f, baseline, left + 0.5f, baseline - kCaretHeight, caret);
    }
    return;
  }
  float textTop = top;
  if (verticalAlign == kLabelCenter) textTop += (height - layout.Height()) / 2;
  if (verticalAlign == kLabelEnd) textTop = top + height - layout.Height();
  const float viewWidth = static_cast<float>(view_->GetWidth());
  const auto lineLeft = [&](const String& line) {
    if (horizontalAlign == kLabelCenter) return viewWidth / 2 - gfx::MeasureText(line, paint) / 2;
    if (horizontalAlign == kLabelEnd) return viewWidth - gfx::MeasureText(line, paint);
    return left;
  };
  if (view_->GetShadow()) {
    // The shadow is offset down and right, and not moved by the horizontal alignment.
    gfx::Paint shadow = paint;
    shadow.color = shadowColor;
    shadow.blur = gfx::BlurStyle::Normal;
    shadow.blurRadius = static_cast<float>(std::max(shadowSize - 2, 0));
    const auto offset = static_cast<float>(shadowSize - 2);
    for (size_t i = 0; i < layout.lines.size(); ++i) {
      canvas.DrawText(layout.lines[i], left + offset,
                      textTop + offset + layout.ascent + layout.lineHeight * static_cast<float>(i), shadow);
    }
  }
  if (glow) {
    paint.blur = static_cast<gfx::BlurStyle>(view_->GetBlurStyle());
    paint.blurRadius = static_cast<float>(glowRadius);
  }
  size_t consumed = 0;
  bool caretDrawn = !caretShown;
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    const String& line = layout.lines[i];
    const float x = lineLeft(line);
    const float baseline = textTop + layout.ascent + layout.lineHeight * static_cast<float>(i);
    canvas.DrawText(line, x, baseline, paint);
    if (!caretDrawn && caretPosition >= consumed && caretPosition <= consumed + line.size()) {
      caretDrawn = true;
      const float caretX = x + gfx::MeasureText(StringView(line).substr(0, caretPosition - consumed), paint);
      gfx::Paint caret = paint;
      caret.blur = gfx::BlurStyle::None;
      caret.style = gfx::PaintStyle::Stroke;
      caret.strokeWidth = 0;
      canvas.DrawLine(caretX + 0.5f, baseline, caretX + 0.5f, baseline - kCaretHeight, caret);
    }
    consumed += line.size();
  }
}

}  // namespace foyer
