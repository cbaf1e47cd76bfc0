#pragma once

// Every screen of the graphical setup is first a tree of plain nodes; the widgets are made from them later
// (binding.h). A node names the widget class it wants, how its value is typed and edited, its style (object id) and
// the item it shows. An item ties the node to one of the engine's questions or carries a payload of its own.
//
// Screens are data: an array of node templates and a table of property records per page or popup. The common
// builder turns the templates into a tree and the records into each node's property list, scaled to the screen.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/forms/records.h"
#include "platform/base/guid.h"
#include "widgets/core/bound_value.h"
#include "widgets/core/property_ids.h"
#include "widgets/core/property_list.h"

namespace foyer {

class CControl;
class CView;

namespace gui {

struct GuiItem;
struct GuiNode;

// What an item is tied to.
enum ItemSource : uint32_t { kSourceQuestion = 4096, kSourceCustom = 4097, kSourceText = 4098 };

// The item kinds that this layer's screens give; the names say what the item is.
namespace item_kind {
inline constexpr uint32_t kPrompt = 65536;
inline constexpr uint32_t kHelp = 65537;
inline constexpr uint32_t kValue = 65538;
inline constexpr uint32_t kActionRow = 65539;
inline constexpr uint32_t kMenuTab = 65540;
inline constexpr uint32_t kListedQuestion = 65541;
inline constexpr uint32_t kFirstActionRow = 65546;  // to kLastActionRow: more rows that activate
inline constexpr uint32_t kLastActionRow = 65549;
inline constexpr uint32_t kTabBar = 65551;
inline constexpr uint32_t kTabPage = 65552;
inline constexpr uint32_t kSubPage = 65553;
inline constexpr uint32_t kRowGroup = 65554;
inline constexpr uint32_t kPayloadText = 65555;
inline constexpr uint32_t kFormPageRoot = 65556;
inline constexpr uint32_t kActivatable = 65557;
inline constexpr uint32_t kNoValue = 65559;
inline constexpr uint32_t kPagePath = 65560;
inline constexpr uint32_t kMonitorPanel = 65561;
inline constexpr uint32_t kEasyPanel = 65562;
inline constexpr uint32_t kEscapeRoot =
    65563;  // a page that Esc leaves: its page-event handler closes it, its page-tick handler ticks
inline constexpr uint32_t kSelectionList = 65566;      // the selection popup's list
inline constexpr uint32_t kSelectionEditText = 65567;  // its value text goes into the selection popup's edit buffer
inline constexpr uint32_t kPlainText = 65574;
inline constexpr uint32_t kFanRow = 65575;  // its activate handler hears focus, loss of focus and activation
inline constexpr uint32_t kHeaderButton = 65576;
inline constexpr uint32_t kEditBoxList = 65577;  // Esc gives its entry handler -2
inline constexpr uint32_t kEditBoxPart = 65578;
inline constexpr uint32_t kPopupText = 65584;
inline constexpr uint32_t kFrontPanelList = 65585;   // the front panel's reorder list
inline constexpr uint32_t kFirstFrontPanel = 65586;  // its five movable panels, to 65590
inline constexpr uint32_t kFrontPanelRoot = 65591;
inline constexpr uint32_t kFanCurve = 65592;
inline constexpr uint32_t kFirstDateTimeField = 65568;  // year, month, day, hour, minute, second
inline constexpr uint32_t kLastDateTimeField = 65573;
inline constexpr uint32_t kFirstAddressOctet = 65595;  // the octets of the network addresses, four to a row
inline constexpr uint32_t kIpAddressOctets = kFirstAddressOctet;
inline constexpr uint32_t kSubnetMaskOctets = 65599;
inline constexpr uint32_t kGatewayOctets = 65603;
inline constexpr uint32_t kDnsServerOctets = 65607;
inline constexpr uint32_t kLastAddressOctet = 65610;
inline constexpr uint32_t kBootOrderRoot = 65616;
inline constexpr uint32_t kBootOrderExit = 65617;
inline constexpr uint32_t kBootOrderSideList = 65618;
inline constexpr uint32_t kBootOrderList = 65619;
inline constexpr uint32_t kBootPriorityRow = 65620;
inline constexpr uint32_t kBbsMenuExit = 65648;
inline constexpr uint32_t kBbsMenuRoot = 65649;
inline constexpr uint32_t kBbsMenuList = 65650;
inline constexpr uint32_t kBootNowEntry = 65651;
inline constexpr uint32_t kSetupText = 65664;  // fixed texts: "Setup", "Boot ", "Boot Order", "BBS Priorities"
inline constexpr uint32_t kBootText = 65665;
inline constexpr uint32_t kBootOrderText = 65666;
inline constexpr uint32_t kBbsPrioritiesText = 65667;
inline constexpr uint32_t kNoValueItem = 65668;
inline constexpr uint32_t kConfirmRoot = 65792;
inline constexpr uint32_t kDateTimeRoot = 65824;
inline constexpr uint32_t kDateTimeValue = 65825;
inline constexpr uint32_t kEscapePopupRoot = 65856;
inline constexpr uint32_t kSharedItem = 65857;  // FreeNodeTree leaves it alone
inline constexpr uint32_t kSelectionRoot = 65888;
inline constexpr uint32_t kQuestionButton = 0x40001;
// A tree node or row of favourites: the payload's record is the question, and its entry handler takes the
// widget's action.
inline constexpr uint32_t kQuestionEntry = 266241;
inline constexpr uint32_t kEasyCombo = 266242;
inline constexpr uint32_t kEasySwitch = 266244;
// An item whose widget ticks on a timer of its own: each tick runs the payload's tick handler.
inline constexpr uint32_t kTickingItem = 65670;
inline constexpr uint32_t kSearchQuery = 65611;
inline constexpr uint32_t kFanModeSwitch = 266243;
// Roots of the board tools' pages: the payload's page-event handler takes the keys that no widget of the page took,
// with the key record as its value, and answers 1 when it used the key.
inline constexpr uint32_t kSecureEraseRoot = 266246;
inline constexpr uint32_t kProfileRoot = 266247;
}  // namespace item_kind

// The element id of the selection popup's list, whose item FreeNodeTree leaves alone.
inline constexpr uint32_t kSelectionListElement = 21;

// Handlers of custom items take the item and a value where the kind has one, and return 0.
using ItemHandler = int64_t (*)(GuiItem* item, const void* value);

// The payload's handler slots, named by what a slot serves; which names apply is given by the item kind, in the
// tables of item_events.cpp. Templates put their callback in the value slot (the edit box in the activate slot).
enum HandlerSlot : size_t {
  // The screen's handler of a row's value or choice: most kinds, the boot-now entry, a template's callback.
  kOnValue = 0,
  // The value of a selection list, an edit box's parts and a question entry.
  kOnEntry = 1,
  // A page root's handler: the page closing on Escape, or the keys that no widget of a board tool's page took.
  kOnPageEvent = 1,
  // An item that ticks on a timer of its own.
  kOnTick = 1,
  // Rows and tabs activated without a value, a date or time field that changed, a fan row's focus coming and going.
  kOnActivate = 2,
  // A page root's refresh tick.
  kOnPageTick = 2,
  kHandlerSlots = 3,
};

// The payload of a custom item. Builders fill the fields their items use; which handler slot serves which event is
// given by the item kind (item_events.h).
struct GuiItemPayload {
  uint64_t text = 0;  // string id of the item's text, in our own package
  Guid formSet{};
  std::array<ItemHandler, kHandlerSlots> handlers{};
  uint32_t number = 0;  // an item number, a remembered page, an entry index
  uint16_t pageNumber = 0, formId = 0, parentPage = 0;
  const PageRecord* page = nullptr;
  void* record = nullptr;  // a screen's own record; the screen owns it
  // What the widget shows, when the screen computes it itself; the item kind decides otherwise.
  std::optional<BoundValue> (*valueOf)(GuiItem& item) = nullptr;
};

// One option of a one-of, as the item keeps it.
struct OptionEntry {
  StringId text;
  uint64_t value;
};
struct OptionVector {
  std::vector<OptionEntry> options;
  HiiHandle strings = nullptr;
};

// A private copy of a question: the record and the IFR bytes from its condition chain to past its opcode, so that
// a dynamic question can be changed without touching the form set. The record's pointers point into `ifr`.
struct QuestionCopy {
  std::vector<uint8_t> record;  // the ControlRecord with its defaults
  std::vector<uint8_t> ifr;
  // A row named by what it stands for: the special kind (a drive, a driver, a controller) and which one.
  uint32_t rowKind = 0;
  uint16_t rowEntry = 0;
  // What the row says of it in the value column (a driver's health), and whether that calls for the user's attention.
  String rowStatus;
  bool rowAlarm = false;
  ControlRecord& Control() { return *reinterpret_cast<ControlRecord*>(record.data()); }
};

struct GuiItem {
  uint32_t source = kSourceCustom;
  uint32_t kind = 0;
  std::unique_ptr<OptionVector> options;
  std::vector<String> optionTexts;      // the texts that the widget's option list points at
  std::vector<StringId> optionTextIds;  // what they were read from, and in which language
  std::string optionLanguage;
  // kSourceQuestion: the engine's record or a copy's; never freed here.
  const ControlRecord* control = nullptr;
  std::shared_ptr<QuestionCopy> copy;  // the copy that `control` points into, shared by a row's items
  // kSourceCustom: owned by the item.
  std::unique_ptr<GuiItemPayload> payload;
  // kSourceText: a title id and a second id; the second, when not 0, is the text shown.
  StringId titleText = 0, secondText = 0;
  uint8_t conditionState = 0;           // ControlState last computed
  std::optional<BoundValue> valueText;  // the last value read for the widget
  uint8_t refreshCountdown = 0;
  uint8_t refreshInterval = 0;
  ItemHandler rowHandler = nullptr;
  std::array<uint64_t, 2> rememberedKeys{};
  uint16_t pageIndex = 0;
  uint16_t formId = 0;

  bool IsQuestion() const { return source == kSourceQuestion && control != nullptr; }
  GuiItemPayload& Payload();
};

// The item of a pure layout node.
inline GuiItem* const kNoItem = reinterpret_cast<GuiItem*>(~uintptr_t{0});
inline bool HasItem(const GuiNode& node);

enum DirtyLevel : uint8_t { kClean = 0, kDirtyState = 1, kDirtyText = 2, kDirtyValue = 4, kDirtyRebuild = 8 };

struct GuiNode {
  GuiItem* item = kNoItem;
  int32_t valueType = 0;
  int32_t editorType = 0;
  int32_t kind = 0;  // the widget class: WidgetTypeCode
  CControl* widget = nullptr;
  CView* plainView = nullptr;  // kind 1007
  std::unique_ptr<GuiPropertyListBuilder> properties;
  uint8_t dirty = kDirtyValue;
  bool hasCallback = false;
  uint32_t objectId = 0;
  uint32_t elementId = 0;
  GuiNode* parent = nullptr;
  GuiNode* firstChild = nullptr;
  GuiNode* nextSibling = nullptr;
  GuiNode* previousSibling = nullptr;
  // The node owns its item unless the item is shared.
  std::unique_ptr<GuiItem> ownedItem;
  // Owned children, in no particular order: the links above give the order.
  std::vector<std::unique_ptr<GuiNode>> ownedChildren;

  const GuiPropertyList* PropertyList() const;
  // The view that the node's widget (or plain view) shows in, or null before it is built.
  CView* View() const;
};

inline bool HasItem(const GuiNode& node) { return node.item != nullptr && node.item != kNoItem; }

// A new node owned by `owner` (linking is separate), with an item of its own.
GuiNode* NewNode(GuiNode* owner, std::unique_ptr<GuiItem> item = nullptr);
std::unique_ptr<GuiNode> NewRootNode(std::unique_ptr<GuiItem> item = nullptr);
std::unique_ptr<GuiItem> NewQuestionItem(uint32_t kind, const ControlRecord* control);
std::unique_ptr<GuiItem> NewCustomItem(uint32_t kind, std::unique_ptr<GuiItemPayload> payload = nullptr);

// Tree links.
void NodeAppendChild(GuiNode* parent, GuiNode* node);
void NodeRemoveChild(GuiNode* parent, GuiNode* node);
// Among the descendants only, depth first, each child tested before its subtree.
GuiNode* NodeFindByObjectId(GuiNode* node, uint32_t objectId);
// The node itself included.
GuiNode* NodeFindByItem(const GuiItem* item, GuiNode* node);
// Calls visit(node) for the node and every node below it, parents first.
template <typename Visit>
void ForEachNode(GuiNode* node, Visit&& visit) {
  if (node == nullptr) return;
  visit(node);
  for (GuiNode* child = node->firstChild; child != nullptr; child = child->nextSibling) ForEachNode(child, visit);
}
// Unlinks a node and destroys it with its subtree, widgets and owned items. A root's owner destroys the root.
void DestroyNode(GuiNode* node);

// The build-time records. Templates are copied before a builder uses them, so a second run starts from the same
// data as the first.
struct GuiNodeTemplate {
  ItemHandler callback;
  StringId text;
  uint16_t reserved;
  int32_t valueType;
  int32_t nodeKind;
  uint32_t parentElement;  // 0: the root
  uint32_t elementId;      // 0 ends an array
  uint32_t objectId;
};
static_assert(sizeof(GuiNodeTemplate) == 32);

struct GuiPropertyRecord {
  uint32_t objectId;    // 0 ends a table
  uint32_t propertyId;  // 0 ends an object's run
  std::array<uint8_t, 16> value;
};
static_assert(sizeof(GuiPropertyRecord) == 24);

// Writing property tables that read like the screen.
constexpr GuiPropertyRecord Prop(uint32_t object, uint32_t property, uint64_t number) {
  GuiPropertyRecord record{object, property, {}};
  for (size_t i = 0; i < 8; ++i) record.value[i] = static_cast<uint8_t>(number >> (8 * i));
  return record;
}
constexpr GuiPropertyRecord PropGuid(uint32_t object, uint32_t property, const Guid& guid) {
  GuiPropertyRecord record{object, property, {}};
  for (size_t i = 0; i < 4; ++i) record.value[i] = static_cast<uint8_t>(guid.data1 >> (8 * i));
  for (size_t i = 0; i < 2; ++i) record.value[4 + i] = static_cast<uint8_t>(guid.data2 >> (8 * i));
  for (size_t i = 0; i < 2; ++i) record.value[6 + i] = static_cast<uint8_t>(guid.data3 >> (8 * i));
  for (size_t i = 0; i < 8; ++i) record.value[8 + i] = guid.data4[i];
  return record;
}
constexpr GuiPropertyRecord EndOf(uint32_t object) { return {object, 0, {}}; }
constexpr GuiPropertyRecord kEndOfTable{0, 0, {}};

// For the node and every node below it: dirty level 4, and the property list rebuilt from the table's run of the
// node's object id; a node without a run keeps its list.
void ApplyPropertyTable(GuiNode* node, std::span<const GuiPropertyRecord> table);
// Rebuilds a list from a run, scaling positions and sizes by the screen's factors; unknown ids are skipped.
void ParsePropertyRecords(std::unique_ptr<GuiPropertyListBuilder>& list, const GuiPropertyRecord* run,
                          const GuiPropertyRecord* end);
void FreePropertyList(std::unique_ptr<GuiPropertyListBuilder>& list);

// Removes the templates with these element ids, moving the rest down; `count` counts the terminator too.
Status RemoveTemplatesById(std::vector<GuiNodeTemplate>& templates, size_t& count, std::span<const uint32_t> ids);

// Frees the property lists, and the custom items of nodes below the node (but the selection list's and shared
// ones), and clears the widget links. The nodes themselves stay with their owner.
void FreeNodeTree(GuiNode* node);

// How a builder gives items by element id.
struct ElementKind {
  uint32_t elementId;
  uint32_t itemKind;
};
struct TreeBuilder {
  std::span<const GuiNodeTemplate> templates;  // up to the terminator
  std::span<const GuiPropertyRecord> properties;
  std::span<const ElementKind> kinds;  // elements not listed get kind 0, or kPayloadText when they have a text
  HandlerSlot handlerSlot = kOnValue;  // where the template's callback goes
  bool callbackOnAll = false;
  std::span<const uint32_t> leaveOut;  // element ids removed before building
};
// The common builder: one node, item and payload per template, linked by parent element, then the properties.
std::unique_ptr<GuiNode> BuildTreeFromTemplates(const TreeBuilder& builder);

}  // namespace gui
}  // namespace foyer
