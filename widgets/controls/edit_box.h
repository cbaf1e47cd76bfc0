#pragma once

// Control type 1006, the one-line text field of the setup: text and number entry and the password fields. It edits a
// private copy of its text key by key, checks the result against the limits of its option record on Enter, and
// hands the accepted value to its owner. A click opens the on-screen input applet; leaving closes it again.
//
// Event 9 carries the value's bytes: a 64-bit integer for numbers, a terminated UTF-16 text otherwise.

#include "engine/upcalls.h"
#include "platform/uefi/types.h"
#include "widgets/controls/label.h"
#include "widgets/core/control.h"

namespace foyer {

// EditStateWord (engine/upcalls.h) tells a commit by plus or minus from others: bit 0 while plus commits, bit 1
// while minus does. The engine's service hands it to board code.
inline constexpr uint64_t kEditStatePlus = 1, kEditStateMinus = 2;

// Shows that a number was refused and brings the page back to its item. The setup's popups take the place of the
// default, which asks the POST protocol's message box.
extern void (*EditBoxRangeNotice)(void* boundItem, StringId title, StringId text);

class CEditBox : public CControl {
 public:
  static constexpr char16_t kDefaultMask = u'*';

  explicit CEditBox(CView* parent);

  void OnClickOutside(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnClick(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  bool HandleKey(ActionCode action) override;
  void SetFocus() override;
  void KillFocus() override;
  void OnContentWidthChanged() override;
  void OnContentHeightChanged() override;
  void SetProperties(const GuiPropertyList* list) override;
  void SetValueType(int32_t type) override;
  void SetOptions(EditorRecord* record) override;
  void SetValue(std::optional<BoundValue> newValue) override;
  void SetState(int32_t newState) override;
  CView* GetContainerView() override { return label_->GetView(); }

  const String& CurrentText() const { return currentText_; }
  // The text being edited, or none while no limits allow one.
  const std::optional<String>& EditBuffer() const { return edit_; }
  CLabel* Label() const { return label_; }
  bool IsEditing() const { return editing_; }
  uint16_t MinimumLength() const { return minimumLength_; }
  uint16_t MaximumLength() const { return maximumLength_; }

  char16_t maskCharacter = kDefaultMask;
  bool commitOnLeave = false;
  // A number shown with fewer digits gets leading zeros up to this many ("09" for a clock's seconds).
  uint8_t minimumDigits = 0;
  // A password field whose item takes the typed password on Enter, rather than moving on to the next field.
  bool reportPasswordOnEnter = false;

 protected:
  // The text is a label of its own, and the field fills its view behind it.
  void ShowLook(ControlLook look) override;
  ~CEditBox() override;

 private:
  struct Limits {
    int64_t minimum = 0, maximum = 0;  // as unsigned numbers for the unsigned types
    uint64_t step = 0;
  };

  bool IsNumber() const;
  bool IsUnsigned() const;
  bool LoneZero() const;  // a number field that holds only "0"
  bool IsPassword() const { return valueType == kValuePassword; }
  bool IsText() const { return valueType == kValueText; }
  void ReadLimits();
  void Show();
  void Restore();
  void ClearBuffers();
  bool Enter(bool fromNavigation);
  void EnterNumber();
  bool InRange(int64_t number) const;
  std::optional<String> FormatNumber(int64_t number) const;
  bool Step(bool up);
  bool Type(ActionCode action, char16_t character);
  void OpenApplet();

  String currentText_;
  std::optional<String> edit_;
  String mask_;
  uint16_t minimumLength_ = 0, maximumLength_ = 0;
  uint8_t displayFormat_ = kDisplaySigned;
  Limits limits_;
  CLabel* label_ = nullptr;
  bool editing_ = false;
};

}  // namespace foyer
