#pragma once

// The graphical setup: what DEL at POST, the boot flow's setup request and Form Browser 2's SendForm open.
//
// Where things are and where they plug in:
//
//   core/gui_node.h     nodes, items, payloads, templates and property records; the common tree builder
//   core/binding.h      the widget factory, binding a node to its widget, dirty levels, GuiShowPage
//   core/gui_setup.h    this file: one run of the setup (GuiRun), GuiStart and the main loop
//   (platform/protocols/main_form_ids.h gives the ids of the board's forms that the setup knows)
//   core/entry.h        EnterGraphicalSetup, page lookups, opening form pages, dynamic rows, refresh timers
//   core/mapping.h      how a question becomes a row: value types, editors, widget classes, dynamic questions
//   core/special_options.h  the option lists of the language, boot-order and driver-order questions
//   core/item_events.h  GuiOnItemEvent: the one owner callback of every bound widget. Values go to the engine
//                       there, gotos open forms, custom items run their payload's handlers, and keys that no
//                       widget took go to RunHotkeyHandler (screens/hot_keys.h, the table of F1 to F12 and Esc).
//   popups/             the fixed popups (BuildFixedPopups, built once per run), the confirm dialogs, the POST
//                       members lent to the popups while setup runs (LendPopupsToPost), the date/time, boot-menu
//                       and password popups
//   screens/            the advanced page (tabs, form pages, rows, help line, monitor panel), the change log
//
// A popup is a PopupDialog (popups/dialog.h): it dims the page shown, runs the application's loop until it is
// answered, and then gives back the page and its focus.
//
// Everything a run builds belongs to its GuiRun and is destroyed when the run ends: node trees, views, widgets,
// timers. A nested SendForm starts a GuiRun of its own and gives the outer one back, whole, when it returns.

#include <memory>
#include <vector>

#include "guisetup/core/gui_node.h"
#include "platform/protocols/main_form_ids.h"
#include "platform/uefi/types.h"

namespace foyer {

class CPointerDeviceSource;
struct PointerDeviceProtocol;
struct GraphicsOutputProtocol;

namespace gui {

// The fixed popups that a run builds once; null until the popups layer builds them.
struct FixedPopups {
  GuiNode* frontPanel = nullptr;
  GuiNode* confirmDialog = nullptr;
  GuiNode* bootOrderPanel = nullptr;
  GuiNode* passwordPopup = nullptr;
  GuiNode* bbsMenu = nullptr;
  GuiNode* selectionPopup = nullptr;
  GuiNode* progressBox = nullptr;
};

// One run of the graphical setup: one call of GuiStart.
struct GuiRun {
  // The trees this run built; destroyed, widgets first, when the run ends.
  std::vector<std::unique_ptr<GuiNode>> trees;
  GuiNode* blankPage = nullptr;
  GuiNode* advancedPage = nullptr;
  GuiNode* easyPage = nullptr;  // built by the easy mode, when this image has it
  // Pages of the board tools, which their layer builds and keeps here; null while it has built none.
  GuiNode* secureErasePage = nullptr;
  GuiNode* profilePage = nullptr;
  FixedPopups popups;

  // Where the user is.
  GuiNode* basePage = nullptr;   // the page tree the user is in
  GuiNode* shownPage = nullptr;  // the page on the screen, a popup included
  GuiNode* currentFormPage = nullptr;
  GuiNode* previousFormPage = nullptr;
  GuiItem* currentItem = nullptr;
  GuiItem* rememberedItem = nullptr;
  uint16_t currentFormPageNumber = 0;
  uint16_t currentTopFormId = kStartFormId;
  uint16_t startFormId = kStartFormId;

  // Flags of the run.
  bool setupDataLoaded = false;  // EnterGraphicalSetup parsed the engine's data in this run
  bool entryFailed = false;      // the parse, the defaults or the cache could not be built
  bool loading = false;          // the engine's data are being parsed and their drivers called
  // The advanced page is shown again by the next pass, with this item focused (none: the focus it has).
  bool advancedRefreshRequest = false;
  GuiItem* advancedRefreshFocus = nullptr;
  bool languageChanged = false;
  bool writeInProgress = false;
  bool tickEnabled = true;
  bool nested = false;        // a SendForm inside a running setup
  bool sendForm = false;      // showing only the form sets that SendForm named
  uint8_t boardItemByte = 0;  // byte 9 of "SIBoardItemControl"

  // The value snapshot of this run, by variable index.
  std::vector<Bytes> snapshot;
  bool snapshotTaken = false;

  GuiRun* outer = nullptr;

  // Adds a tree to the run and gives its root.
  GuiNode* Keep(std::unique_ptr<GuiNode> tree);
};

// The run in progress; the caller must be inside one.
GuiRun& CurrentRun();
bool InsideRun();

// Screen facts of the run.
int32_t ScreenWidth();
int32_t ScreenHeight();
// True while the user works the board's pointer: periodic refreshes wait for it.
bool PointerHoldsRefreshes();

// The one door into the graphical setup. EFI_NOT_FOUND without a display or a pointer device; resets the system
// itself when a reset was asked for.
Status GuiStart();

// Ends the run at the end of this pass: the way out of every exit and save dialog.
void QuitSetup(bool reset);

// The enter-setup flag of the boot flow, which the boot override list and the first entry change.
void SetEnterSetupFlag(bool on);

// The black page behind the boot override list and the first entry; null outside a run.
GuiNode* BlankPageNode();

// F8 at POST: the boot override list over a black screen.
void GuiBootOverridePopup();

// The notify function of the Graphics Output registration.
void GuiOnGraphicsOutputReady();

}  // namespace gui
}  // namespace foyer
