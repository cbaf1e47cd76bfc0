// A page of the panels' widgets on the real display: a boot order to drag, a tree of favourites with its marks,
// split buttons with their cross, a temperature history, spinning and still fans, and a dial. The pointer and the
// keys drive them, and every report of theirs goes to the log.

#include <cmath>

#include "engine/strings/strings.h"
#include "platform/base/byte_reader.h"
#include "platform/graphics/theme.h"
#include "platform/protocols/pointer_device.h"
#include "platform/services/hii_packages.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/uefi/graphics_output.h"
#include "platform/uefi/image.h"
#include "strings/foyer.h"
#include "widgets/containers/popup_container.h"
#include "widgets/containers/reorder_list.h"
#include "widgets/containers/tree_node_container.h"
#include "widgets/containers/vertical_list_container.h"
#include "widgets/controls/busy_spinner.h"
#include "widgets/controls/label.h"
#include "widgets/controls/line_graph.h"
#include "widgets/controls/scale_gauge.h"
#include "widgets/controls/split_button.h"
#include "widgets/controls/toolkit_pictures.h"
#include "widgets/controls/value_button.h"
#include "widgets/core/compositor.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/view.h"
#include "widgets/media/ui_fonts.h"

namespace foyer {
namespace {

constexpr uint32_t kHoverFill = 0xFF232C38;
constexpr int32_t kPanelX = 16, kPanelY = 16, kPanelWidth = 992, kPanelHeight = 736;
constexpr int32_t kCaptionX = 24, kControlX = 208, kRightCaption = 560, kRightControl = 720;
constexpr int32_t kRowHeight = 40;
constexpr int32_t kBootY = 72, kBootItemWidth = 168, kBootGap = 8;
constexpr int32_t kTreeY = 152, kTreeWidth = 300, kTreeHeight = 260;
constexpr int32_t kSplitY = 448;

enum Id : uint32_t { kBootOrder = 1, kTreeFirst = 10, kSplitFirst = 20 };

int64_t Report(void* item, const ControlEvent& event, const void* value) {
  auto* control = static_cast<CControl*>(item);
  const uint32_t id = control->GetView()->GetId();
  if (id == kBootOrder && event.code == kEventActivated && value != nullptr) {
    const auto* ids = static_cast<const uint16_t*>(value);
    DebugPrint(u"order %d %d %d %d", ids[0], ids[1], ids[2], ids[3]);
    return 0;
  }
  if (event.code == kEventActivated && value != nullptr) {
    uint32_t number = 0;
    std::memcpy(&number, value, sizeof(number));
    DebugPrint(u"control %d event 9 %d", id, number);
    return 0;
  }
  DebugPrint(u"control %d event %d", id, event.code);
  return 0;
}

GuiPropertyListBuilder& Look(GuiPropertyListBuilder& style) {
  return style.Number(kPropTextColor, theme::kText)
      .Number(kPropBackColor, theme::kPanel)
      .Number(kPropFocusedTextColor, theme::kText)
      .Number(kPropDisabledTextColor, theme::kMutedText)
      .Number(kPropHoveredTextColor, theme::kText)
      .Number(kPropHoveredFocusedTextColor, theme::kText)
      .Number(kPropFocusedBackColor, theme::kFocusFill)
      .Number(kPropHoveredBackColor, kHoverFill)
      .Number(kPropHoveredFocusedBackColor, theme::kFocusFill)
      .Number(kPropDisabledBackColor, theme::kPanel)
      .Number(kPropBorder, 1)
      .Number(kPropBorderNormal, theme::kLine)
      .Number(kPropBorderFocused, theme::kAccent)
      .Number(kPropBorderDisabled, theme::kLine)
      .Number(kPropBorderHovered, theme::kMutedText)
      .Number(kPropBorderHoveredFocused, theme::kAccent)
      .Number(kPropFillNormal, theme::kGround)
      .Number(kPropFillFocused, theme::kFocusFill)
      .Number(kPropFillDisabled, theme::kPanel)
      .Number(kPropFillHovered, kHoverFill)
      .Number(kPropFillHoveredFocused, theme::kFocusFill)
      .Number(kPropTextX, 12);
}

void Place(CControl* control, const GuiPropertyListBuilder* style, int32_t x, int32_t y, int32_t width, int32_t height,
           uint32_t id, bool focusable = true) {
  CView* view = control->GetView();
  view->SetId(id);
  view->SetX(x);
  view->SetY(y);
  view->SetWidth(width);
  view->SetHeight(height);
  if (style != nullptr) control->SetProperties(&const_cast<GuiPropertyListBuilder*>(style)->List());
  control->SetBoundItem(control);
  control->SetChangeCallback(Report);
  control->SetState(kStateNormal);
  control->SetFocusable(focusable);
  if (focusable) control->RegisterFocus();
}

void Caption(CView* parent, int32_t x, int32_t y, StringView text, float size = theme::kBody,
             uint32_t colour = theme::kMutedText) {
  CLabel* label = Adopt(new CLabel(parent));
  label->textSize = static_cast<int32_t>(size);
  label->GetView()->SetColor(colour);
  label->GetView()->SetX(x);
  label->GetView()->SetY(y);
  label->GetView()->SetWidth(kControlX - kCaptionX - 8);
  label->GetView()->SetHeight(kRowHeight);
  label->SetText(text);
}

HiiHandle OwnStrings() {
  if (const auto added = AddHiiPackageList(str::PackageList())) return *added;
  const Guid ours = ReadAt<Guid>(str::PackageList(), 0).ValueOr({});
  for (const HiiHandle handle : ListHiiHandles(HiiPackageType::Strings)) {
    const auto list = ExportHiiPackageList(handle);
    if (list && ReadAt<Guid>(*list, 0).ValueOr({}) == ours) return handle;
  }
  return nullptr;
}

CTreeNodeContainer* Node(CView* parent, const GuiPropertyListBuilder& style, StringView title, uint32_t id) {
  auto* node = Adopt(new CTreeNodeContainer(parent));
  node->GetView()->SetAutoHeight(true);
  Place(node, &style, 0, 0, kTreeWidth - 8, CTreeNodeContainer::kRowHeight, id);
  node->SetValueType(kValueText);
  node->SetValue(BoundText(title));
  node->SetState(kStateNormal);
  return node;
}

Status Start() {
  for (const Handle handle : AllHandles()) Boot().ConnectController(handle, nullptr, nullptr, true);
  auto* display = TRY(RequireProtocol<GraphicsOutputProtocol>());
  SelectGraphicsMode1024(display);
  TRY(LoadUiFonts());
  EngineHiiHandle = OwnStrings();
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
  Caption(inside, kCaptionX, 16, u"Panels", theme::kTitle, theme::kText);

  static GuiPropertyListBuilder plain, row, list, tree, leaf, split, graph, spinner;
  Look(plain);
  Look(row).Number(kPropBackColor, theme::kGround);
  list.Number(kPropDirection, 1).Number(kPropListSpacing, kBootGap);
  // Sections open and close; their questions show the favourite mark on hover.
  for (GuiPropertyListBuilder* style : {&tree, &leaf}) {
    style->Number(kPropTextColor, theme::kText).Number(kPropCollapsible, style == &tree ? 1 : 0);
    style->Number(kPropCollapsedIcon, pictures::kTreeCollapsed).Number(kPropExpandedIcon, pictures::kTreeExpanded);
    style->Number(kPropHoverIcon, pictures::kTreeHover).Number(kPropHotHoverIcon, pictures::kTreeHoverHot);
    style->Number(kPropBorder, 0).Number(kPropFill, 0);
  }
  Look(split).Number(kPropArrowIcon, pictures::kSplitArrow).Number(kPropHotArrowIcon, pictures::kSplitArrowHot);
  std::vector<uint8_t> scale(16, 0);
  scale[6] = 100;
  graph.Number(kPropWidth, 264).Bytes(kPropGraph, scale).Number(kPropBorder, 0).Number(kPropFill, 0);
  spinner.Number(kPropBorder, 0).Number(kPropFill, 0);

  // The boot order: four options to drag, whose ids are their option numbers.
  Caption(inside, kCaptionX, kBootY, u"Boot Priority");
  auto* order = Adopt(new CReorderList(inside));
  Place(order, &list, kControlX, kBootY - 8, 4 * kBootItemWidth + 3 * kBootGap, kRowHeight + 16, kBootOrder, false);
  order->fillColor = 0;
  const char16_t* options[] = {u"Boot Manager", u"UEFI USB Drive", u"Network PXE", u"SATA SSD"};
  for (size_t i = 0; i < std::size(options); ++i) {
    auto* option = Adopt(new CValueButton(order->ItemView()));
    Place(option, &row, 0, 8, kBootItemWidth, kRowHeight, 0);
    option->Label()->GetView()->SetX(10);
    option->SetText(options[i]);
  }
  order->ResetScroll();
  const uint16_t ids[] = {3, 1, 0, 2};
  order->SetOrder(ids);

  // The favourites: a tree of two sections in a list.
  Caption(inside, kCaptionX, kTreeY, u"Favourites");
  auto* trees = Adopt(new CVerticalListContainer(inside));
  Place(trees, nullptr, kControlX, kTreeY, kTreeWidth, kTreeHeight, 0, false);
  static GuiPropertyListBuilder listStyle;
  listStyle.Number(kPropListSpacing, 4);
  trees->SetProperties(&listStyle.List());
  CTreeNodeContainer* advanced = Node(trees->ItemView(), tree, u"Advanced", kTreeFirst);
  Node(advanced->ItemView(), leaf, u"CPU Configuration", kTreeFirst + 1);
  Node(advanced->ItemView(), leaf, u"Fan Control", kTreeFirst + 2);
  CTreeNodeContainer* boot = Node(trees->ItemView(), tree, u"Boot", kTreeFirst + 3);
  Node(boot->ItemView(), leaf, u"Fast Boot", kTreeFirst + 4);
  advanced->Expand();

  // Split buttons: the row opens the question, the cross removes it.
  Caption(inside, kCaptionX, kSplitY, u"Shortlist");
  const char16_t* shortlist[] = {u"Fast Boot", u"Wake on LAN"};
  for (uint32_t i = 0; i < 2; ++i) {
    auto* item = Adopt(new CSplitButton(inside));
    Place(item, &split, kControlX, kSplitY + static_cast<int32_t>(i) * 56, kTreeWidth, kRowHeight, kSplitFirst + i);
    item->Label()->GetView()->SetX(12);
    item->SetText(shortlist[i]);
  }

  // The read-outs: a temperature history, a spinning fan, a fan and a pump that stand still, a dial.
  Caption(inside, kRightCaption, kTreeY, u"CPU Temperature");
  auto* history = Adopt(new CLineGraph(inside));
  Place(history, &graph, kRightControl, kTreeY, 264, 80, 0, false);
  for (size_t i = 0; i + 1 < history->Samples().size(); ++i) {
    const double t = static_cast<double>(i) / 12.0;
    history->Samples()[i] = static_cast<uint16_t>(45 + 12 * std::sin(t) + 6 * std::sin(t * 2.7));
  }
  history->GetView()->RequestRender();

  Caption(inside, kRightCaption, kTreeY + 120, u"Fans");
  auto* spinning = Adopt(new CBusySpinner(inside));
  Place(spinning, &spinner, kRightControl, kTreeY + 112, 48, 48, 0, false);
  spinning->SetRunning(true);
  auto* slow = Adopt(new CBusySpinner(inside));
  Place(slow, &spinner, kRightControl + 64, kTreeY + 112, 48, 48, 0, false);
  slow->SetSpeed(1);
  slow->SetRunning(true);
  auto* still = Adopt(new CBusySpinner(inside));
  Place(still, &spinner, kRightControl + 128, kTreeY + 112, 48, 48, 0, false);
  still->SetFixedImage(pictures::kFanStill);
  auto* pump = Adopt(new CBusySpinner(inside));
  Place(pump, &spinner, kRightControl + 192, kTreeY + 112, 48, 48, 0, false);
  pump->SetFixedImage(pictures::kPumpStill);

  Caption(inside, kRightCaption, kSplitY - 40, u"CPU Fan");
  auto* dial = Adopt(new CScaleGauge(inside));
  static GuiPropertyListBuilder dialStyle;
  dialStyle.Number(kPropStartAngle, 0).Number(kPropEndAngle, 270).Number(kPropBorder, 0).Number(kPropFill, 0);
  Place(dial, &dialStyle, kRightControl, kSplitY - 60, 200, 200, 0, false);
  dial->SetValueType(kValueU16);
  dial->SetValue(BoundInteger(450, 2));

  CApplication::Instance().FocusFirst();
  CCompositor::Instance().Flush();
  DebugPrint(u"panels ready");
  CApplication::Instance().Run();
  return EFI_SUCCESS;
}

}  // namespace

Status ImageMain(Handle, SystemTable*) {
  const Status status = Start();
  if (Failed(status)) DebugPrint(u"panels demo failed: %r", status);
  return EFI_SUCCESS;
}

}  // namespace foyer
