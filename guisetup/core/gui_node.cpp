#include "guisetup/core/gui_node.h"

#include <algorithm>
#include <cstring>

#include "guisetup/core/binding.h"
#include "widgets/core/control.h"
#include "widgets/core/ui_scale.h"

namespace foyer::gui {
namespace {

enum class Storage { kSkip, kScaledX, kScaledY, kUnsignedX, kUnsignedY, kWord, kByte, kHalf, kPointer, kWhole };

struct Range {
  uint32_t first, last;
  Storage storage;
};

// How each property id is stored, and which ones scale with the screen: x positions, widths, margins and paddings
// by the width's factor; y positions, heights and text sizes by the height's.
constexpr Range kRanges[] = {
    {kPropX, kPropX, Storage::kScaledX},
    {kPropMarginX, kPropMarginX, Storage::kScaledX},
    {kPropTextX, kPropTextRightInset, Storage::kScaledX},
    {kPropY, kPropY, Storage::kScaledY},
    {kPropMarginY, kPropMarginY, Storage::kScaledY},
    {kPropWidth, kPropWidth, Storage::kUnsignedX},
    {kPropIconSize, kPropTextAreaWidth, Storage::kUnsignedX},
    {kPropFirstMargin, kPropGraphY, Storage::kUnsignedX},
    {kPropMinimumHeight, kPropImageLabelY, Storage::kUnsignedX},
    {kPropButtonWidth, kPropButtonWidth, Storage::kUnsignedX},
    {kPropColumnWidth, kPropColumnWidth, Storage::kUnsignedX},
    {kPropSpareWidth, kPropSpareWidth, Storage::kUnsignedX},
    {kPropHeight, kPropHeight, Storage::kUnsignedY},
    {kPropTextSize, kPropTextSize, Storage::kUnsignedY},
    {kPropButtonHeight, kPropButtonHeight, Storage::kUnsignedY},
    {kPropColumnHeight, kPropColumnHeight, Storage::kUnsignedY},
    {kPropSpareHeight, kPropSpareHeight, Storage::kUnsignedY},
    {kPropTextColor, kPropBackColor, Storage::kWord},
    {kPropFocusedTextColor, kPropHoveredFocusedTextColor, Storage::kWord},
    {kPropFocusedBackColor, kPropListSpacing, Storage::kWord},
    {kPropLine, kPropLine, Storage::kWord},
    {kPropFocusedLabelBackground, kPropFocusedLabelBackground, Storage::kWord},
    {kPropFlowMode, kPropFlowMode, Storage::kWord},
    {kPropStartAngle, kPropEndAngle, Storage::kWord},
    {kPropBorderNormal, kPropExtraColor, Storage::kWord},
    {kPropTextAlign, kPropTextAlign, Storage::kByte},
    {kPropVerticalAlign, kPropAutoSize, Storage::kByte},
    {kPropFocusable, kPropFocusable, Storage::kByte},
    {kPropCollapsible, kPropTextAreaAutoSize, Storage::kByte},
    {kPropIconPlacement, kPropCommitOnLeave, Storage::kByte},
    {kPropFocusContainer, kPropFocusContainer, Storage::kByte},
    {kPropSelectOnMove, kPropSelectOnMove, Storage::kByte},
    {kPropListGrows, kPropShadow, Storage::kByte},
    {kPropSwitchTexts, kPropReportPointer, Storage::kByte},
    {kPropClip, kPropLabelGrowsDown, Storage::kByte},
    {kPropCancelOnOutsideClick, kPropKeysToNextEntry, Storage::kByte},
    {kPropStateImageId1, kPropStateImageId2, Storage::kHalf},
    {kPropStateImageId4, kPropStateImageId5, Storage::kHalf},
    {kPropStateImageId6, kPropStateImageId10, Storage::kHalf},
    {kPropSwitchNormalOn, kPropSwitchFocusedOff, Storage::kHalf},
    {kPropGaugeSpareId, kPropGaugeSpareIdLast, Storage::kHalf},
    {kPropIncreaseNormalId, kPropCancelFocusedId, Storage::kHalf},
    {kPropExpandedIcon, kPropHotArrowIcon, Storage::kHalf},
    {kPropSparePointer, kPropCurveRecord, Storage::kPointer},
    {kPropGraph, kPropGraph, Storage::kPointer},
    {kPropFont, kPropFont, Storage::kWhole},
    {kPropNormalImageFile, kPropNormalImageFile, Storage::kWhole},
    {kPropFocusedImageFile, kPropFocusedImageFile, Storage::kWhole},
    {kPropHoveredImageFile, kPropHoveredFocusedImageFile, Storage::kWhole},
    {kPropStateImageGuid1, kPropStateImageGuid2, Storage::kWhole},
    {kPropStateImageGuid4, kPropStateImageGuid5, Storage::kWhole},
    {kPropStateImageGuid6, kPropStateImageGuid8, Storage::kWhole},
    {kPropStateImageGuid10, kPropStateImageGuid10, Storage::kWhole},
    {kPropSwitchFiles, kPropSwitchFilesLast, Storage::kWhole},
    {kPropDial, kPropSecondNeedle, Storage::kWhole},
    {kPropIncreaseNormalFile, kPropDecreaseFocusedFile, Storage::kWhole},
    {kPropSetNormalFile, kPropCancelFocusedFile, Storage::kWhole},
    {kPropSwitchPackages, kPropSwitchPackagesLast, Storage::kWhole},
    {kPropGaugeSparePackage, kPropGaugeSparePackageLast, Storage::kWhole},
    {kPropIncreaseNormalPackage, kPropDecreaseHoveredPackage, Storage::kWhole},
    {kPropDecreaseFocusedPackage, kPropCancelFocusedPackage, Storage::kWhole},
};

Storage StorageOf(uint32_t id) {
  for (const Range& range : kRanges) {
    if (id >= range.first && id <= range.last) return range.storage;
  }
  return Storage::kSkip;
}

uint32_t Word(const GuiPropertyRecord& record) {
  uint32_t value = 0;
  std::memcpy(&value, record.value.data(), sizeof(value));
  return value;
}

void AddRecord(GuiPropertyListBuilder& list, const GuiPropertyRecord& record) {
  const uint32_t word = Word(record);
  switch (StorageOf(record.propertyId)) {
    case Storage::kSkip: return;
    case Storage::kScaledX:
      list.Number(
          record.propertyId,
          static_cast<uint32_t>(static_cast<int32_t>(static_cast<float>(static_cast<int32_t>(word)) * UiScaleX)));
      return;
    case Storage::kScaledY:
      list.Number(
          record.propertyId,
          static_cast<uint32_t>(static_cast<int32_t>(static_cast<float>(static_cast<int32_t>(word)) * UiScaleY)));
      return;
    case Storage::kUnsignedX:
      list.Number(record.propertyId, static_cast<uint32_t>(static_cast<float>(word) * UiScaleX));
      return;
    case Storage::kUnsignedY:
      list.Number(record.propertyId, static_cast<uint32_t>(static_cast<float>(word) * UiScaleY));
      return;
    case Storage::kWord: list.Number(record.propertyId, word); return;
    case Storage::kByte: list.Bytes(record.propertyId, {record.value.data(), 1}); return;
    case Storage::kHalf: list.Bytes(record.propertyId, {record.value.data(), 2}); return;
    case Storage::kPointer: list.Bytes(record.propertyId, {record.value.data(), 8}); return;
    case Storage::kWhole: list.Bytes(record.propertyId, {record.value.data(), 16}); return;
  }
}

}  // namespace

GuiItemPayload& GuiItem::Payload() {
  if (payload == nullptr) payload = std::make_unique<GuiItemPayload>();
  return *payload;
}

const GuiPropertyList* GuiNode::PropertyList() const { return properties != nullptr ? &properties->List() : nullptr; }

CView* GuiNode::View() const {
  if (kind == kPlainViewNode) return plainView;
  return widget != nullptr ? widget->GetView() : nullptr;
}

std::unique_ptr<GuiNode> NewRootNode(std::unique_ptr<GuiItem> item) {
  auto node = std::make_unique<GuiNode>();
  if (item != nullptr) {
    node->item = item.get();
    node->ownedItem = std::move(item);
  }
  return node;
}

GuiNode* NewNode(GuiNode* owner, std::unique_ptr<GuiItem> item) {
  auto node = NewRootNode(std::move(item));
  GuiNode* made = node.get();
  owner->ownedChildren.push_back(std::move(node));
  return made;
}

std::unique_ptr<GuiItem> NewQuestionItem(uint32_t kind, const ControlRecord* control) {
  auto item = std::make_unique<GuiItem>();
  item->source = kSourceQuestion;
  item->kind = kind;
  item->control = control;
  return item;
}

std::unique_ptr<GuiItem> NewCustomItem(uint32_t kind, std::unique_ptr<GuiItemPayload> payload) {
  auto item = std::make_unique<GuiItem>();
  item->source = kSourceCustom;
  item->kind = kind;
  item->payload = std::move(payload);
  return item;
}

void NodeAppendChild(GuiNode* parent, GuiNode* node) {
  node->nextSibling = nullptr;
  node->parent = parent;
  if (parent->firstChild == nullptr) {
    node->previousSibling = nullptr;
    parent->firstChild = node;
    return;
  }
  GuiNode* last = parent->firstChild;
  while (last->nextSibling != nullptr) last = last->nextSibling;
  last->nextSibling = node;
  node->previousSibling = last;
}

void NodeRemoveChild(GuiNode* parent, GuiNode* node) {
  if (node->previousSibling != nullptr) node->previousSibling->nextSibling = node->nextSibling;
  if (node->nextSibling != nullptr) node->nextSibling->previousSibling = node->previousSibling;
  if (parent->firstChild == node) parent->firstChild = node->nextSibling;
}

GuiNode* NodeFindByObjectId(GuiNode* node, uint32_t objectId) {
  if (node == nullptr) return nullptr;
  for (GuiNode* child = node->firstChild; child != nullptr; child = child->nextSibling) {
    if (child->objectId == objectId) return child;
    if (GuiNode* found = NodeFindByObjectId(child, objectId)) return found;
  }
  return nullptr;
}

GuiNode* NodeFindByItem(const GuiItem* item, GuiNode* node) {
  if (node == nullptr || item == nullptr) return nullptr;
  if (node->item == item) return node;
  for (GuiNode* child = node->firstChild; child != nullptr; child = child->nextSibling) {
    if (GuiNode* found = NodeFindByItem(item, child)) return found;
  }
  return nullptr;
}

void DestroyNode(GuiNode* node) {
  if (node == nullptr) return;
  NodeTreeDestroyWidgets(node);
  if (node->parent != nullptr) {
    GuiNode* parent = node->parent;
    NodeRemoveChild(parent, node);
    auto& owned = parent->ownedChildren;
    const auto it = std::find_if(owned.begin(), owned.end(), [node](const auto& kept) { return kept.get() == node; });
    if (it != owned.end()) {
      owned.erase(it);  // destroys the subtree
      return;
    }
  }
  // A root belongs to whoever holds its unique_ptr; only its links are cut here.
  node->firstChild = nullptr;
}

void ApplyPropertyTable(GuiNode* node, std::span<const GuiPropertyRecord> table) {
  ForEachNode(node, [&](GuiNode* each) {
    each->dirty = kDirtyValue;
    for (size_t i = 0; i < table.size() && table[i].objectId != 0; ++i) {
      if (table[i].objectId != each->objectId) continue;
      ParsePropertyRecords(each->properties, &table[i], table.data() + table.size());
      break;
    }
  });
}

void ParsePropertyRecords(std::unique_ptr<GuiPropertyListBuilder>& list, const GuiPropertyRecord* run,
                          const GuiPropertyRecord* end) {
  FreePropertyList(list);
  list = std::make_unique<GuiPropertyListBuilder>();
  const uint32_t object = run->objectId;
  for (const GuiPropertyRecord* record = run; record < end && record->objectId == object && record->propertyId != 0;
       ++record) {
    AddRecord(*list, *record);
  }
}

void FreePropertyList(std::unique_ptr<GuiPropertyListBuilder>& list) { list.reset(); }

Status RemoveTemplatesById(std::vector<GuiNodeTemplate>& templates, size_t& count, std::span<const uint32_t> ids) {
  if (templates.empty() || count == 0) return EFI_UNSUPPORTED;
  size_t kept = 0;
  for (size_t i = 0; i < count && i < templates.size(); ++i) {
    const bool last = templates[i].elementId == 0;
    if (!last && std::find(ids.begin(), ids.end(), templates[i].elementId) != ids.end()) continue;
    templates[kept++] = templates[i];
    if (last) break;
  }
  templates.resize(kept);
  count = kept;
  return EFI_SUCCESS;
}

void FreeNodeTree(GuiNode* node) {
  if (node == nullptr) return;
  for (GuiNode* child = node->firstChild; child != nullptr; child = child->nextSibling) FreeNodeTree(child);
  FreePropertyList(node->properties);
  node->widget = nullptr;
  node->plainView = nullptr;
  if (!HasItem(*node) || node->item->source != kSourceCustom) return;
  if (node->elementId == kSelectionListElement || node->item->kind == item_kind::kSharedItem) return;
  if (node->ownedItem.get() == node->item) node->ownedItem.reset();
  node->item = kNoItem;
}

std::unique_ptr<GuiNode> BuildTreeFromTemplates(const TreeBuilder& builder) {
  std::vector<GuiNodeTemplate> templates(builder.templates.begin(), builder.templates.end());
  if (templates.empty() || templates.back().elementId != 0) templates.push_back({});
  size_t count = templates.size();
  if (!builder.leaveOut.empty()) RemoveTemplatesById(templates, count, builder.leaveOut);

  std::vector<std::unique_ptr<GuiNode>> made;
  std::vector<uint32_t> parents;
  std::vector<std::pair<uint32_t, GuiNode*>> byElement;  // the image has no tree containers
  for (const GuiNodeTemplate& entry : templates) {
    if (entry.elementId == 0) break;
    uint32_t kind = entry.text != 0 ? item_kind::kPayloadText : 0;
    for (const ElementKind& given : builder.kinds) {
      if (given.elementId == entry.elementId) kind = given.itemKind;
    }
    auto payload = std::make_unique<GuiItemPayload>();
    payload->text = entry.text;
    payload->handlers[builder.handlerSlot] = entry.callback;
    auto node = NewRootNode(NewCustomItem(kind, std::move(payload)));
    node->valueType = entry.valueType;
    node->kind = entry.nodeKind;
    node->objectId = entry.objectId;
    node->elementId = entry.elementId;
    node->hasCallback = builder.callbackOnAll || entry.callback != nullptr;
    node->dirty = kDirtyValue;
    byElement.emplace_back(entry.elementId, node.get());
    parents.push_back(entry.parentElement);
    made.push_back(std::move(node));
  }
  if (made.empty()) return nullptr;
  // The first template without a parent is the root; the rest hang under the node of their parent element, each
  // owned by it.
  const auto rootAt = std::find(parents.begin(), parents.end(), 0u);
  std::unique_ptr<GuiNode> root = std::move(made[rootAt != parents.end() ? rootAt - parents.begin() : 0]);
  for (size_t i = 0; i < made.size(); ++i) {
    if (made[i] == nullptr) continue;
    const auto it =
        std::find_if(byElement.begin(), byElement.end(), [&](const auto& entry) { return entry.first == parents[i]; });
    GuiNode* parent = it != byElement.end() && it->second != made[i].get() ? it->second : root.get();
    NodeAppendChild(parent, made[i].get());
    parent->ownedChildren.push_back(std::move(made[i]));
  }
  ApplyPropertyTable(root.get(), builder.properties);
  return root;
}

}  // namespace foyer::gui
