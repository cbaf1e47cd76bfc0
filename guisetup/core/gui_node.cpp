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
    {301, 301, Storage::kScaledX},   {322, 322, Storage::kScaledX},   {333, 334, Storage::kScaledX},
    {302, 302, Storage::kScaledY},   {323, 323, Storage::kScaledY},   {303, 303, Storage::kUnsignedX},
    {350, 351, Storage::kUnsignedX}, {362, 365, Storage::kUnsignedX}, {402, 404, Storage::kUnsignedX},
    {513, 513, Storage::kUnsignedX}, {527, 527, Storage::kUnsignedX}, {537, 537, Storage::kUnsignedX},
    {304, 304, Storage::kUnsignedY}, {310, 310, Storage::kUnsignedY}, {512, 512, Storage::kUnsignedY},
    {528, 528, Storage::kUnsignedY}, {538, 538, Storage::kUnsignedY}, {305, 306, Storage::kWord},
    {314, 317, Storage::kWord},      {336, 347, Storage::kWord},      {389, 389, Storage::kWord},
    {397, 397, Storage::kWord},      {407, 407, Storage::kWord},      {517, 518, Storage::kWord},
    {1000, 1024, Storage::kWord},    {312, 312, Storage::kByte},      {328, 332, Storage::kByte},
    {335, 335, Storage::kByte},      {348, 349, Storage::kByte},      {352, 355, Storage::kByte},
    {366, 366, Storage::kByte},      {388, 388, Storage::kByte},      {390, 395, Storage::kByte},
    {398, 401, Storage::kByte},      {405, 406, Storage::kByte},      {408, 409, Storage::kByte},
    {372, 373, Storage::kHalf},      {375, 376, Storage::kHalf},      {382, 386, Storage::kHalf},
    {549, 558, Storage::kHalf},      {562, 564, Storage::kHalf},      {582, 597, Storage::kHalf},
    {599, 605, Storage::kHalf},      {356, 361, Storage::kPointer},   {387, 387, Storage::kPointer},
    {309, 309, Storage::kWhole},     {313, 313, Storage::kWhole},     {324, 324, Storage::kWhole},
    {326, 327, Storage::kWhole},     {367, 368, Storage::kWhole},     {370, 371, Storage::kWhole},
    {377, 379, Storage::kWhole},     {381, 381, Storage::kWhole},     {501, 510, Storage::kWhole},
    {514, 516, Storage::kWhole},     {519, 526, Storage::kWhole},     {529, 536, Storage::kWhole},
    {539, 548, Storage::kWhole},     {559, 561, Storage::kWhole},     {565, 571, Storage::kWhole},
    {573, 581, Storage::kWhole},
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
