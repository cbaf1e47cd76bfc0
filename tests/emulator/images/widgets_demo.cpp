// A page of the toolkit on the real display: a styled panel of rows in the nine languages, the focus moved by the
// keyboard and the cursor following the tablet. It runs the toolkit's loop for good and reports what happens.

#include "platform/graphics/theme.h"
#include "platform/protocols/pointer_device.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/uefi/graphics_output.h"
#include "platform/uefi/image.h"
#include "widgets/controls/label.h"
#include "widgets/controls/static_text.h"
#include "widgets/core/compositor.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/listener.h"
#include "widgets/core/pointer_dispatcher.h"
#include "widgets/core/view.h"
#include "widgets/media/ui_fonts.h"

namespace foyer {
namespace {

constexpr const char16_t* kRows[] = {
    u"English — Boot order and fan control",
    u"Français — Ordre de démarrage et ventilateurs",
    u"繁體中文 — 開機順序與風扇控制",
    u"简体中文 — 启动顺序与风扇控制",
    u"日本語 — 起動順序とファン制御",
    u"Deutsch — Startreihenfolge und Lüftersteuerung",
    u"Español — Orden de arranque y ventiladores",
    u"Русский — Порядок загрузки и вентиляторы",
    u"한국어 — 부팅 순서와 팬 제어",
};
constexpr int32_t kPanelX = 152, kPanelY = 96, kPanelWidth = 720, kPanelHeight = 576;
// Under the pointer, a row lightens a little; the focused row keeps the stronger focus fill.
constexpr int32_t kRowX = 32, kRowTop = 72, kRowWidth = 656, kRowHeight = 48, kRowGap = 4;

// The panel: it moves the focus along its rows when a row passes Up or Down on.
class DemoPanel : public CControl {
 public:
  explicit DemoPanel(CView* parent) : CControl(parent) {}

  void HandleEvent(uint32_t event) override {
    CView* next = nullptr;
    if (event == kNavigateDown) QueryFocus(kFocusNextEnabled, &next);
    if (event == kNavigateUp) QueryFocus(kFocusPreviousEnabled, &next);
    if (next != nullptr) CApplication::Instance().SetFocusView(next);
    if (event == kFocusGainedBelow && FocusedView != nullptr) DebugPrint(u"focus row %d", FocusedView->GetId());
  }
};

void AddRow(CView* parent, int index, GuiPropertyListBuilder& style) {
  CStaticText* row = Adopt(new CStaticText(parent));
  CView* view = row->GetView();
  view->SetId(static_cast<uint32_t>(index));
  view->SetX(kRowX);
  view->SetY(kRowTop + index * (kRowHeight + kRowGap));
  view->SetWidth(kRowWidth);
  view->SetHeight(kRowHeight);
  row->SetProperties(&style.List());
  row->Label()->marginX = 16;
  row->Label()->verticalAlign = kLabelCenter;
  row->Label()->textSize = static_cast<int32_t>(theme::kHeading);
  row->SetValueType(kValueText);
  row->SetValue(BoundText(kRows[index]));
  row->SetFocusable(true);
  row->RegisterFocus();
  row->UpdateStateColors();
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
  auto* pointer = new CPointerDeviceSource(LocateProtocol<PointerDeviceProtocol>(), width, height);
  CApplication::Instance().SetPointerSource(pointer);

  CView* ground = new CView(root.PageLayer());
  ground->SetWidth(width);
  ground->SetHeight(height);
  ground->SetOpaque(true);
  ground->SetBackgroundColor(theme::kGround);

  DemoPanel* panel = Adopt(new DemoPanel(ground));
  panel->boxInset = 1;  // the frame's stroke stays inside the surface
  panel->cornerRadius = 8;
  panel->fillColor = theme::kPanel;
  panel->borderColor = theme::kLine;
  CView* box = panel->GetView();
  box->SetFill(true);
  box->SetBorder(true);
  box->SetX(kPanelX);
  box->SetY(kPanelY);
  box->SetWidth(kPanelWidth);
  box->SetHeight(kPanelHeight);

  CLabel* title = Adopt(new CLabel(panel->ContentView()));
  title->textSize = static_cast<int32_t>(theme::kTitle);
  title->marginX = kRowX + 16;
  title->GetView()->SetColor(theme::kAccent);
  title->GetView()->SetY(16);
  title->GetView()->SetWidth(kPanelWidth);
  title->GetView()->SetHeight(40);
  title->SetText(u"Foyer");

  GuiPropertyListBuilder style;
  style.Number(kPropTextColor, theme::kText)
      .Number(kPropFocusedTextColor, theme::kText)               // focused text
      .Number(kPropFocusedBackColor, theme::kFocusFill)          // focused background
      .Number(kPropHoveredTextColor, theme::kText)               // hovered text
      .Number(kPropHoveredBackColor, theme::kHover)              // hovered background
      .Number(kPropHoveredFocusedTextColor, theme::kAccent)      // hovered and focused text
      .Number(kPropHoveredFocusedBackColor, theme::kFocusFill);  // hovered and focused background
  for (int i = 0; i < static_cast<int>(std::size(kRows)); ++i) AddRow(panel->ContentView(), i, style);
  CApplication::Instance().FocusFirst();
  CCompositor::Instance().Flush();
  DebugPrint(u"demo ready %dx%d fonts=%d", width, height, static_cast<int>(gfx::FallbackChain::Count()));

  // The cursor reports where it went, once it has come to rest.
  auto* moved = new CFunctionListener([] {
    const CView* cursor = CCompositor::Instance().CursorView();
    DebugPrint(u"cursor %d %d image=%d", cursor->GetX(), cursor->GetY(), cursor->GetImage() != nullptr ? 1 : 0);
  });
  CCompositor::Instance().CursorView()->AddEventHandler(moved, kViewXSet | kViewYSet);
  moved->Release();
  CApplication::Instance().Run();
  return EFI_SUCCESS;
}

}  // namespace

Status ImageMain(Handle, SystemTable*) {
  const Status status = Start();
  if (Failed(status)) DebugPrint(u"demo failed: %r", status);
  return EFI_SUCCESS;
}

}  // namespace foyer
