// A setup page of controls on the real display: a combo box, a number with the board's keypad, and a switch. The
// keys and the tablet drive them, and every report of theirs goes to the log.

#include "platform/graphics/theme.h"
#include "platform/protocols/pointer_device.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/uefi/graphics_output.h"
#include "platform/uefi/image.h"
#include "widgets/containers/popup_container.h"
#include "widgets/controls/combo_box.h"
#include "widgets/controls/edit_box.h"
#include "widgets/controls/switch.h"
#include "widgets/controls/toolkit_pictures.h"
#include "widgets/core/compositor.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/view.h"
#include "widgets/media/ui_fonts.h"

namespace foyer {
namespace {

constexpr const char16_t* kChoices[] = {u"Enabled", u"Disabled", u"Auto"};
constexpr int32_t kPanelX = 152, kPanelY = 96, kPanelWidth = 720, kPanelHeight = 576;
constexpr int32_t kControlX = 360, kControlWidth = 300, kControlHeight = 40;
constexpr int32_t kComboY = 40, kNumberY = 120, kSwitchY = 200;

// Every control reports here, and a value it reports is written back, as the setup does with a question's value.
int64_t Report(void* item, const ControlEvent& event, const void* value) {
  auto* control = static_cast<CControl*>(item);
  uint64_t number = 0;
  size_t width = 0;
  if (value != nullptr && event.code == kEventActivated) {
    width = control->valueType == kValueOptionIndex ? 2 : control->valueType == kValueU8 ? 8 : 1;
    std::memcpy(&number, value, width);
  }
  DebugPrint(u"control %d event %d %ld", control->GetView()->GetId(), event.code, number);
  if (width != 0) control->SetValue(BoundInteger(number, width));
  return 0;
}

void Style(CControl* control, GuiPropertyListBuilder& style, int32_t y, uint32_t id) {
  CView* view = control->GetView();
  view->SetId(id);
  view->SetX(kControlX);
  view->SetY(y);
  view->SetWidth(kControlWidth);
  view->SetHeight(kControlHeight);
  control->SetProperties(&style.List());
  control->SetBoundItem(control);
  control->SetChangeCallback(Report);
  control->SetState(kStateNormal);
  control->SetFocusable(true);
  control->RegisterFocus();
}

void Caption(CView* parent, int32_t y, StringView text) {
  CLabel* label = Adopt(new CLabel(parent));
  label->textSize = static_cast<int32_t>(theme::kBody);
  label->GetView()->SetColor(theme::kMutedText);
  label->GetView()->SetX(48);
  label->GetView()->SetY(y);
  label->GetView()->SetWidth(280);
  label->GetView()->SetHeight(kControlHeight);
  label->SetText(text);
}

Status Start() {
  for (const Handle handle : AllHandles()) Boot().ConnectController(handle, nullptr, nullptr, true);
  auto* display = TRY(RequireProtocol<GraphicsOutputProtocol>());
  SelectGraphicsMode1024(display);
  TRY(LoadUiFonts());
  const auto width = static_cast<int32_t>(display->mode->info->width);
  const auto height = static_cast<int32_t>(display->mode->info->height);
  CGopBlitter::Instance().Attach(display, width, height);
  CGuiRoot& root = CGuiRoot::Instance();
  root.Build(width, height);
  CApplication::Instance().SetPointerSource(
      new CPointerDeviceSource(LocateProtocol<PointerDeviceProtocol>(), width, height));

  CView* ground = new CView(root.PageLayer());
  ground->SetWidth(width);
  ground->SetHeight(height);
  ground->SetOpaque(true);
  ground->SetBackgroundColor(theme::kGround);

  CPopupContainer* panel = Adopt(new CPopupContainer(ground));
  panel->cornerRadius = 8;
  panel->boxInset = 0;
  panel->fillColor = theme::kPanel;
  panel->borderColor = theme::kLine;
  CView* box = panel->GetView();
  box->SetFill(true);
  box->SetBorder(true);
  box->SetX(kPanelX);
  box->SetY(kPanelY);
  box->SetWidth(kPanelWidth);
  box->SetHeight(kPanelHeight);
  CView* inside = panel->GetContainerView();

  GuiPropertyListBuilder style;
  style.Number(kPropTextColor, theme::kText)
      .Number(kPropValuesA + 0, theme::kText)
      .Number(kPropValuesA + 1, theme::kMutedText)
      .Number(kPropValuesA + 2, theme::kText)
      .Number(kPropValuesB + 0, theme::kFocusFill)
      .Number(kPropValuesB + 1, theme::kLine)
      .Number(kPropStateBorderColors + 0, theme::kLine)
      .Number(kPropStateBorderColors + 1, theme::kAccent)
      .Number(kPropStateBorderColors + 3, theme::kMutedText)
      .Number(kPropStateFillColors + 0, theme::kGround)
      .Number(kPropStateFillColors + 1, theme::kFocusFill)
      .Number(kPropStateFillColors + 3, theme::kGround)
      .Number(333, 12)
      .Number(512, 24)
      .Number(513, 24)
      .Number(1010, theme::kText)
      .Number(1011, theme::kPanel)
      .Number(1012, theme::kAccent)
      .Number(1013, theme::kFocusFill)
      .Number(398, 1)
      .Number(549, pictures::kSwitchNormalOn)
      .Number(550, pictures::kSwitchNormalOff)
      .Number(557, pictures::kSwitchFocusedOn)
      .Number(558, pictures::kSwitchFocusedOff)
      .Number(555, pictures::kSwitchHoveredOn)
      .Number(556, pictures::kSwitchHoveredOff)
      .Number(553, pictures::kSwitchHoveredFocusedOn)
      .Number(554, pictures::kSwitchHoveredFocusedOff)
      .Number(314, theme::kAccent);

  Caption(inside, kComboY, u"Fast Boot");
  auto* combo = Adopt(new CComboBox(inside));
  auto* entries = new ChoiceEntry[std::size(kChoices)];
  for (size_t i = 0; i < std::size(kChoices); ++i) entries[i] = {{kEditorChoice}, 0, kValueText, kChoices[i]};
  combo->SetValueType(kValueOptionIndex);
  combo->SetOptions(new ChoicesEditor{{kEditorChoices}, std::size(kChoices), entries, nullptr});
  Style(combo, style, kComboY, 1);
  combo->DropButton()->stateImages[0].id = pictures::kDropNormal;
  combo->DropButton()->stateImages[1].id = pictures::kDropFocused;
  combo->SetValue(BoundInteger(0, 2));
  combo->DropButton()->UpdateStateColors();

  Caption(inside, kNumberY, u"Fan Step");
  auto* number = Adopt(new CEditBox(inside));
  number->SetOptions(new NumericEditor<uint8_t>{{kEditorUnsigned8}, 0, 255, 1, kDisplayUnsigned});
  number->SetValueType(kValueU8);
  Style(number, style, kNumberY, 2);
  number->commitOnLeave = true;
  number->SetValue(BoundInteger(5, 8));

  Caption(inside, kSwitchY, u"Wake on LAN");
  auto* toggle = Adopt(new CSwitch(inside));
  Style(toggle, style, kSwitchY, 3);
  toggle->GetView()->SetWidth(120);
  toggle->SetValue(BoundInteger(0, 1));

  CApplication::Instance().FocusFirst();
  CCompositor::Instance().Flush();
  DebugPrint(u"controls ready number at %d %d switch at %d %d", number->GetView()->ScreenX() + 150,
             number->GetView()->ScreenY() + 20, toggle->GetView()->ScreenX() + 30, toggle->GetView()->ScreenY() + 20);
  CApplication::Instance().Run();
  return EFI_SUCCESS;
}

}  // namespace

Status ImageMain(Handle, SystemTable*) {
  const Status status = Start();
  if (Failed(status)) DebugPrint(u"controls demo failed: %r", status);
  return EFI_SUCCESS;
}

}  // namespace foyer
