#include "boardtools/erase/erase_page.h"

#include "engine/strings/strings.h"
#include "guisetup/core/binding.h"
#include "guisetup/core/gui_setup.h"
#include "guisetup/popups/message_box.h"
#include "guisetup/popups/popup_host.h"
#include "guisetup/popups/popups.h"
#include "guisetup/popups/progress_box.h"
#include "guisetup/screens/advanced_page.h"
#include "guisetup/screens/confirm_dialog.h"
#include "guisetup/upcalls.h"
#include "platform/graphics/theme.h"
#include "platform/services/event.h"
#include "platform/services/status_code.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "platform/uefi/console.h"
#include "strings/foyer/erase.h"
#include "widgets/core/control.h"

namespace foyer {
namespace tools {
namespace {

using namespace gui;
using namespace theme;

// Elements and objects of the page.
enum Element : uint32_t {
  kRootElement = 32768,
  kHeaderElement = 28679,
  kTitleElement = 32771,
  kColumnsElement = 32772,
  kPortColumnElement = 32773,
  kNameColumnElement = 32774,
  kStatusColumnElement = 32775,
  kCapacityColumnElement = 32776,
  kListElement = 32777,
  kNotePanelElement = 28704,
  kNoteElement = 28705,
  kExitElement = 32778,
};
enum Object : uint32_t {
  kRootObject = 34816,
  kHeaderObject = 30727,
  kTitleObject = 34819,
  kColumnsObject = 34820,
  kPortColumnObject = 34821,
  kNameColumnObject = 34822,
  kStatusColumnObject = 34823,
  kCapacityColumnObject = 34824,
  kListObject = 34825,
  kNotePanelObject = 30754,
  kNoteObject = 30755,
  kExitObject = 34826,
  kRowObject = 65536,
  kPortCellObject = 65537,
  kNameCellObject = 65538,
  kStatusCellObject = 65539,
  kCapacityCellObject = 65540,
};

constexpr uint32_t kCentre = 1;
// The 1024 x 768 layout, on the 8-pixel grid.
constexpr int32_t kMargin = 24, kContentWidth = 976;
constexpr int32_t kColumnsY = 88, kListY = 128, kListHeight = 320, kRowHeight = 40;
// A row places its cells in a flow from its top margin; a line of body text is this tall, so the margin centres it.
constexpr int32_t kCellHeight = 22, kCellTop = (kRowHeight - kCellHeight) / 2;
constexpr int32_t kPortX = 0, kPortWidth = 128, kNameX = 128, kNameWidth = 408, kStatusX = 536, kStatusWidth = 208,
                  kCapacityX = 744, kCapacityWidth = 232;
constexpr int32_t kNoteY = 464, kNoteHeight = 96;
constexpr int32_t kExitY = 688, kExitWidth = 160, kExitHeight = 40;

int64_t OnExit(GuiItem*, const void*);
int64_t OnPageKey(GuiItem*, const void* value);
int64_t OnSecureEraseRowSelected(GuiItem* item, const void*);

constexpr GuiNodeTemplate kTemplates[] = {
    {nullptr, 0, 0, 0, kPageNode, 0, kRootElement, kRootObject},
    {nullptr, 0, 0, 0, kPageNode, kRootElement, kHeaderElement, kHeaderObject},
    {nullptr, str::kEraseTitle, 0, kValueText, kStaticTextNode, kRootElement, kTitleElement, kTitleObject},
    {nullptr, 0, 0, 0, kPageNode, kRootElement, kColumnsElement, kColumnsObject},
    {nullptr, str::kErasePortColumn, 0, kValueText, kStaticTextNode, kColumnsElement, kPortColumnElement,
     kPortColumnObject},
    {nullptr, str::kEraseNameColumn, 0, kValueText, kStaticTextNode, kColumnsElement, kNameColumnElement,
     kNameColumnObject},
    {nullptr, str::kEraseStatusColumn, 0, kValueText, kStaticTextNode, kColumnsElement, kStatusColumnElement,
     kStatusColumnObject},
    {nullptr, str::kEraseCapacityColumn, 0, kValueText, kStaticTextNode, kColumnsElement, kCapacityColumnElement,
     kCapacityColumnObject},
    {nullptr, 0, 0, 0, kVerticalListNode, kRootElement, kListElement, kListObject},
    {nullptr, 0, 0, 0, kPageNode, kRootElement, kNotePanelElement, kNotePanelObject},
    {nullptr, str::kEraseExplanation, 0, kValueText, kStaticTextNode, kNotePanelElement, kNoteElement, kNoteObject},
    {OnExit, str::kEraseExit, 0, kValueText, kValueButtonNode, kRootElement, kExitElement, kExitObject},
    {},
};

constexpr ElementKind kKinds[] = {
    {kRootElement, item_kind::kSecureEraseRoot},
    {kExitElement, item_kind::kActivatable},
};

#define PLAIN(object) Prop(object, kPropFill, 0), Prop(object, kPropBorder, 0)
#define TEXT(object, colour, size)                                                                                    \
  Prop(object, kPropTextColor, colour), Prop(object, kPropTextSize, size), Prop(object, kPropVerticalAlign, kCentre), \
      Prop(object, kPropMarginX, 12), PLAIN(object)
#define BOX(object, x, y, width, height) \
  Prop(object, kPropX, x), Prop(object, kPropY, y), Prop(object, kPropWidth, width), Prop(object, kPropHeight, height)

constexpr GuiPropertyRecord kPageTable[] = {
    BOX(kRootObject, 0, 0, 1024, 768),
    Prop(kRootObject, kPropBackColor, kGround),
    PLAIN(kRootObject),
    EndOf(kRootObject),
    BOX(kHeaderObject, 0, 0, 1024, 64),
    Prop(kHeaderObject, kPropBackColor, kPanel),
    PLAIN(kHeaderObject),
    EndOf(kHeaderObject),
    BOX(kTitleObject, kMargin, 12, 600, 40),
    Prop(kTitleObject, kPropTextColor, kAccent),
    Prop(kTitleObject, kPropTextSize, kTitle),
    Prop(kTitleObject, kPropVerticalAlign, kCentre),
    PLAIN(kTitleObject),
    EndOf(kTitleObject),
    BOX(kColumnsObject, kMargin, kColumnsY, kContentWidth, 32),
    Prop(kColumnsObject, kPropBackColor, kPanel),
    PLAIN(kColumnsObject),
    EndOf(kColumnsObject),
    BOX(kPortColumnObject, kPortX, 0, kPortWidth, 32),
    TEXT(kPortColumnObject, kMutedText, kBody),
    EndOf(kPortColumnObject),
    BOX(kNameColumnObject, kNameX, 0, kNameWidth, 32),
    TEXT(kNameColumnObject, kMutedText, kBody),
    EndOf(kNameColumnObject),
    BOX(kStatusColumnObject, kStatusX, 0, kStatusWidth, 32),
    TEXT(kStatusColumnObject, kMutedText, kBody),
    EndOf(kStatusColumnObject),
    BOX(kCapacityColumnObject, kCapacityX, 0, kCapacityWidth, 32),
    TEXT(kCapacityColumnObject, kMutedText, kBody),
    EndOf(kCapacityColumnObject),
    BOX(kListObject, kMargin, kListY, kContentWidth, kListHeight),
    PLAIN(kListObject),
    EndOf(kListObject),
    BOX(kNotePanelObject, kMargin, kNoteY, kContentWidth, kNoteHeight),
    Prop(kNotePanelObject, kPropBackColor, kPanel),
    PLAIN(kNotePanelObject),
    EndOf(kNotePanelObject),
    BOX(kNoteObject, 8, 8, kContentWidth - 40, kNoteHeight - 16),
    TEXT(kNoteObject, kMutedText, kBody),
    Prop(kNoteObject, kPropVerticalAlign, 0),
    EndOf(kNoteObject),
    BOX(kExitObject, kMargin, kExitY, kExitWidth, kExitHeight),
    Prop(kExitObject, kPropTextColor, kText),
    Prop(kExitObject, kPropTextSize, kSubheading),
    Prop(kExitObject, kPropTextAlign, kCentre),
    Prop(kExitObject, kPropVerticalAlign, kCentre),
    Prop(kExitObject, kPropFocusedTextColor, kAccent),
    Prop(kExitObject, kPropHoveredFocusedTextColor, kAccent),
    Prop(kExitObject, kPropHoveredTextColor, kText),
    Prop(kExitObject, kPropBorderNormal, kLine),
    Prop(kExitObject, kPropBorderFocused, kAccent),
    Prop(kExitObject, kPropBorderHovered, kLine),
    Prop(kExitObject, kPropBorderHoveredFocused, kAccent),
    Prop(kExitObject, kPropFillNormal, kPanel),
    Prop(kExitObject, kPropFillFocused, kFocusFill),
    Prop(kExitObject, kPropFillHovered, kHover),
    Prop(kExitObject, kPropFillHoveredFocused, kFocusFill),
    Prop(kExitObject, kPropFill, 1),
    Prop(kExitObject, kPropBorder, 1),
    Prop(kExitObject, kPropShadow, 0),
    EndOf(kExitObject),
    kEndOfTable,
};

// The row lights up while one of its cells has the focus; that cell's text takes the accent.
#define CELL(object, x, width)                                                                      \
  Prop(object, kPropX, x), Prop(object, kPropWidth, width), Prop(object, kPropHeight, kCellHeight), \
      TEXT(object, kText, kBody), Prop(object, kPropFocusedTextColor, kAccent),                     \
      Prop(object, kPropHoveredTextColor, kText), Prop(object, kPropHoveredFocusedTextColor, kAccent)

constexpr GuiPropertyRecord kRowTable[] = {
    Prop(kRowObject, kPropWidth, kContentWidth),
    Prop(kRowObject, kPropHeight, kRowHeight),
    Prop(kRowObject, kPropTopMargin, kCellTop),
    Prop(kRowObject, kPropFocusedBackColor, kFocusFill),
    Prop(kRowObject, kPropHoveredBackColor, kHover),
    PLAIN(kRowObject),
    EndOf(kRowObject),
    CELL(kPortCellObject, kPortX, kPortWidth),
    EndOf(kPortCellObject),
    CELL(kNameCellObject, kNameX, kNameWidth),
    EndOf(kNameCellObject),
    CELL(kStatusCellObject, kStatusX, kStatusWidth),
    EndOf(kStatusCellObject),
    CELL(kCapacityCellObject, kCapacityX, kCapacityWidth),
    EndOf(kCapacityCellObject),
    kEndOfTable,
};

constexpr VariableName kPchSetupVariable{u"PchSetup", "4570B7F1-ADE8-4943-8DC3-406472842384"_guid};
constexpr size_t kPchSetupSize = 1772, kSataModeByte = 68;
static_assert(kSataModeByte < kPchSetupSize);
constexpr uint64_t kTickPeriod = 10'000'000;  // one second in 100 ns

// What the page works on, for the run that built it.
struct ErasePage {
  SecureEraseList drives;
  GuiNode* rememberedPage = nullptr;  // the base page before this one; null when setup opened here
  GuiItem* rememberedItem = nullptr;
  SecureEraseDevice* chosen = nullptr;
  EraseResult state = kErased;
  // The progress box while an erase runs.
  void* box = nullptr;
  uint32_t estimate = 0;
  int64_t secondsLeft = 0;
  std::array<StringId, kMaximumLbaFormats> formatTexts{};
};
ErasePage page;

// The erase state keeps "none" as 0, as a finished erase does: both mean nothing is left to tell.
constexpr EraseResult kNoState = kErased;

GuiNode* ThePage() { return InsideRun() ? CurrentRun().secureErasePage : nullptr; }

std::optional<uint8_t> SataMode() {
  const Result<Bytes> setup = ReadVariableAlloc(kPchSetupVariable);
  if (!setup || setup->size() < kPchSetupSize) return std::nullopt;
  return (*setup)[kSataModeByte];
}

StringId StatusText(DriveStatus status) {
  switch (status) {
    case DriveStatus::kReady: return str::kEraseReady;
    case DriveStatus::kFrozen: return str::kEraseFrozen;
    case DriveStatus::kLocked: return str::kEraseLocked;
    case DriveStatus::kNotSupported: break;
  }
  return str::kEraseNotSupported;
}

GuiNode* Cell(GuiNode* row, uint32_t object, StringId text, uint32_t number) {
  auto payload = std::make_unique<GuiItemPayload>();
  payload->text = text;
  payload->number = number;
  payload->handlers[kOnValue] = &OnSecureEraseRowSelected;
  GuiNode* cell = NewNode(row, NewCustomItem(item_kind::kPopupText, std::move(payload)));
  cell->kind = kListItemNode;
  cell->valueType = kValueText;
  cell->objectId = object;
  cell->hasCallback = true;
  NodeAppendChild(row, cell);
  return cell;
}

void BuildSecureEraseRows(GuiNode* list) {
  for (uint32_t i = 0; i < page.drives.size(); ++i) {
    const SecureEraseDevice& drive = page.drives[i];
    auto payload = std::make_unique<GuiItemPayload>();
    payload->number = i;
    GuiNode* row = NewNode(list, NewCustomItem(item_kind::kPopupText, std::move(payload)));
    row->kind = kFlowNode;
    row->objectId = kRowObject;
    NodeAppendChild(list, row);
    // Drive texts are the same in every language.
    Cell(row, kPortCellObject, SharedStringId(EngineHiiHandle, drive.portLabel), i);
    Cell(row, kNameCellObject, SharedStringId(EngineHiiHandle, drive.model), i);
    Cell(row, kStatusCellObject, StatusText(drive.status), i);
    Cell(row, kCapacityCellObject, SharedStringId(EngineHiiHandle, drive.CapacityText()), i);
  }
  ApplyPropertyTable(list, kRowTable);
}

GuiItem* FirstRowItem() {
  GuiNode* erase = ThePage();
  GuiNode* list = erase != nullptr ? NodeFindByObjectId(erase, kListObject) : nullptr;
  GuiNode* row = list != nullptr ? list->firstChild : nullptr;
  if (row != nullptr && row->firstChild != nullptr && HasItem(*row->firstChild)) return row->firstChild->item;
  GuiNode* exit = erase != nullptr ? NodeFindByObjectId(erase, kExitObject) : nullptr;
  return exit != nullptr && HasItem(*exit) ? exit->item : nullptr;
}

// Shows the page focused on its first item, as the base page.
void ShowErasePage() {
  GuiNode* erase = ThePage();
  if (erase == nullptr) return;
  GuiRun& run = CurrentRun();
  run.basePage = erase;
  run.currentItem = FirstRowItem();
  NodeTreeSyncValues(erase);
  GuiShowPage(erase, run.currentItem);
  DebugPrint(u"secure erase page shown with %d drives", page.drives.size());
}

void ShowSecureEraseStateMessage() {
  const EraseResult state = std::exchange(page.state, kNoState);
  if (state == kDriveFrozen) {
    RunConfirmDialog(ConfirmDialogType::kSecureEraseRestart);
  } else {
    const StringId text = state == kEraseNotSupported ? str::kEraseUnsupported : str::kEraseStopped;
    RunConfirmDialog(ConfirmDialogType::kSecureEraseMessage, OwnText(text));
  }
}

// The LBA formats of an NVMe drive; false when the menu gave no answer.
bool ChooseLbaFormat(SecureEraseDevice& drive) {
  std::vector<PostMenuItem> items(drive.formatCount);
  const String fourKilobytes = OwnText(str::kEraseFourKilobytes), withMetadata = OwnText(str::kEraseWithMetadata);
  for (size_t i = 0; i < drive.formatCount; ++i) {
    const String text = LbaFormatText(drive.dataSizes[i], drive.metadataSizes[i], fourKilobytes, withMetadata);
    page.formatTexts[i] = SetStringAllLanguages(EngineHiiHandle, page.formatTexts[i], text);
    items[i] = PostMenuItem{};
    items[i].text = page.formatTexts[i];
  }
  uint16_t selection = 0;
  const Status chosen = GuiPostMenu(EngineHiiHandle, str::kEraseLbaTitle, str::kEraseLbaLegend, items.data(),
                                    static_cast<uint16_t>(items.size()), &selection);
  if (Failed(chosen)) return false;
  drive.chosenFormat = selection < drive.formatCount ? static_cast<uint8_t>(selection) : 0;
  return true;
}

int64_t OnSecureEraseRowSelected(GuiItem* item, const void*) {
  page.state = kNoState;
  if (item == nullptr || item->payload == nullptr || item->payload->number >= page.drives.size()) return 0;
  SecureEraseDevice& drive = page.drives[item->payload->number];
  page.chosen = &drive;
  if ((drive.nvme && drive.kind == EraseKind::kNone) || (!drive.nvme && !drive.supported)) {
    // The row says so already.
    page.state = kEraseNotSupported;
    return 0;
  }
  if (drive.nvme) {
    drive.chosenFormat = 0;
    if (drive.formatCount > 0 && !ChooseLbaFormat(drive)) {
      ShowBasePageAgain();
      return 0;
    }
  }
  const bool blocked = !drive.nvme && (drive.frozen || drive.locked);
  RunConfirmDialog(blocked ? ConfirmDialogType::kSecureEraseBlockedWarning : ConfirmDialogType::kSecureEraseWarning);
  return 0;
}

void EFIAPI OnTick(EventHandle, void*) {
  if (page.chosen == nullptr || page.box == nullptr) return;
  page.estimate = EstimatedEraseSeconds(*page.chosen);
  --page.secondsLeft;
  const String title = OwnText(str::kEraseTitle);
  const uint32_t percent = ErasePercent(page.estimate, page.secondsLeft);
  DrawProgressBoxUpdate(title, title, static_cast<uint8_t>(std::min<uint32_t>(percent, 0xFF)), page.box);
}

bool LeaveSecureErasePage() {
  uint8_t answer = kMessageAnswerCancel;
  ShowMessageBoxIds(str::kEraseTitle, str::kEraseLeave, kYesNoButtons, &answer);
  GuiRun& run = CurrentRun();
  if (answer != kMessageAnswerOk) {
    ShowBasePageAgain();
    return true;
  }
  // Setup opened here after a restart: the way out is the advanced page.
  GuiNode* back = page.rememberedPage != nullptr ? page.rememberedPage : run.advancedPage;
  run.basePage = back;
  run.currentItem = page.rememberedPage != nullptr ? page.rememberedItem : nullptr;
  page.rememberedPage = nullptr;
  ShowPageAgain(back, run.currentItem);
  DebugPrint(u"secure erase page left");
  return true;
}

int64_t OnExit(GuiItem*, const void*) {
  LeaveSecureErasePage();
  return 0;
}

int64_t OnPageKey(GuiItem*, const void* value) {
  const auto* key = static_cast<const KeyRecord*>(value);
  if (key == nullptr || key->scanCode != SCAN_ESC || key->character != 0) return 0;
  LeaveSecureErasePage();
  return 1;
}

}  // namespace

EraseResult SecureEraseState() { return page.state; }

uint32_t ErasePercent(uint32_t estimate, int64_t secondsLeft) {
  if (estimate == 0) return 0;
  const int64_t gone = static_cast<int64_t>(estimate) - secondsLeft;
  return gone <= 0 ? 0 : static_cast<uint32_t>(gone * 100 / estimate);
}

}  // namespace tools

using namespace tools;

void BuildSecureErasePage() {
  GuiRun& run = CurrentRun();
  run.secureErasePage = nullptr;
  page.drives.clear();
  page.rememberedPage = nullptr;
  page.rememberedItem = nullptr;
  page.chosen = nullptr;
  page.state = kNoState;
  // Only a SATA controller in AHCI mode lets the drives be erased.
  if (SataMode() != uint8_t{0}) return;
  page.drives = BuildSecureEraseList();
  std::unique_ptr<GuiNode> tree =
      BuildTreeFromTemplates({.templates = kTemplates, .properties = kPageTable, .kinds = kKinds});
  if (tree == nullptr) return;
  tree->hasCallback = true;
  tree->item->Payload().handlers[kOnPageEvent] = &OnPageKey;
  if (GuiNode* list = NodeFindByObjectId(tree.get(), kListObject)) BuildSecureEraseRows(list);
  run.secureErasePage = run.Keep(std::move(tree));
}

void OpenSecureErasePage() {
  const std::optional<uint8_t> mode = SataMode();
  if (!mode) return;
  if (*mode != 0 || ThePage() == nullptr) {
    ShowMessageBoxIds(str::kEraseTitle, str::kEraseNeedsAhci, kOkButton, nullptr);
    ShowBasePageAgain();
    return;
  }
  GuiRun& run = CurrentRun();
  if (run.basePage != ThePage()) {
    page.rememberedPage = run.basePage;
    page.rememberedItem = run.currentItem;
  }
  ShowErasePage();
}

bool ShowSecureEraseStartPage() {
  if (ThePage() == nullptr) return false;
  page.rememberedPage = nullptr;
  page.rememberedItem = nullptr;
  ShowErasePage();
  return true;
}

void ContinueSecureEraseConfirm() {
  if (page.chosen == nullptr) return;
  if (page.chosen->nvme || !page.chosen->frozen) {
    RunConfirmDialog(ConfirmDialogType::kSecureEraseLastWarning);
    return;
  }
  page.state = kDriveFrozen;
  ShowSecureEraseStateMessage();
}

void RunSecureErase() {
  if (page.chosen == nullptr) return;
  SecureEraseDevice& drive = *page.chosen;
  page.estimate = EstimatedEraseSeconds(drive);
  page.secondsLeft = page.estimate;
  const String title = OwnText(str::kEraseTitle);
  page.box = nullptr;
  ShowProgressBox(ProgressOperation::kOpen, title, u"", 0, &page.box);
  // The ticks show the title as their message too; the box takes it now, so that a tick only draws.
  ShowProgressBox(ProgressOperation::kUpdate, title, title, 0, &page.box);
  Result<Event> timer = CreateTimerEvent(TimerType::Periodic, Duration{kTickPeriod}, &OnTick, nullptr, TPL_NOTIFY);
  DebugPrint(u"secure erase of %s started", drive.model);
  page.state = SecureEraseSelected(drive);
  DebugPrint(u"secure erase ended with %d", page.state);
  if (timer) timer->Close();
  ShowProgressBox(ProgressOperation::kUpdate, title, title, 100, &page.box);
  ShowProgressBox(ProgressOperation::kClose, title, title, 100, &page.box);
  page.box = nullptr;
  if (page.state == kErased) {
    ShowMessageBox(u"", OwnText(str::kEraseDone), kOkButton);
    ResetSystem(ResetType::Cold);
    return;
  }
  ShowSecureEraseStateMessage();
}

}  // namespace foyer
