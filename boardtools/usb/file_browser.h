#pragma once

// The file browser of the board tools' pages: the volumes in one list, the folder being browsed in another. Enter on
// a volume lists its root, on a folder enters it, on ".." goes up, and on a file hands its full name to the page.

#include <functional>
#include <optional>
#include <vector>

#include "boardtools/usb/volumes.h"
#include "guisetup/popups/dialog.h"
#include "widgets/controls/option_list.h"

namespace foyer::tools {

// The folder a browser shows: a volume's name ("fs3:\") and the folders entered, each followed by a backslash. The
// whole path, with its terminator, fits 350 characters; a step that would pass that is not taken.
class BrowsePath {
 public:
  static constexpr size_t kCapacity = 350;

  explicit BrowsePath(StringView volume = u"fs0:\\") : text_(volume) {}

  void SetVolume(StringView volume) { text_ = String(volume); }
  // False, and the path unchanged, when the folder does not fit.
  bool Enter(StringView folder);
  // Leaves the last folder; at a volume's root nothing changes.
  void Up();
  // A file of the folder by its full name; none when it does not fit.
  std::optional<String> FileIn(StringView name) const;
  const String& Text() const { return text_; }

 private:
  String text_;
};

// One row of a folder list: the time stamp, then "<DIR>" or the size, then the name.
String FolderRow(const DirectoryEntry& entry);

class FileBrowser {
 public:
  struct Area {
    int32_t x, y, width, height;  // in the dialog's panel, already scaled
  };
  // `filter` and `otherFilter` pick the files shown (folders always are).
  FileBrowser(String filter, String otherFilter) : filter_(std::move(filter)), otherFilter_(std::move(otherFilter)) {}
  FileBrowser(const FileBrowser&) = delete;
  FileBrowser& operator=(const FileBrowser&) = delete;

  // What the page does when the user takes a file (its full name) or cancels a list. Set before Build.
  std::function<void(const String& path)> onFile;
  std::function<void()> onCancel;
  // When an entry of the folder is taken, before the folder is read again.
  std::function<void()> onEntryChosen;
  // After every listing, for the page's path line.
  std::function<void(const String& path)> onFolderListed;
  // Only the USB drives are listed, by their names alone. Set before Build.
  bool usbOnly = false;

  // Reads the volumes again and, when there is one, makes both lists in the dialog's panel and lists the first
  // volume's root. False, and no lists, when no volume is present.
  bool Build(gui::PopupDialog& dialog, Area drives, Area folder);
  bool HasVolumes() const { return drives_ != nullptr; }
  const BrowsePath& Path() const { return path_; }

  // Lists the current folder again; a folder that cannot be read lists as empty.
  void ListFolder();
  void FocusFiles();
  void FocusDrives();
  // Left and Right move between the two lists; true when the key was taken.
  bool OnKey(ActionCode action);
  COptionList* DriveList() const { return drives_; }
  COptionList* FolderList() const { return files_; }
  const DirectoryListing& Entries() const { return entries_; }

  // What choosing the entry at `index` of the folder does; public for the pages' tests. An index beyond the listing
  // does nothing.
  void ChooseEntry(size_t index);
  void ChooseDrive(size_t index);

 private:
  struct Slot {
    FileBrowser* browser;
    bool drives;
  };
  static int64_t OnList(void* item, const ControlEvent& event, const void* value);
  COptionList* MakeList(gui::PopupDialog& dialog, Area area, Slot* slot);
  void SetRows(COptionList* list, const std::vector<String>& rows);

  String filter_, otherFilter_;
  BrowsePath path_;
  DirectoryListing entries_;
  std::vector<String> driveRows_, folderRows_;
  COptionList* drives_ = nullptr;
  COptionList* files_ = nullptr;
  Slot driveSlot_{this, true}, folderSlot_{this, false};
};

}  // namespace foyer::tools
