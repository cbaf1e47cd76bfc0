#include "widgets/core/control.h"

#include "widgets/core/compositor.h"
#include "widgets/core/focus_manager.h"
#include "widgets/core/view.h"

namespace foyer {
namespace {

constexpr int32_t kControlBoxInset = 3;
constexpr size_t kGuidSize = sizeof(Guid);
// Property ids of state images 1, 2, 4 and 5, which are shown, and of 6 to 10, which are only kept.
constexpr uint32_t kShownImageGuids[] = {kPropStateImageGuid1, kPropStateImageGuid2, kPropStateImageGuid4,
                                         kPropStateImageGuid5};
constexpr uint32_t kShownImageIds[] = {kPropStateImageId1, kPropStateImageId2, kPropStateImageId4, kPropStateImageId5};
constexpr size_t kShownImageEntries[] = {0, 1, 3, 4};
constexpr size_t kKeptImages = 5;
constexpr size_t kFirstKeptImage = 5;
constexpr size_t kImageFileNormal = 0, kImageFileFocused = 1, kImageFileHovered = 2, kImageFileHoveredFocused = 3;

Guid GuidFrom(const GuiPropertyEntry& entry, const Guid& base) {
  Guid guid = base;
  std::memcpy(&guid, entry.value, std::min<size_t>(entry.size, kGuidSize));
  return guid;
}

// Tells the nearest ancestor with a widget.
void PostToContainer(CView* view, uint32_t event) {
  if (view != nullptr) view->PostEventUp(event);
}

}  // namespace

CControl::CControl(CView* parent) : CStyledWidget(parent) {
  borderColor = 0;
  fillColor = 0;
  cornerRadius = 0;
  boxInset = kControlBoxInset;
  contentPaddingX = contentPaddingY = 0;
  contentView->SetX(0);
  contentView->SetY(0);
  view_->SetInteractive(true);
  view_->SetFill(false);
  view_->SetBorder(false);
  view_->SetShadow(false);
  moveAnimation = new CAnimation(kMoveMilliseconds, EaseInCubic, &moveListener_);
}

CControl::~CControl() {
  FreeOptions();
  delete moveAnimation;
}

void CControl::FreeOptions() {
  if (options == nullptr) return;
  DeleteEditorRecord(options);
  options = nullptr;
}

void CControl::SetOptions(EditorRecord* record) {
  FreeOptions();
  options = record;
}

void CControl::SetCursorImage(uint16_t image) const {
  if (!HasOwner() || !view_->GetFocusable()) return;
  if (CView* cursor = CCompositor::Instance().CursorView()) cursor->SetImage(ToolkitImagePackageGuid, image);
}

void CControl::OnPointerEnter(int32_t, int32_t, uint32_t, CView*) {
  if (hovered != 0) return;
  hovered = 1;
  PostToContainer(view_, kPointerEnteredBelow);
  SetCursorImage(kCursorImageHover);
}

void CControl::OnPointerLeave(int32_t, int32_t, uint32_t, CView*) {
  hovered = 0;
  PostToContainer(view_, kPointerLeftBelow);
  SetCursorImage(kCursorImageNormal);
}

bool CControl::HandleKey(ActionCode action) {
  uint32_t event = 0;
  switch (action) {
    case ActionCode::kLeft: event = kNavigateLeft; break;
    case ActionCode::kRight: event = kNavigateRight; break;
    case ActionCode::kUp: event = kNavigateUp; break;
    case ActionCode::kDown: event = kNavigateDown; break;
    case ActionCode::kPageUp: event = kNavigatePageUp; break;
    case ActionCode::kPageDown: event = kNavigatePageDown; break;
    case ActionCode::kTab: event = kNavigateNextField; break;
    case ActionCode::kHome: event = kNavigateHome; break;
    case ActionCode::kEnd: event = kNavigateEnd; break;
    default: return false;
  }
  view_->PostEventUp(event);
  return true;
}

void CControl::SetFocus() {
  focused = true;
  FocusedView = view_;
  PostToContainer(view_, kFocusGainedBelow);
}

void CControl::KillFocus() {
  focused = false;
  PostToContainer(view_, kFocusLostBelow);
}

void CControl::HandleEvent(uint32_t event) {
  if (event == kNavigateShowFocused || event == kFocusGainedBelow || event == kFocusLostBelow) {
    PostToContainer(view_, event);
  }
}

void CControl::SyncFocusedFlag() { focusedMark = view_->GetFocused(); }

void CControl::SetState(int32_t newState) {
  state = newState;
  view_->SetVisible(newState != kStateHidden);
  view_->SetEnabled(newState == kStateNormal);
  // A control that is no longer shown keeps no focus that keys would reach unseen; the page takes the keys then.
  if (newState == kStateHidden) CApplication::Instance().DropFocusIf(view_);
}

void CControl::SetFocusable(bool on) { view_->SetFocusable(on); }

void CControl::RegisterFocus() {
  if (view_->GetFocusable()) CApplication::Instance().UpdateFocusEntry(view_, state == kStateNormal);
}

char16_t CControl::GetLastKeyChar() const { return CApplication::Instance().LastKey().character; }
uint16_t CControl::GetLastScanCode() const { return CApplication::Instance().LastKey().scanCode; }

const KeyRecord* CControl::GetKeyRecord(bool extended) const {
  const CApplication& application = CApplication::Instance();
  if (extended && !application.HasKeyCodeInput()) return nullptr;
  return &application.LastKey();
}

void CControl::QueryFocus(int32_t kind, CView** out) const {
  for (size_t i = 0; i < CApplication::kKeyListeners; ++i) {
    if (IKeyListener* listener = CApplication::Instance().KeyListener(i)) listener->Query(kind, out);
  }
}

void CControl::ReorderFocus(CView* const* views, size_t count) const {
  for (size_t i = 0; i < CApplication::kKeyListeners; ++i) {
    if (IKeyListener* listener = CApplication::Instance().KeyListener(i)) listener->Reorder(views, count);
  }
}

void CControl::InsertFocusAfter(CView* view, CView* const* views, size_t count) const {
  for (size_t i = 0; i < CApplication::kKeyListeners; ++i) {
    if (IKeyListener* listener = CApplication::Instance().KeyListener(i)) listener->InsertAfter(view, views, count);
  }
}

void CControl::RemoveFocus(CView* view, CView* const* views, size_t count) const {
  for (size_t i = 0; i < CApplication::kKeyListeners; ++i) {
    if (IKeyListener* listener = CApplication::Instance().KeyListener(i)) listener->Remove(view, views, count);
  }
}

uint32_t& StateColors::operator[](ControlLook look) {
  switch (look) {
    case ControlLook::kFocused: return focused;
    case ControlLook::kDisabled: return disabled;
    case ControlLook::kHovered: return hovered;
    case ControlLook::kHoveredFocused: return hoveredFocused;
    case ControlLook::kNormal: break;
  }
  return normal;
}

uint32_t StateColors::For(ControlLook look) const {
  if (look == ControlLook::kHoveredFocused) {
    if (hoveredFocused != 0) return hoveredFocused;
    look = hovered != 0 ? ControlLook::kHovered : ControlLook::kFocused;
  }
  const uint32_t own = (*this)[look];
  return own != 0 ? own : normal;
}

ControlLook CControl::CurrentLook() const {
  if (state == kStateDisabled || shownAsDisabled) return ControlLook::kDisabled;
  if (hovered != 0) return focused ? ControlLook::kHoveredFocused : ControlLook::kHovered;
  return focused ? ControlLook::kFocused : ControlLook::kNormal;
}

void CControl::UpdateStateColors() {
  const ControlLook look = CurrentLook();
  const uint32_t border = colors.border.For(look), fill = colors.fill.For(look);
  bool changed = false;
  if (border != 0 && border != borderColor) {
    borderColor = border;
    changed = true;
  }
  if (fill != 0 && fill != fillColor) {
    fillColor = fill;
    changed = true;
  }
  ShowLook(look);
  if (changed) view_->RequestRender();
}

void CControl::SetStateImage(size_t entry, size_t file, const Guid& package, uint16_t id) {
  if (id != 0) {
    stateImages[entry] = {id, package};
  } else {
    imageFiles[file] = package;
  }
}

void CControl::SetProperties(const GuiPropertyList* list) {
  text.clear();
  hasText = false;
  fontRecord.clear();
  for (auto& file : imageFiles) file.reset();
  propertyList = list;
  if (list == nullptr) return;
  for (const GuiPropertyEntry* entry = list->first; entry != nullptr; entry = entry->next) ApplyProperty(*entry);
}

void CControl::ApplyProperty(const GuiPropertyEntry& entry) {
  const uint32_t id = entry.id;
  const uint32_t number = entry.Number();
  const auto showFile = [&](size_t file) {
    imageFiles[file] = GuidFrom(entry, Guid{});
    view_->SetImage(*imageFiles[file], 0);
  };
  switch (id) {
    case kPropX: view_->SetX(static_cast<int32_t>(number)); return;
    case kPropY: view_->SetY(static_cast<int32_t>(number)); return;
    case kPropWidth: view_->SetWidth(static_cast<int32_t>(number)); return;
    case kPropHeight: view_->SetHeight(static_cast<int32_t>(number)); return;
    case kPropTextColor:
      colors.text.normal = number;
      view_->SetColor(number);
      return;
    case kPropBackColor:
      colors.back.normal = number;
      view_->SetBackgroundColor(number);
      return;
    case kPropText: {
      text.clear();
      for (size_t i = 0; i + 1 < entry.size; i += 2) {
        const auto c = static_cast<char16_t>(entry.value[i] | entry.value[i + 1] << 8);
        if (c == 0) break;
        text.push_back(c);
      }
      hasText = true;
      return;
    }
    case kPropFont: fontRecord.assign(entry.value, entry.value + entry.size); return;
    case kPropTextSize: textSize = number; return;
    case kPropTextAlign: textAlign = number; return;
    case kPropNormalImageFile: showFile(kImageFileNormal); return;
    case kPropFocusedImageFile: showFile(kImageFileFocused); return;
    case kPropHoveredImageFile: showFile(kImageFileHovered); return;
    case kPropHoveredFocusedImageFile: showFile(kImageFileHoveredFocused); return;
    case kPropMarginX:
      view_->SetMarginX(static_cast<int32_t>(number));
      contentView->SetMarginX(static_cast<int32_t>(number));
      contentView->SetX(static_cast<int32_t>(number));
      return;
    case kPropMarginY:
      view_->SetMarginY(static_cast<int32_t>(number));
      contentView->SetMarginY(static_cast<int32_t>(number));
      contentView->SetY(static_cast<int32_t>(number));
      return;
    case kPropAlpha: view_->SetAlpha(static_cast<uint8_t>(number)); return;
    case kPropAutoHeight: view_->SetAutoHeight(entry.Flag()); return;
    case kPropAutoWidth: view_->SetAutoWidth(entry.Flag()); return;
    case kPropAutoSize: view_->SetAutoSize(entry.Flag()); return;
    case kPropFocusable: view_->SetFocusable(entry.Flag()); return;
    case kPropFocusContainer: view_->SetFocusContainer(entry.Flag()); return;
    case kPropFill: view_->SetFill(entry.Flag()); return;
    case kPropBorder: view_->SetBorder(entry.Flag()); return;
    case kPropShadow: view_->SetShadow(entry.Flag()); return;
    case kPropKeysToNextEntry: view_->SetKeysToNextEntry(entry.Flag()); return;
    case kPropExtraColor: extraColor = number; return;
    case kPropFocusedTextColor: colors.text.focused = number; return;
    case kPropDisabledTextColor: colors.text.disabled = number; return;
    case kPropHoveredTextColor: colors.text.hovered = number; return;
    case kPropHoveredFocusedTextColor: colors.text.hoveredFocused = number; return;
    case kPropFocusedBackColor: colors.back.focused = number; return;
    case kPropHoveredBackColor: colors.back.hovered = number; return;
    case kPropHoveredFocusedBackColor: colors.back.hoveredFocused = number; return;
    case kPropDisabledBackColor: colors.back.disabled = number; return;
    case kPropDirection: layoutWords.direction = static_cast<int32_t>(number); return;
    case kPropCrossSize: layoutWords.crossSize = static_cast<int32_t>(number); return;
    case kPropLeftMargin: layoutWords.leftMargin = static_cast<int32_t>(number); return;
    case kPropTopMargin: layoutWords.topMargin = static_cast<int32_t>(number); return;
    case kPropColumnGap: layoutWords.columnGap = static_cast<int32_t>(number); return;
    case kPropRowGap: layoutWords.rowGap = static_cast<int32_t>(number); return;
    case kPropListStart: layoutWords.listStart = static_cast<int32_t>(number); return;
    case kPropListSpacing: layoutWords.listSpacing = static_cast<int32_t>(number); return;
    default: break;
  }
  if (id >= kPropBorderNormal && id < kPropBorderNormal + kControlLookCount) {
    colors.border[static_cast<ControlLook>(id - kPropBorderNormal)] = number;
  } else if (id >= kPropFillNormal && id < kPropFillNormal + kControlLookCount) {
    colors.fill[static_cast<ControlLook>(id - kPropFillNormal)] = number;
  } else if (id >= kPropStateImageGuid6 && id < kPropStateImageGuid6 + kKeptImages) {
    StateImage& image = stateImages[kFirstKeptImage + id - kPropStateImageGuid6];
    image.package = GuidFrom(entry, image.package);
  } else if (id >= kPropStateImageId6 && id < kPropStateImageId6 + kKeptImages) {
    stateImages[kFirstKeptImage + id - kPropStateImageId6].id = entry.ImageId();
  } else {
    for (size_t i = 0; i < std::size(kShownImageGuids); ++i) {
      StateImage& image = stateImages[kShownImageEntries[i]];
      if (id == kShownImageGuids[i]) {
        image.package = GuidFrom(entry, image.package);
        if (image.id != 0) view_->SetImage(image.package, image.id);
      } else if (id == kShownImageIds[i]) {
        image.id = entry.ImageId();
        view_->SetImage(image.package, image.id);
      }
    }
  }
}

int64_t CControl::Report(uint32_t code, const void* eventValue) {
  if (!HasOwner()) return 0;
  ControlEvent event;
  event.code = code;
  return changeCallback(boundItem, event, eventValue);
}

int64_t CControl::OfferKey(ActionCode action, void* value) {
  if (!HasOwner()) return 0;
  ControlEvent event;
  event.code = kEventKeyOffered;
  event.words[0] = static_cast<uint32_t>(action);
  return changeCallback(boundItem, event, value);
}

int64_t CControl::SendActivatedEvent() {
  if (!view_->GetFocusable()) return 0;
  return Report(kEventActivated);
}

void CControl::MoveListener::OnStep(uint32_t, double progress) {
  CView* target = control_.moveTarget;
  if (target == nullptr) return;
  target->SetX(control_.moveStartX + static_cast<int32_t>((control_.moveEndX - control_.moveStartX) * progress));
  target->SetY(control_.moveStartY + static_cast<int32_t>((control_.moveEndY - control_.moveStartY) * progress));
}

namespace {

// Where the item lands along the axis so that the target's chosen edge meets the viewport's, or nullopt.
std::optional<int32_t> ScrollEnd(CView* item, CView* target, CView* viewport, int32_t margin, int32_t axis,
                                 int32_t edge) {
  const bool horizontal = axis == 1;
  if ((axis != 0 && axis != 1) || (edge != 1 && edge != 2)) return std::nullopt;
  const int32_t itemPosition = horizontal ? item->GetX() : item->GetY();
  const int32_t viewStart = horizontal ? viewport->ScreenX() : viewport->ScreenY();
  const int32_t viewSize = horizontal ? viewport->GetWidth() : viewport->GetHeight();
  const int32_t targetStart = horizontal ? target->ScreenX() : target->ScreenY();
  const int32_t targetSize = horizontal ? target->GetWidth() : target->GetHeight();
  if (edge == 1) return itemPosition + (viewStart + margin - targetStart);
  return itemPosition + (viewStart + viewSize - margin - targetStart - targetSize);
}

}  // namespace

void CControl::AnimateScrollTo(CView* item, CView* target, CView* viewport, int32_t margin, int32_t axis,
                               int32_t edge) {
  moveTarget = item;
  moveStartX = moveEndX = item->GetX();
  moveStartY = moveEndY = item->GetY();
  if (const auto end = ScrollEnd(item, target, viewport, margin, axis, edge)) (axis == 1 ? moveEndX : moveEndY) = *end;
  moveAnimation->Start();
}

void CControl::ScrollTo(CView* item, CView* target, CView* viewport, int32_t margin, int32_t, int32_t edge) {
  if (const auto end = ScrollEnd(item, target, viewport, margin, 0, edge)) item->SetY(*end);
}

}  // namespace foyer
