#pragma once

// The one tooltip box of the screen: a white box with a black label, hidden until a screen shows a hint in it.

#include "widgets/controls/label.h"

namespace foyer {

class CToolTip : public CWidget {
 public:
  static constexpr int32_t kLabelWidth = 300;
  static constexpr int32_t kInset = 3;
  // The room the label keeps between its text and each of its edges, inside the box's inset.
  static constexpr int32_t kTextMargin = 6;
  // The box's width beyond its text's.
  static constexpr int32_t kFrame = 2 * (kInset + kTextMargin);
  static constexpr int32_t kInitialSide = 100;

  explicit CToolTip(CView* parent);

  // Shows the text and fits the box around it.
  void SetText(StringView text);
  CLabel* Label() const { return label_; }

  void OnXChanged() override;
  void OnYChanged() override;
  void OnWidthChanged() override;

 protected:
  ~CToolTip() override = default;

 private:
  CLabel* label_ = nullptr;
};

}  // namespace foyer
