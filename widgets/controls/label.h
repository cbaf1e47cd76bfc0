#pragma once

// The text widget that nearly every control owns for its title or value: it lays a UTF-16 text out inside its own
// view and draws it, with an optional blurred drop shadow, a glow and a caret.

#include <optional>
#include <vector>

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/graphics/paint.h"
#include "widgets/core/widget.h"

namespace foyer {

enum LabelWrapMode : int32_t {
  kWrapOneLine = 0,
  kWrapAtBlanks = 1,
  kWrapOneLineCut = 2,
  kWrapAnywhere = 3,
};

enum LabelAlign : int32_t { kLabelStart = 0, kLabelCenter = 1, kLabelEnd = 2 };

// Text laid out in a rectangle: its lines, and how much room they take.
struct TextLayout {
  std::vector<String> lines;
  float lineHeight = 0;
  float ascent = 0;  // a positive distance above the baseline

  float Height() const { return lines.empty() ? 0 : lineHeight * static_cast<float>(lines.size()); }
};

class CLabel : public CWidget {
 public:
  static constexpr int32_t kDefaultTextSize = 18;
  static constexpr float kPaintTextSize = 12;
  static constexpr int32_t kCaretHeight = 16;
  // The extra height of a sized label beyond its lines and margins.
  static constexpr int32_t kSizedExtraHeight = 4;

  // Makes the label's view under the parent; the creator drops its own reference.
  explicit CLabel(CView* parent);

  // Keeps its own copy of the text, lays it out and sizes the view by its auto-size flags.
  void SetText(StringView text);
  const String& Text() const { return text_; }
  // Keeps its own copy of the GUID; null for the first font.
  void SetFont(const Guid* font);
  const std::optional<Guid>& Font() const { return font_; }
  void Draw(gfx::Canvas& canvas) override;
  // Asks the view to draw again, after a field changed.
  void Redraw();

  int32_t WrapMode() const;
  // The width of the whole text on one line, and the layout in a rectangle of this width.
  float MeasureWidth() const;
  TextLayout Layout(float width, int32_t wrapMode) const;

  int32_t textSize = kDefaultTextSize;
  int32_t marginX = 0, marginY = 0;
  bool glow = false;
  int32_t glowRadius = 0;
  int32_t verticalAlign = kLabelCenter;
  int32_t horizontalAlign = kLabelStart;
  bool multiLine = true;
  bool wordBreak = true;
  float lineSpacingFactor = 1.0f;
  float lineSpacingAdd = 4.0f;
  int32_t shadowSize = 4;
  int32_t rightInset = 0;
  int32_t leftIndent = 0;
  uint32_t shadowColor = 0xFF000000;
  bool caretShown = false;
  uint16_t caretPosition = 0;

 protected:
  ~CLabel() override = default;

 private:
  gfx::Paint MakePaint() const;

  String text_;
  std::optional<Guid> font_;
};

}  // namespace foyer
