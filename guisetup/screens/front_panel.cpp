#include "guisetup/screens/front_panel.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/entry/engine_main.h"
#include "engine/strings/strings.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/entry.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/popups/boot_menu.h"
#include "guisetup/popups/message_box.h"
#include "guisetup/popups/popup_host.h"
#include "guisetup/screens/bbs_menu.h"
#include "guisetup/screens/confirm_dialog.h"
#include "guisetup/screens/screen_kit.h"
#include "platform/graphics/theme.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/services/variable.h"
#include "platform/uefi/graphics_output.h"
#include "postboot/boot/launch.h"
#include "postboot/post/logo.h"
#include "strings/foyer/popups.h"
#include "strings/foyer/values.h"
#include "widgets/containers/reorder_list.h"
#include "widgets/core/compositor.h"

namespace foyer::gui {
namespace {

using namespace theme;
using namespace style;

enum Element : uint32_t {
  kRootElement = 40,
  kBackgroundElement = 41,
  kListElement = 42,
  kNoticeElement = 43,
  kTitleElement = 44,
  kSetupElement = 45,
  kExitElement = 46,
  kShellElement = 47,
  kBootOrderElement = 48,
  kBbsMenuElement = 49,
};
enum Object : uint32_t {
  kRootObject = 256,
  kBackgroundObject = 257,
  kListObject = 258,
  kNoticeObject = 259,
  kTitleObject = 260,
  kSetupObject = 261,
  kExitObject = 262,
  kShellObject = 263,
  kBootOrderObject = 264,
  kBbsMenuObject = 265,
};

constexpr VariableName kLayoutOrderVariable{u"FPLayoutOrder", "4DB88A62-6721-47A0-9082-280B00323594"_guid};
// The shell panel starts the board's shell application (ShellFileGuid), else a "shell.efi" on any volume.
constexpr StringView kShellFileName = u"shell.efi";

// The pictures, files of the firmware volume.
constexpr style::StatePictures kSetupPictures{"1E9C6B42-07A5-4D38-B2F1-5C8E93A4D016"_guid,
                                              "A4D2F7C1-6E38-4B95-8F0A-3B71C25E9D48"_guid,
                                              "5B83E0D6-92F4-47C1-A6E5-D04B7F1C8A39"_guid};
constexpr style::StatePictures kExitPictures{"C7F15A93-2D6B-4E80-9B34-E68A0D51F2C7"_guid,
                                             "3D6E8B20-F1A4-4C57-8D92-7A05C3E6B1F4"_guid,
                                             "8E2A47F9-5C03-4B16-A7D8-19F6E0B3C52A"_guid};
constexpr style::StatePictures kShellPictures{"F05C9D38-7B12-4A6E-83C5-2E9A41D7B06F"_guid,
                                              "27B4E1C6-A85D-4F39-9E07-C6D3F8A2150B"_guid,
                                              "9A61D0F3-4E27-4B8C-B5A9-03E7C82F6D14"_guid};
constexpr style::StatePictures kBootOrderPictures{"4C08F6B5-D39A-4E72-81B6-F52A9E0C3D87"_guid,
                                                  "E39B27D4-0F6C-4A15-96E3-8D4C1B7A5F20"_guid,
                                                  "6D5A13E8-B74F-4C02-A9D1-7E2B06F94C3B"_guid};
constexpr style::StatePictures kBbsMenuPictures{"B1E7C40A-5F92-4D63-8A2E-C9F05D38B714"_guid,
                                                "0F3D95B2-C6E1-4A87-B4F0-5A28E7D1C963"_guid,
                                                "D84F2A6C-19B3-4E5D-97C0-6B3E8F2A0D51"_guid};

// The 1024 x 768 layout.
constexpr int32_t kScreenWidth = 1024, kScreenHeight = 768;
constexpr int32_t kLeft = 90, kContentWidth = 844;
constexpr int32_t kTitleY = 50, kTitleWidth = 600, kTitleSize = 50;
constexpr int32_t kListY = 105, kListHeight = 508;
constexpr int32_t kPanelWidth = 156, kPanelHeight = 200, kPanelSpacing = 16;
constexpr int32_t kPanelY = (kListHeight - kPanelHeight) / 2;
constexpr int32_t kPanelLabelMargin = 20;
constexpr int32_t kNoticeY = kPanelNoticeY;
constexpr int32_t kDragThresholdValue = 100;
constexpr uint32_t kHorizontal = 1, kAtEnd = 2;

int64_t TakePanelOrder(GuiItem* item, const void* value);

#define T(callback, text, valueType, nodeKind, parent, element, object) \
  GuiNodeTemplate { callback, text, 0, valueType, nodeKind, parent, element, object }
// Template index = position in this array; the panels are the templates whose parent is the list.
constexpr GuiNodeTemplate kTemplates[] = {
    T(nullptr, 0, 0, kPageNode, 0, kRootElement, kRootObject),
    T(nullptr, 0, 0, kImageBoxNode, kRootElement, kBackgroundElement, kBackgroundObject),
    T(&TakePanelOrder, 0, kOrderRecordKind, kReorderListNode, kRootElement, kListElement, kListObject),
    T(nullptr, str::kFrontPanelNotice, kValueText, kStaticTextNode, kRootElement, kNoticeElement, kNoticeObject),
    T(nullptr, str::kFrontPanelTitle, kValueText, kStaticTextNode, kRootElement, kTitleElement, kTitleObject),
    T(&OnFrontPanelSetup, str::kFrontPanelSetup, kValueText, kValueButtonNode, kListElement, kSetupElement,
      kSetupObject),
    T(&OnFrontPanelExit, str::kExitTitle, kValueText, kValueButtonNode, kListElement, kExitElement, kExitObject),
    T(&OnFrontPanelShell, str::kFrontPanelShell, kValueText, kValueButtonNode, kListElement, kShellElement,
      kShellObject),
    T(&OnFrontPanelBootOrder, str::kBootPanelOrder, kValueText, kValueButtonNode, kListElement, kBootOrderElement,
      kBootOrderObject),
    T(&OnFrontPanelBbsMenu, str::kBbsMenuTitle, kValueText, kValueButtonNode, kListElement, kBbsMenuElement,
      kBbsMenuObject),
};
#undef T
constexpr size_t kTemplateCount = std::size(kTemplates);

constexpr ElementKind kKinds[] = {
    {kRootElement, item_kind::kFrontPanelRoot},
    {kListElement, item_kind::kFrontPanelList},
    {kNoticeElement, item_kind::kPopupText},
    {kTitleElement, item_kind::kPopupText},
    {kSetupElement, item_kind::kFirstFrontPanel},
    {kExitElement, item_kind::kFirstFrontPanel + 1},
    {kShellElement, item_kind::kFirstFrontPanel + 2},
    {kBootOrderElement, item_kind::kFirstFrontPanel + 3},
    {kBbsMenuElement, item_kind::kFirstFrontPanel + 4},
};

// A panel: its picture in each state, its label under the picture, lit with the focus.
#define PANEL(object, pictures)                                                                                      \
  SCREEN_BOX(object, 0, kPanelY, kPanelWidth, kPanelHeight), SCREEN_PICTURES(object, pictures),                      \
      SCREEN_LIT_TEXT(object), Prop(object, kPropTextSize, kSubheading), Prop(object, kPropTextAlign, kCentre),      \
      Prop(object, kPropVerticalAlign, kAtEnd), Prop(object, kPropMarginY, kPanelLabelMargin), SCREEN_PLAIN(object), \
      EndOf(object)

constexpr GuiPropertyRecord kTable[] = {
    PANEL_BACKDROP(kRootObject, kBackgroundObject, kScreenWidth, kScreenHeight),
    SCREEN_BOX(kListObject, kLeft, kListY, kContentWidth, kListHeight),
    Prop(kListObject, kPropDirection, kHorizontal),
    Prop(kListObject, kPropCrossSize, kDragThresholdValue),
    Prop(kListObject, kPropListStart, 0),
    Prop(kListObject, kPropListSpacing, kPanelSpacing),
    SCREEN_PLAIN(kListObject),
    EndOf(kListObject),
    SCREEN_TEXT_LINE(kNoticeObject, kLeft, kNoticeY, kContentWidth, kBody, kMutedText),
    SCREEN_TEXT_LINE(kTitleObject, kLeft, kTitleY, kTitleWidth, kTitleSize, kText),
    PANEL(kSetupObject, kSetupPictures),
    PANEL(kExitObject, kExitPictures),
    PANEL(kShellObject, kShellPictures),
    PANEL(kBootOrderObject, kBootOrderPictures),
    PANEL(kBbsMenuObject, kBbsMenuPictures),
    kEndOfTable,
};
#undef PANEL

bool IsPanel(size_t index) { return index < kTemplateCount && kTemplates[index].parentElement == kListElement; }

// The panels' order for the run: template indexes, left to right.
struct {
  std::vector<uint16_t> order;
  size_t movableCount = 0;
} state;

std::vector<uint16_t> DefaultOrder() {
  std::vector<uint16_t> order;
  for (size_t i = 0; i < kTemplateCount; ++i) {
    if (IsPanel(i)) order.push_back(static_cast<uint16_t>(i));
  }
  return order;
}

// The stored order when it names every panel exactly once; anything else is taken for damaged.
std::vector<uint16_t> StoredOrder() {
  const std::vector<uint16_t> fallback = DefaultOrder();
  const auto stored = ReadVariableAlloc(kLayoutOrderVariable);
  if (!stored || stored->size() != fallback.size() * sizeof(uint16_t)) return fallback;
  std::vector<uint16_t> order(fallback.size());
  std::memcpy(order.data(), stored->data(), stored->size());
  std::vector<uint16_t> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  return sorted == fallback ? order : fallback;
}

std::optional<BoundValue> PanelOrderValue(GuiItem&) { return OrderRecord(state.order); }

std::optional<BoundValue> OwnTextOf(GuiItem& item) { return BoundText(OwnText(item.Payload().text)); }

// A drop: the panels' template indexes in their new order. Only a permutation of the panels is taken.
int64_t TakePanelOrder(GuiItem*, const void* value) {
  if (!TakeDroppedOrder(value, state.order)) return 0;
  DebugPrint(u"front panel order %d %d %d %d %d", state.order[0], state.order[1], state.order[2], state.order[3],
             state.order[4]);
  return 0;
}

GuiNode* FrontPanel() { return InsideRun() ? CurrentRun().popups.frontPanel : nullptr; }

bool ShowFrontPanelFromDialog() { return ShowFrontPanel(); }

}  // namespace

bool TakeDroppedOrder(const void* value, std::vector<uint16_t>& order) {
  auto rearranged = RearrangedOrder(value, order);
  if (!rearranged) return false;
  order = std::move(*rearranged);
  return true;
}

void BuildFrontPanel() {
  GuiRun& run = CurrentRun();
  run.popups.frontPanel = nullptr;
  state.order = StoredOrder();
  state.movableCount = state.order.size();
  std::unique_ptr<GuiNode> tree =
      BuildTreeFromTemplates({.templates = kTemplates, .properties = kTable, .kinds = kKinds});
  if (tree == nullptr) return;
  // The panels stand in the list in the stored order; each one's view takes its template index as its id.
  GuiNode* list = NodeFindByObjectId(tree.get(), kListObject);
  if (list == nullptr) return;
  std::array<GuiNode*, kTemplateCount> panels{};
  for (GuiNode* panel = list->firstChild; panel != nullptr; panel = panel->nextSibling) {
    for (size_t i = 0; i < kTemplateCount; ++i) {
      if (kTemplates[i].elementId == panel->elementId) panels[i] = panel;
    }
  }
  for (const uint16_t index : state.order) {
    GuiNode* panel = panels[index];
    NodeRemoveChild(list, panel);
    NodeAppendChild(list, panel);
  }
  list->item->Payload().valueOf = &PanelOrderValue;
  ForEachNode(list, [list](GuiNode* node) {
    if (node != list && HasItem(*node)) node->item->Payload().valueOf = &OwnTextOf;
  });
  run.popups.frontPanel = run.Keep(std::move(tree));
  GuiConfirmScreens.showFrontPanel = &ShowFrontPanelFromDialog;
}

void SaveFrontPanelLayout() {
  if (!state.order.empty()) {
    const ByteSpan bytes(reinterpret_cast<const uint8_t*>(state.order.data()), state.order.size() * sizeof(uint16_t));
    WriteVariable(kLayoutOrderVariable, kPersistentRuntime, bytes);
  }
  state.order.clear();
  state.movableCount = 0;
}

bool ShowFrontPanel() {
  GuiNode* panel = FrontPanel();
  if (panel == nullptr) return false;
  GuiRun& run = CurrentRun();
  run.basePage = panel;
  GuiNode* list = NodeFindByObjectId(panel, kListObject);
  GuiNode* first = list != nullptr ? list->firstChild : nullptr;
  run.currentItem = first != nullptr && HasItem(*first) ? first->item : nullptr;
  GuiShowPage(panel, run.currentItem);
  DebugPrint(u"front panel shown");
  return true;
}

int64_t OnFrontPanelSetup(GuiItem*, const void*) {
  EnterGraphicalSetup();
  return 0;
}

int64_t OnFrontPanelExit(GuiItem*, const void*) {
  // Nothing is saved here, the panels' order included.
  QuitSetup(false);
  return 0;
}

int64_t OnFrontPanelShell(GuiItem* item, const void*) {
  if (BootingBlocked()) return 0;
  GraphicsOutputProtocol* display = LocateProtocol<GraphicsOutputProtocol>();
  const size_t width = display != nullptr ? display->mode->info->width : 0;
  const size_t height = display != nullptr ? display->mode->info->height : 0;
  // The shell may change the mode and draw over everything: the screen is kept and the pointer quiet meanwhile.
  if (GuiPopupHost.aroundBoot != nullptr) GuiPopupHost.aroundBoot(true);
  DebugPrint(u"front panel starts the shell");
  Status started = BootFirmwareVolumeFile(ShellFileGuid);
  if (Failed(started)) started = BootFileFromAnyVolume(kShellFileName);
  if (display != nullptr) SetBestGraphicsMode(width, height);
  if (GuiPopupHost.aroundBoot != nullptr) GuiPopupHost.aroundBoot(false);
  if (InsideRun() && CurrentRun().basePage != nullptr) {
    GuiShowPage(CurrentRun().basePage, item);
    if (CView* view = CurrentRun().basePage->View()) view->Invalidate();
  }
  // Without a shell anywhere the panel would seem to do nothing; a shell that ran gives back its own status.
  if (started == EFI_NOT_FOUND || started == EFI_UNSUPPORTED) {
    DebugPrint(u"front panel found no shell");
    ShowMessageBoxIds(str::kFrontPanelShell, str::kFrontPanelNoShell, kOkButton, nullptr);
  }
  return 0;
}

int64_t OnFrontPanelBootOrder(GuiItem*, const void*) {
  ShowBootOrderPanel();
  return 0;
}

int64_t OnFrontPanelBbsMenu(GuiItem*, const void*) {
  ShowBbsMenuPopup();
  return 0;
}

void ResetFrontPanelState() {
  state.order.clear();
  state.movableCount = 0;
  GuiConfirmScreens.showFrontPanel = nullptr;
  GuiConfirmScreens.showBootOrderPanel = nullptr;
  GuiConfirmScreens.editedBootOrder.clear();
  ResetBootOrderPanelState();
}

}  // namespace foyer::gui
