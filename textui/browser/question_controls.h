#pragma once

// The text page browser's value controls: the one-of and checkbox control, which opens a choice list on Enter and
// steps its options with '+' and '-', and the numeric control, which takes typed digits and steps.

#include <optional>

#include "textui/browser/edit_control.h"
#include "textui/dialogs/list_box.h"
#include "textui/objects/actions.h"
#include "textui/objects/object.h"

namespace foyer {

// What the controls of a page share: an attribute, the prompt in the prompt column (cut to one row, or wrapped
// into a taller control), the one-button error box, and the refresh countdown of a record's interval.
uint8_t ControlAttribute(uint8_t foreground, uint8_t background);
void WriteControlPrompt(const Control& control, StringId prompt, uint16_t columnWidth, uint8_t attribute);
void ShowInputError(StringId text);
uint8_t RefreshInterval(const ControlRecord& record);
// Counts one tick down; true, with the countdown reloaded, when it ran out.
bool RefreshCountdownExpired(uint8_t& countdown, const ControlRecord& record);

struct PopupOption {
  StringId text;
  uint64_t value;
};

struct PopupSelCtrl : Control {
  StringId promptId;
  uint16_t valueColumn;
  uint8_t promptForeground, promptFocusedForeground, valueForeground, valueBackground, selectedForeground,
      selectedBackground;
  ListBox* listBox;
  uint8_t listDone;
  uint8_t listChose;
  uint64_t optionHandle;
  uint16_t selected;
  uint16_t optionCount;
  uint8_t sendCallback;
  uint16_t callbackQuestion;
  PopupOption* options;
  uint64_t committed;  // the value handed to the callback, kept while it runs
  uint8_t countdown;
};
extern ControlMethods PopupSelCtrlClass;

Status PopupSelCtrlCreate(Object** control);
Status PopupSelCtrlDestroy(Object* control, bool free);
Status PopupSelCtrlInitialize(Object* control, const void* record);
Status PopupSelCtrlDraw(Object* control);
Status PopupSelCtrlHandleAction(Object* control, ActionSource* source);
Status PopupSelCtrlGetControlHeight(Object* control, Object* frame, uint16_t* height);
// Builds the options anew, as their conditions now say.
Status PopupSelCtrlRebuildOptions(PopupSelCtrl* control);
String PopupSelCtrlOptionText(const PopupSelCtrl* control, uint16_t index);
// Hands the selected option's value to the callback.
Status PopupSelCtrlCommit(PopupSelCtrl* control);
// Brings the selection in line with the stored value, storing a replacement when none matches.
void PopupSelCtrlSyncValue(PopupSelCtrl* control);
// The option shown next after a hidden option of that value, forward for Enter and '+', backward for '-'; none when
// the value is no hidden option.
std::optional<uint16_t> PopupSelCtrlStepOption(const PopupSelCtrl* control, uint64_t value, ActionCode code);
// '+' and '-' on an entry of a boot, driver or legacy order: the callback gets the neighbouring entry's number for
// this place, and the order's own store makes the move.
Status PopupSelCtrlMoveOrderEntry(PopupSelCtrl* control, bool up);
// Destroys the open list, if any, and leaves the control inactive.
void PopupSelCtrlCloseList(PopupSelCtrl* control);

enum class NumericBase : uint8_t { kHexadecimal = 16, kDecimal = 10, kSigned = 32 };

struct NumericCtrl : EditCtrl {
  uint64_t minimum, maximum, step;
  uint16_t valueWidth;  // bytes
  NumericBase base;
  uint64_t value;
  uint8_t countdown;
};
extern ControlMethods NumericCtrlClass;

Status NumericCtrlCreate(Object** control);
Status NumericCtrlInitialize(Object* control, const void* record);
Status NumericCtrlDraw(Object* control);
Status NumericCtrlHandleAction(Object* control, ActionSource* source);
Status NumericCtrlGetControlHeight(Object* control, Object* frame, uint16_t* height);

// Range tests in the question's own signedness and width; false for a signed question of another width.
bool IsNumericInRange(const NumericCtrl& control, uint64_t value);
// The text of a value: hexadecimal, unsigned decimal, or signed decimal at the question's width.
String FormatNumericValue(const NumericCtrl& control, uint64_t value);
// The typed number as the question holds it; none when it is not a number of the base, exceeds 64 bits or, for a
// signed question, its width.
std::optional<uint64_t> ParseNumericText(const NumericCtrl& control, StringView text);
// One step up or down; the value stays when the step would pass a bound. Whether it moved.
bool NumericStepValue(const NumericCtrl& control, uint64_t& value, bool up);

}  // namespace foyer
