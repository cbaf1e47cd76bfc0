#include "guisetup/screens/bbs_menu.h"

#include "engine/strings/strings.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/screens/confirm_dialog.h"
#include "guisetup/screens/screen_kit.h"
#include "platform/graphics/theme.h"
#include "platform/services/status_code.h"
#include "postboot/boot/boot_menu.h"
#include "strings/foyer/popups.h"
#include "widgets/core/control.h"

namespace foyer::gui {
namespace {

using namespace theme;

enum Element : uint32_t {
  kRootElement = 57,
  kBackgroundElement = 58,
  kExitElement = 59,
  kTitleElement = 60,
  kListElement = 61,
};
enum Object : uint32_t {
  kEntryObject = 23,
  kRootObject = 4160,
  kBackgroundObject = 4161,
  kExitObject = 4162,
  kTitleObject = 4163,
  kListObject = 4164,
};

using style::kCentre;
constexpr uint32_t kTitleSize = static_cast<uint32_t>(theme::kMenuTitleText);
// The 1024 x 768 layout.
constexpr int32_t kExitX = 40, kExitY = 80, kExitSize = 48;
constexpr int32_t kTitleX = 100, kTitleY = 80, kTitleWidth = 600, kTitleHeight = 48;
constexpr int32_t kListX = 340, kListY = 130, kListWidth = 580, kListHeight = 568;
constexpr int32_t kEntryWidth = 530, kEntryHeight = 50;

int64_t OnExit(GuiItem*, const void*) {
  ConfirmBbsMenuExit();
  return 0;
}

constexpr GuiNodeTemplate kTemplates[] = {
    {nullptr, 0, 0, 0, kPageNode, 0, kRootElement, kRootObject},
    {nullptr, 0, 0, 0, kImageBoxNode, kRootElement, kBackgroundElement, kBackgroundObject},
    {OnExit, str::kBbsMenuBack, 0, kValueText, kValueButtonNode, kRootElement, kExitElement, kExitObject},
    {nullptr, str::kBbsMenuTitle, 0, kValueText, kStaticTextNode, kRootElement, kTitleElement, kTitleObject},
    {nullptr, 0, 0, 0, kVerticalListNode, kRootElement, kListElement, kListObject},
    {},
};

constexpr ElementKind kKinds[] = {
    {kRootElement, item_kind::kBbsMenuRoot},
    {kExitElement, item_kind::kBbsMenuExit},
    {kTitleElement, item_kind::kPopupText},
    {kListElement, item_kind::kBbsMenuList},
};

// A flat button whose frame and text light up with the focus.
#define BUTTON(object, size)                                                                                         \
  Prop(object, kPropTextColor, kText), Prop(object, kPropTextSize, size), Prop(object, kPropVerticalAlign, kCentre), \
      Prop(object, kPropFocusedTextColor, kAccent), Prop(object, kPropHoveredFocusedTextColor, kAccent),             \
      Prop(object, kPropHoveredTextColor, kText), Prop(object, kPropBorderNormal, kLine),                            \
      Prop(object, kPropBorderFocused, kAccent), Prop(object, kPropBorderHovered, kLine),                            \
      Prop(object, kPropBorderHoveredFocused, kAccent), Prop(object, kPropFillNormal, kPanel),                       \
      Prop(object, kPropFillFocused, kFocusFill), Prop(object, kPropFillHovered, kHover),                            \
      Prop(object, kPropFillHoveredFocused, kFocusFill), Prop(object, kPropFill, 1), Prop(object, kPropBorder, 1),   \
      Prop(object, kPropShadow, 0)

constexpr GuiPropertyRecord kMenuTable[] = {
    SCREEN_BOX(kRootObject, 0, 0, 1024, 768),
    Prop(kRootObject, kPropBackColor, kGround),
    SCREEN_PLAIN(kRootObject),
    EndOf(kRootObject),
    SCREEN_BOX(kBackgroundObject, 0, 0, 1024, 768),
    Prop(kBackgroundObject, kPropBackColor, kGround),
    SCREEN_PLAIN(kBackgroundObject),
    EndOf(kBackgroundObject),
    SCREEN_BOX(kExitObject, kExitX, kExitY, kExitSize, kExitSize),
    BUTTON(kExitObject, kTitle),
    Prop(kExitObject, kPropTextAlign, kCentre),
    EndOf(kExitObject),
    SCREEN_BOX(kTitleObject, kTitleX, kTitleY, kTitleWidth, kTitleHeight),
    Prop(kTitleObject, kPropTextColor, kMenuTitle),
    Prop(kTitleObject, kPropTextSize, kTitleSize),
    Prop(kTitleObject, kPropVerticalAlign, kCentre),
    SCREEN_PLAIN(kTitleObject),
    EndOf(kTitleObject),
    SCREEN_BOX(kListObject, kListX, kListY, kListWidth, kListHeight),
    SCREEN_PLAIN(kListObject),
    EndOf(kListObject),
    Prop(kEntryObject, kPropWidth, kEntryWidth),
    Prop(kEntryObject, kPropHeight, kEntryHeight),
    Prop(kEntryObject, kPropMarginX, 16),
    BUTTON(kEntryObject, kSubheading),
    EndOf(kEntryObject),
    kEndOfTable,
};

// The devices' names are the same in every language; one string per position serves every run of a boot.
std::vector<StringId> entryNames;

StringId EntryName(size_t position, StringView name) {
  if (entryNames.size() <= position) entryNames.resize(position + 1, 0);
  StringId& id = entryNames[position];
  const StringId made = SetStringAllLanguages(EngineHiiHandle, id, name);
  if (made != kInvalidStringId) id = made;
  return id;
}

GuiNode* Menu() { return InsideRun() ? CurrentRun().popups.bbsMenu : nullptr; }

}  // namespace

void BuildBbsMenuPopup() {
  GuiRun& run = CurrentRun();
  run.popups.bbsMenu = nullptr;
  std::unique_ptr<GuiNode> tree =
      BuildTreeFromTemplates({.templates = kTemplates, .properties = kMenuTable, .kinds = kKinds});
  if (tree == nullptr) return;
  tree->hasCallback = true;  // Esc on the page reaches the item events
  GuiNode* list = NodeFindByObjectId(tree.get(), kListObject);
  // Setup is running: the list is read without rebuilding the values being edited.
  ListBootPopupItems();
  for (size_t i = 0; list != nullptr && i < BootPopupItems.size(); ++i) {
    auto payload = std::make_unique<GuiItemPayload>();
    payload->text = EntryName(i, BootPopupItems[i].name);
    payload->number = BootPopupItems[i].entry;
    GuiNode* entry = NewNode(list, NewCustomItem(item_kind::kBootNowEntry, std::move(payload)));
    entry->kind = kValueButtonNode;
    entry->valueType = kValueText;
    entry->objectId = kEntryObject;
    entry->hasCallback = true;
    entry->dirty = kDirtyValue;
    NodeAppendChild(list, entry);
  }
  ApplyPropertyTable(tree.get(), kMenuTable);
  run.popups.bbsMenu = run.Keep(std::move(tree));
  GuiConfirmScreens.showBbsMenu = &ShowBbsMenuPopup;
}

void ShowBbsMenuPopup() {
  GuiNode* menu = Menu();
  if (menu == nullptr) return;
  GuiNode* list = NodeFindByObjectId(menu, kListObject);
  size_t count = 0;
  for (GuiNode* entry = list != nullptr ? list->firstChild : nullptr; entry != nullptr; entry = entry->nextSibling) {
    // The options take their display names when setup is entered, after the menu was built.
    GuiItemPayload& payload = entry->item->Payload();
    if (const String* name = GetPopupEntryName(static_cast<uint16_t>(payload.number))) {
      SetStringAllLanguages(EngineHiiHandle, static_cast<StringId>(payload.text), *name);
      entry->dirty = kDirtyValue;
    }
    ++count;
  }
  GuiNode* first = count != 0 ? list->firstChild : NodeFindByObjectId(menu, kExitObject);
  GuiShowPage(menu, first != nullptr && HasItem(*first) ? first->item : nullptr);
  DebugPrint(u"bbs menu shown with %d devices", count);
}

}  // namespace foyer::gui
