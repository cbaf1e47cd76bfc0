#include <algorithm>
#include <cstring>

#include "engine/strings/strings.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/screens/confirm_dialog.h"
#include "guisetup/screens/easy_page.h"
#include "guisetup/screens/front_panel.h"
#include "guisetup/screens/screen_kit.h"
#include "platform/graphics/theme.h"
#include "platform/services/status_code.h"
#include "platform/services/variable.h"
#include "postboot/boot/boot_options.h"
#include "postboot/boot/legacy_groups.h"
#include "strings/foyer/popups.h"
#include "widgets/containers/reorder_list.h"

namespace foyer::gui {
namespace {

using namespace theme;
using namespace style;

enum Element : uint32_t {
  kRootElement = 50,
  kBackgroundElement = 51,
  kExitElement = 52,
  kTitleElement = 53,
  kSideListElement = 54,
  kSideEntryElement = 55,
  kListElement = 56,
  kHintElement = 69,
};
enum Object : uint32_t {
  kRootObject = 65536,
  kBackgroundObject = 65537,
  kExitObject = 65538,
  kTitleObject = 65539,
  kSideListObject = 65540,
  kSideEntryObject = 65541,
  kListObject = 65542,
  // The rows' styles, by the device they start from.
  kDiskRowObject = 65543,
  kUsbRowObject = 65544,
  kCdRowObject = 65546,
  kFloppyRowObject = 65547,
  kHintObject = 65548,
};

constexpr VariableName kBootOrderName{u"BootOrder", kGlobalVariableGuid};

// The pictures, files of the firmware volume; the background is the front panel's.
constexpr style::StatePictures kExitPictures{"7A2C5E91-D04B-4F38-86E1-B93F0A6C2D75"_guid,
                                             "C05E8B3F-61A7-4D92-9F4C-2E7D15B8A063"_guid,
                                             "2B9F4D06-E8C3-4A51-B7D2-6F0A93C1E84D"_guid};
constexpr Guid kSideEntryPicture = "E6D1A83B-4F05-4C9E-A2B7-1C58F90D6E32"_guid;
constexpr style::StatePictures kDiskPictures{"5F8E2C17-B6A4-4D03-9E81-C47A0B3D2F96"_guid,
                                             "91C3D6E0-2A5F-4B78-8C14-E0F6B9A7D532"_guid,
                                             "3E70A9B4-C812-4F6D-A5E3-7B2D04C9F18E"_guid};
constexpr style::StatePictures kUsbPictures{"A82D4F6C-3E19-4B05-97C6-D5E1F0A2B348"_guid,
                                            "0C6B9E53-7D24-4A8F-B1E0-92F3C5D7A46B"_guid,
                                            "D7F25A0E-6C83-4E19-8B4D-A03E6F1C9B27"_guid};
constexpr style::StatePictures kCdPictures{"48B1E7D3-9F06-4C2A-A5D8-6E3C0F2B71A9"_guid,
                                           "F3A06C82-1B5D-4E97-9D3F-B8C24E0A6D15"_guid,
                                           "6E9D3B5A-A047-4F1C-8E62-D19B7C3F0A84"_guid};
constexpr style::StatePictures kFloppyPictures{"B5C47E09-28D6-4A3B-9F71-0E8A3D6C2B54"_guid,
                                               "1D8A6F3C-E52B-4C07-A4E9-7F0B3C9D6A21"_guid,
                                               "9F2E0B6D-4C71-4A58-B3D6-E5A18C7F0D39"_guid};

// The 1024 x 768 layout, that of the BBS menu beside it.
constexpr int32_t kScreenWidth = 1024, kScreenHeight = 768;
constexpr int32_t kExitX = 40, kExitY = 80, kExitSize = 48;
constexpr int32_t kTitleX = 100, kTitleY = 80, kTitleWidth = 600, kTitleHeight = 48, kTitleSize = 40;
constexpr int32_t kSideY = 140, kSideWidth = 320, kSideHeight = 568, kSideEntryHeight = 40, kSideLabelX = 100;
constexpr int32_t kListX = 340, kListY = 130, kListWidth = 580, kListHeight = 568, kListMargin = 10;
constexpr int32_t kRowWidth = 530, kRowHeight = 50, kRowLabelX = 64, kSideTextSize = 20;
// The hint stands in the background's bottom band, where the front panel has its notice.
constexpr int32_t kHintX = 90, kHintY = kPanelNoticeY, kHintWidth = 844;
constexpr int32_t kDragThresholdValue = 100;
constexpr uint32_t kVertical = 0, kNotFocusable = 0;

#define T(callback, text, valueType, nodeKind, parent, element, object) \
  GuiNodeTemplate { callback, text, 0, valueType, nodeKind, parent, element, object }
constexpr GuiNodeTemplate kTemplates[] = {
    T(nullptr, 0, 0, kPageNode, 0, kRootElement, kRootObject),
    T(nullptr, 0, 0, kImageBoxNode, kRootElement, kBackgroundElement, kBackgroundObject),
    T(&OnBootOrderPanelExit, 0, 0, kValueButtonNode, kRootElement, kExitElement, kExitObject),
    T(nullptr, str::kBootPanelTitle, kValueText, kStaticTextNode, kRootElement, kTitleElement, kTitleObject),
    T(nullptr, 0, 0, kVerticalListNode, kRootElement, kSideListElement, kSideListObject),
    T(nullptr, str::kBootPanelOrder, kValueText, kValueButtonNode, kSideListElement, kSideEntryElement,
      kSideEntryObject),
    T(nullptr, 0, kOrderRecordKind, kReorderListNode, kRootElement, kListElement, kListObject),
    T(nullptr, str::kBootPanelHint, kValueText, kStaticTextNode, kRootElement, kHintElement, kHintObject),
};
#undef T

int64_t TakeBootOrder(GuiItem* item, const void* value);

constexpr ElementKind kKinds[] = {
    {kRootElement, item_kind::kBootOrderRoot},  {kExitElement, item_kind::kBootOrderExit},
    {kTitleElement, item_kind::kPopupText},     {kSideListElement, item_kind::kBootOrderSideList},
    {kSideEntryElement, item_kind::kPopupText}, {kListElement, item_kind::kBootOrderList},
    {kHintElement, item_kind::kPopupText},
};

// A row of one kind of device: its picture in each state, the name after the device's mark.
#define ROW(object, pictures)                                                                                    \
  Prop(object, kPropWidth, kRowWidth), Prop(object, kPropHeight, kRowHeight), SCREEN_PICTURES(object, pictures), \
      Prop(object, kPropTextSize, kSubheading), Prop(object, kPropVerticalAlign, kCentre),                       \
      Prop(object, kPropTextX, kRowLabelX), SCREEN_LIT_TEXT(object), SCREEN_PLAIN(object), EndOf(object)

constexpr GuiPropertyRecord kTable[] = {
    PANEL_BACKDROP(kRootObject, kBackgroundObject, kScreenWidth, kScreenHeight),
    SCREEN_BOX(kExitObject, kExitX, kExitY, kExitSize, kExitSize),
    SCREEN_PICTURES(kExitObject, kExitPictures),
    SCREEN_PLAIN(kExitObject),
    EndOf(kExitObject),
    SCREEN_BOX(kTitleObject, kTitleX, kTitleY, kTitleWidth, kTitleHeight),
    Prop(kTitleObject, kPropTextSize, kTitleSize),
    Prop(kTitleObject, kPropTextColor, kMenuTitle),
    Prop(kTitleObject, kPropVerticalAlign, kCentre),
    SCREEN_PLAIN(kTitleObject),
    EndOf(kTitleObject),
    SCREEN_BOX(kSideListObject, 0, kSideY, kSideWidth, kSideHeight),
    SCREEN_PLAIN(kSideListObject),
    EndOf(kSideListObject),
    Prop(kSideEntryObject, kPropWidth, kSideWidth),
    Prop(kSideEntryObject, kPropHeight, kSideEntryHeight),
    PropGuid(kSideEntryObject, kPropNormalImageFile, kSideEntryPicture),
    Prop(kSideEntryObject, kPropTextSize, kSideTextSize),
    Prop(kSideEntryObject, kPropVerticalAlign, kCentre),
    Prop(kSideEntryObject, kPropTextX, kSideLabelX),
    Prop(kSideEntryObject, kPropTextColor, kText),
    Prop(kSideEntryObject, kPropFocusable, kNotFocusable),
    SCREEN_PLAIN(kSideEntryObject),
    EndOf(kSideEntryObject),
    SCREEN_BOX(kListObject, kListX, kListY, kListWidth, kListHeight),
    Prop(kListObject, kPropDirection, kVertical),
    Prop(kListObject, kPropCrossSize, kDragThresholdValue),
    Prop(kListObject, kPropListStart, kListMargin),
    Prop(kListObject, kPropListSpacing, kListMargin),
    SCREEN_PLAIN(kListObject),
    EndOf(kListObject),
    SCREEN_TEXT_LINE(kHintObject, kHintX, kHintY, kHintWidth, kBody, kMutedText),
    ROW(kDiskRowObject, kDiskPictures),
    ROW(kUsbRowObject, kUsbPictures),
    ROW(kCdRowObject, kCdPictures),
    ROW(kFloppyRowObject, kFloppyPictures),
    kEndOfTable,
};
#undef ROW

constexpr uint16_t kBbsFloppy = 1, kBbsCdRom = 3, kBbsUsb = 5;
constexpr NodeKind kCdRomNode{NodeType::Media, 2};

uint32_t RowStyle(uint16_t deviceType) {
  switch (deviceType) {
    case kFloppyDevice: return kFloppyRowObject;
    case kCdDevice: return kCdRowObject;
    case kUsbDevice: return kUsbRowObject;
    default: return kDiskRowObject;
  }
}

// The rows' option numbers in the order the user left them.
std::vector<uint16_t> rowOrder;

std::optional<BoundValue> BootListValue(GuiItem&) { return OrderRecord(rowOrder); }

// A drop: the rows' option numbers in their new order. Only a permutation of the rows is taken; the order is
// written by "Ok" of the dialog that leaving the panel asks.
int64_t TakeBootOrder(GuiItem*, const void* value) {
  if (!TakeDroppedOrder(value, rowOrder)) return 0;
  GuiConfirmScreens.editedBootOrder = rowOrder;
  DebugPrint(u"boot order panel: %d first", static_cast<int>(rowOrder.front()));
  return 0;
}

GuiNode* Panel() { return InsideRun() ? CurrentRun().popups.bootOrderPanel : nullptr; }

}  // namespace

uint16_t GetBootDeviceIconType(uint16_t bootOption) {
  const BootOptionRecord* option = FindBootOption(bootOption);
  if (option == nullptr) return kHardDiskDevice;
  const auto nodes = option->devicePath.Nodes();
  if (nodes.empty()) return kHardDiskDevice;
  if (nodes.front().kind == kBbsNode) {
    switch (BbsDeviceType(*option)) {
      case kBbsFloppy: return kFloppyDevice;
      case kBbsCdRom: return kCdDevice;
      case kBbsUsb: return kUsbDevice;
      default: return kHardDiskDevice;
    }
  }
  return nodes.front().kind == kCdRomNode ? kCdDevice : kHardDiskDevice;
}

std::optional<BoundValue> BootOptionRowText(GuiItem& item) {
  const BootOptionRecord* option = FindBootOption(static_cast<uint16_t>(item.Payload().number));
  return BoundText(option != nullptr ? option->description : String());
}

void AppendBootPriorityRow(GuiNode* list, uint16_t bootOption, uint32_t rowStyle) {
  auto payload = std::make_unique<GuiItemPayload>();
  payload->number = bootOption;
  payload->valueOf = &BootOptionRowText;
  GuiNode* row = NewNode(list, NewCustomItem(item_kind::kBootPriorityRow, std::move(payload)));
  NodeAppendChild(list, row);
  row->kind = kValueButtonNode;
  row->valueType = kValueText;
  row->objectId = rowStyle;
  row->hasCallback = true;
  row->dirty = kDirtyValue;
}

void BuildBootOrderPanel() {
  GuiRun& run = CurrentRun();
  run.popups.bootOrderPanel = nullptr;
  std::unique_ptr<GuiNode> tree =
      BuildTreeFromTemplates({.templates = kTemplates, .properties = kTable, .kinds = kKinds});
  if (tree == nullptr) return;
  tree->hasCallback = true;  // Esc on the page reaches the item events
  run.popups.bootOrderPanel = run.Keep(std::move(tree));
  GuiNode* list = NodeFindByObjectId(run.popups.bootOrderPanel, kListObject);
  if (list != nullptr) {
    list->item->Payload().valueOf = &BootListValue;
    list->item->Payload().handlers[kOnValue] = &TakeBootOrder;
    list->hasCallback = true;
  }
  BuildBootOrderRows();
  ApplyPropertyTable(run.popups.bootOrderPanel, kTable);
  GuiConfirmScreens.showBootOrderPanel = &ShowBootOrderPanel;
}

Status BuildBootOrderRows() {
  GuiNode* list = NodeFindByObjectId(Panel(), kListObject);
  if (list == nullptr) return EFI_NOT_FOUND;
  while (list->firstChild != nullptr) DestroyNode(list->firstChild);
  rowOrder.clear();
  const auto stored = ReadVariableAlloc(kBootOrderName);
  if (!stored) return EFI_NOT_FOUND;
  std::vector<uint16_t> order(stored->size() / sizeof(uint16_t));
  if (!order.empty()) std::memcpy(order.data(), stored->data(), order.size() * sizeof(uint16_t));
  rowOrder = ShownBootOptions(order);
  for (const uint16_t number : rowOrder) {
    AppendBootPriorityRow(list, number, RowStyle(GetBootDeviceIconType(number)));
  }
  return EFI_SUCCESS;
}

void ShowBootOrderPanel() {
  GuiNode* panel = Panel();
  if (panel == nullptr) return;
  if (panel->View() == nullptr) {
    // The boot options may have been listed only after the panel was built: its first showing takes them.
    BuildBootOrderRows();
    ApplyPropertyTable(panel, kTable);
  }
  GuiNode* list = NodeFindByObjectId(panel, kListObject);
  GuiNode* first =
      list != nullptr && list->firstChild != nullptr ? list->firstChild : NodeFindByObjectId(panel, kExitObject);
  GuiShowPage(panel, first != nullptr && HasItem(*first) ? first->item : nullptr);
  DebugPrint(u"boot order panel shown with %d rows", static_cast<int>(rowOrder.size()));
}

void ResetBootOrderPanelState() { rowOrder.clear(); }

int64_t OnBootOrderPanelExit(GuiItem*, const void*) {
  RunConfirmDialog(ConfirmDialogType::kBootOrderExit);
  return 0;
}

}  // namespace foyer::gui
