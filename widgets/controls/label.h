#pragma once

// The text widget that nearly every control owns for its title or value: it lays a UTF-16 text out inside its own
// view and draws it, with an optional blurred drop shadow, a glow and a caret.

#include <optional>
#include <vector>

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/graphics/paint.h"
#include "platform/graphics/theme.h"
#include "widgets/core/widget.h"
#include "widgets/media/text_box.h"

namespace foyer {

enum LabelAlign : int32_t { kLabelStart = 0, kLabelCenter = 1, kLabelEnd = 2 };

// The name that IsKindOf knows a label by, so that a walk of the views can find every text on screen.
inline constexpr char16_t kLabelClass[] = u"CLabel";

class CLabel : public CWidget {
 public:
  static constexpr int32_t kDefaultTextSize = static_cast<int32_t>(theme::kLabelText);
  static constexpr float kPaintTextSize = theme::kSmall;  // a size of zero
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

  // The text box's wrap mode that the two flags give.
  uint8_t WrapMode() const;
  // The width of the whole text on one line.
  float MeasureWidth();
  // Shows the text, its middle replaced by an ellipsis where it is wider than the room: for one-line values.
  void SetTextWithin(StringView text, float room);
  // The height of the text laid out in a box of this width.
  float TextHeight(float width, uint8_t wrapMode);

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
  uint32_t shadowColor = theme::kShadow;
  bool caretShown = false;
  uint16_t caretPosition = 0;

 protected:
  ~CLabel() override = default;

 private:
  // The work paint: size, colour and typeface as they stand now.
  const gfx::Paint& PreparePaint();

  String text_;
  std::optional<Guid> font_;
  gfx::Paint paint_;
  CTextBox textBox_;
};

}  // namespace foyer
