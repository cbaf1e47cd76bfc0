#pragma once

// The favourites: a list of questions the user keeps, stored in "Shortlist" and shown in two places. The favourites
// form (form 10002) of the advanced page lists them as ordinary rows; the favourites page (F3, "Setup Tree Map")
// shows a tree of every form's questions on the left, from which questions are added, and the list on the right,
// from which they are removed or jumped to. A machine that has no list starts with the board's defaults.
//
// The list is loaded once per driver life and survives setup re-entries in memory; only a save that went through
// writes it back.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/forms/records.h"
#include "guisetup/core/gui_node.h"
#include "platform/base/guid.h"
#include "platform/services/variable.h"

namespace foyer::gui {

inline constexpr Guid kFavoritesGuid = "4034591C-48EA-4CDC-864F-E7CB61CFD0F2"_guid;
inline constexpr VariableName kShortlistVariable{u"Shortlist", kFavoritesGuid};
inline constexpr VariableName kCheckFavDelAllVariable{u"CheckFavDelAll", kFavoritesGuid};
// Room for this many records beyond those loaded.
inline constexpr size_t kFavoriteRoom = 100;

// A question by its two keys and the form that holds it.
struct [[gnu::packed]] FavoriteRecord {
  uint16_t sequence;
  uint16_t formSetIndex;
  uint16_t formId;
  bool operator==(const FavoriteRecord&) const = default;
};
static_assert(sizeof(FavoriteRecord) == 6);

// At setup entry, while "CheckFavDelAll" is 0 or absent: the board's default questions, unless the machine already
// has a list.
void BuildDefaultFavorites();
// Loads the list when it is not loaded yet and builds the favourites page.
void BuildShortlistPage();

// The record of a question on a page, or none for a check control.
std::optional<FavoriteRecord> FavoriteOf(const ControlRecord& control, uint16_t formId);
// False when the question is listed already or the list is full.
bool AppendFavoriteRecord(const FavoriteRecord& record);
// True when a record was removed.
bool RemoveFavoriteRecord(const FavoriteRecord& record);
// A tree node's question joins the list, with a row on the page; false when it was listed or the list is full.
bool AddFavoriteEntry(GuiItem* treeNode);
// A row's question leaves the list; true when a record was removed.
bool RemoveFavoriteEntry(GuiItem* row);
// The question a record names, when its form and question still exist; its page into `page`.
const ControlRecord* FindFavoriteControl(const FavoriteRecord& record, const PageRecord** page = nullptr);

// The favourites page's actions, as its buttons run them.
void DeleteAllFavorites();
void RecoverDefaultFavorites();
void OpenFavoritesPage(uint16_t formId);
bool FavoritesPageShown();
// F3 on the advanced page.
void OnHotkeyShortlist();
// Esc and "Exit (ESC)": the favourites form is rebuilt with the changes and the base page is shown again.
void LeaveFavoritesPage();
// Builds the favourites form again when it is the form on view; false when it is not.
bool RefreshFavoritesForm();

// The advanced page's favourites form: its rows, one per listed question that still exists.
void BuildFavoriteItemRows(GuiNode* rows);
// The favourites form's tab: the form is rebuilt when the list changed since it was last built.
int64_t OnShortlistTab(GuiItem* item, const void* value);

// After a save that went through: "Shortlist" holds the list (6 bytes a record; an empty list deletes it).
void SaveFavorites();

// The engine rebuilt its lists: nothing on the favourites page may keep pointing at the old records.
void ForgetTreeMapQuestions();

// A run's pages go with the run; the list stays.
void ResetFavoritesPageState();

}  // namespace foyer::gui
