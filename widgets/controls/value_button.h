#pragma once

// The most common control: a button that shows a text (its value, or one its owner gives) with an optional icon
// beside or above it, and reports activation, focus and the pointer to its owner.

#include "widgets/controls/delegate.h"
#include "widgets/controls/label.h"
#include "widgets/core/control.h"
#include "widgets/core/view.h"

namespace foyer {

enum IconPlacement : int32_t { kIconNone = 0, kIconLeft = 1, kIconRight = 2, kIconAbove = 3 };

class CValueButton : public CControl {
 public:
  static constexpr int32_t kDefaultTextAreaWidth = 200;

  explicit CValueButton(CView* parent);

  void OnClick(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  bool HandleKey(ActionCode action) override;
  void SetFocus() override;
  void KillFocus() override;
  void OnContentWidthChanged() override;
  void OnContentHeightChanged() override;
  void SyncFocusedFlag() override;
  void OnActivate() override;
  void SetProperties(const GuiPropertyList* list) override;
  void SetValue(std::optional<BoundValue> newValue) override;
  void SetState(int32_t newState) override;
  CView* GetContainerView() override { return textArea_; }

  // Shows the owner's text without touching the bound value.
  void SetText(StringView shown);
  // With report-pointer set, event 29; then event 9.
  void ReportActivation();

  CLabel* Label() const { return label_; }
  CView* TextArea() const { return textArea_; }
  CView* Icon() const { return icon_; }
  const String& ValueText() const { return valueText_; }

  int32_t iconPlacement = kIconNone;
  int32_t textAreaWidth = kDefaultTextAreaWidth;
  bool activateOnFocus = false;
  uint32_t focusedLabelBackground = 0;
  uint32_t labelBackground = 0;
  bool reportWhenNotFocusable = false;
  bool reportPointer = false;

 protected:
  // A text area with a picture or a background per look, a label, and an icon per look.
  void ShowLook(ControlLook look) override;
  ~CValueButton() override;

 private:
  void LayOut(StringView shown, bool ownerText);
  void PlaceBeside();
  bool IconConfigured() const;
  bool Reportable() const { return view_->GetFocusable(); }

  String valueText_;
  CLabel* label_ = nullptr;
  CView* textArea_ = nullptr;
  CView* icon_ = nullptr;
  uint8_t textAreaAlpha_ = 255;
  CDelegate* delegate_ = nullptr;
};

}  // namespace foyer
