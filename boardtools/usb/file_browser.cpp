#include "boardtools/usb/file_browser.h"

#include <cstring>

#include "engine/strings/strings.h"
#include "platform/base/format.h"
#include "platform/services/status_code.h"
#include "strings/foyer/update.h"
#include "widgets/core/application.h"

namespace foyer::tools {
namespace {

constexpr float kRowTextSize = 15;
constexpr char16_t kParent[] = u"..";

}  // namespace

bool BrowsePath::Enter(StringView folder) {
  if (folder.empty() || text_.size() + folder.size() + 1 >= kCapacity) return false;
  text_.append(folder);
  text_.push_back(u'\\');
  return true;
}

void BrowsePath::Up() {
  // "fsN:\A\B\" becomes "fsN:\A\"; the volume's own backslash stays.
  if (text_.size() < 2) return;
  const size_t last = text_.rfind(u'\\', text_.size() - 2);
  if (last == String::npos) return;
  text_.resize(last + 1);
}

std::optional<String> BrowsePath::FileIn(StringView name) const {
  if (name.empty() || text_.size() + name.size() >= kCapacity) return std::nullopt;
  return text_ + String(name);
}

String FolderRow(const DirectoryEntry& entry) {
  const Time& t = entry.modified;
  const String stamp = Format(u"%02d/%02d/%d %02d:%02d", t.month, t.day, t.year, t.hour, t.minute);
  if (entry.isDirectory) return Format(u"%s          %s        %s", stamp, OwnText(str::kDirectoryMark), entry.name);
  return Format(u"%s     %10ld        %s", stamp, entry.size, entry.name);
}

COptionList* FileBrowser::MakeList(gui::PopupDialog& dialog, Area area, Slot* slot) {
  auto* list = Adopt(new COptionList(dialog.Panel()));
  gui::PopupDialog::StyleList(list, kRowTextSize);
  CView* view = list->GetView();
  view->SetX(area.x);
  view->SetY(area.y);
  view->SetWidth(area.width);
  view->SetHeight(area.height);
  list->SetValueType(kValueOptionIndex);
  list->SetBoundItem(slot);
  list->SetChangeCallback(&FileBrowser::OnList);
  list->SetState(kStateNormal);
  dialog.AddFocusable(list);
  return list;
}

void FileBrowser::SetRows(COptionList* list, const std::vector<String>& rows) {
  auto* entries = new ChoiceEntry[rows.empty() ? 1 : rows.size()];
  for (size_t i = 0; i < rows.size(); ++i) entries[i] = {{kEditorChoice}, 0, kValueText, rows[i].c_str()};
  list->SetOptions(new ChoicesEditor{
      {kEditorChoices}, static_cast<uint16_t>(std::min<size_t>(rows.size(), UINT16_MAX)), entries, nullptr});
  list->SetValue(BoundInteger(0, sizeof(uint16_t)));
}

bool FileBrowser::Build(gui::PopupDialog& dialog, Area drives, Area folder) {
  UsbVolumeList& volumes = UsbVolumes();
  drives_ = files_ = nullptr;
  if (!BuildUsbVolumeList(volumes) || volumes.VolumeCount() == 0 || (usbOnly && volumes.UsbCount() == 0)) {
    volumes = {};
    return false;
  }
  driveRows_ = usbOnly ? volumes.usbNames : volumes.sizedTexts;
  drives_ = MakeList(dialog, drives, &driveSlot_);
  files_ = MakeList(dialog, folder, &folderSlot_);
  SetRows(drives_, driveRows_);
  // A list of USB drives starts on the first of them; the list of every volume starts on fs0:\.
  drives_->SetValue(BoundInteger(0, sizeof(uint16_t)));
  path_.SetVolume(volumes.names[usbOnly ? volumes.usbToVolume.front() : 0]);
  ListFolder();
  return true;
}

void FileBrowser::ListFolder() {
  auto listed = ListDirectory(UsbVolumes(), path_.Text(), filter_, otherFilter_);
  entries_ = listed ? std::move(*listed) : DirectoryListing();
  folderRows_.clear();
  folderRows_.reserve(entries_.size());
  for (const DirectoryEntry& entry : entries_) folderRows_.push_back(FolderRow(entry));
  if (files_ != nullptr) SetRows(files_, folderRows_);
  for (size_t row = 0; row < entries_.size(); ++row)
    DebugPrint(u"browse: %s row %d %s", path_.Text(), row, entries_[row].name);
  if (onFolderListed) onFolderListed(path_.Text());
}

void FileBrowser::FocusFiles() {
  // An empty folder has nothing to move through: the drives keep the keys then.
  if (files_ != nullptr && entries_.empty()) {
    FocusDrives();
  } else if (files_ != nullptr) {
    CApplication::Instance().SetFocusView(files_->GetView());
  }
}

bool FileBrowser::OnKey(ActionCode action) {
  if (drives_ == nullptr) return false;
  if (action == ActionCode::kLeft) {
    FocusDrives();
    return true;
  }
  if (action == ActionCode::kRight) {
    FocusFiles();
    return true;
  }
  return false;
}

void FileBrowser::FocusDrives() {
  if (drives_ != nullptr) CApplication::Instance().SetFocusView(drives_->GetView());
}

void FileBrowser::ChooseDrive(size_t index) {
  const UsbVolumeList& volumes = UsbVolumes();
  if (usbOnly) {
    if (index >= volumes.UsbCount()) return;
    index = volumes.usbToVolume[index];
  }
  if (index >= volumes.VolumeCount()) return;
  path_.SetVolume(volumes.names[index]);
  ListFolder();
  FocusFiles();
}

void FileBrowser::ChooseEntry(size_t index) {
  if (onEntryChosen) onEntryChosen();
  // The folder is read again, so that the entry is the one the folder holds now; the whole index counts.
  auto listed = ListDirectory(UsbVolumes(), path_.Text(), filter_, otherFilter_);
  if (!listed || index >= listed->size()) return;
  const DirectoryEntry entry = (*listed)[index];
  if (entry.isDirectory) {
    if (entry.name == kParent) {
      path_.Up();
    } else if (!path_.Enter(entry.name)) {
      return;
    }
    ListFolder();
    FocusFiles();
    return;
  }
  if (const auto path = path_.FileIn(entry.name); path && onFile) {
    onFile(*path);
    // The page's boxes have come and gone: the keys go back to the folder.
    FocusFiles();
  }
}

int64_t FileBrowser::OnList(void* item, const ControlEvent& event, const void* value) {
  const Slot& slot = *static_cast<const Slot*>(item);
  FileBrowser& self = *slot.browser;
  if (event.code == kEventCancelled) {
    if (self.onCancel) self.onCancel();
    if (self.drives_ != nullptr) slot.drives ? self.FocusDrives() : self.FocusFiles();
    return 0;
  }
  if (event.code != kEventActivated || value == nullptr) return 0;
  uint16_t index = 0;
  std::memcpy(&index, value, sizeof(index));
  if (slot.drives) {
    self.ChooseDrive(index);
  } else {
    self.ChooseEntry(index);
  }
  return 0;
}

}  // namespace foyer::tools
