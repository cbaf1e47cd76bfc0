/*
 * Sizes a group of controls to the height its flow layout measures and highlights it through a
 * colour band or an image on the control's own view. Properties feed the layout, whose measured
 * height OnHeightChanged applies to the content view, item view and band. Focus events from below
 * set the focus link that MoveFocus starts from; while there is no link, navigation inside the
 * group moves nothing.
 */
#include "widgets/containers/flow_container.h"

#include "widgets/controls/control_support.h"
#include "widgets/core/application.h"
#include "widgets/core/focus_manager.h"

namespace foyer {
namespace {

constexpr int32_t kBandInset = 3;
constexpr int32_t kBandMinimum = 5;
enum : size_t { kFileFocused = 1, kImageFocused = 1 };

}  // namespace

CFlowContainer::CFlowContainer(CView* parent) : CControl(parent) {
  band_ = new CView(contentView);
  itemView_ = new CView(contentView);
  layout_ = new CFlowLayout();
  itemView_->SetLayout(layout_);
  // Gives up the constructor's own reference. The pointer stays usable later only because the item
  // view, given the layout just before, keeps it.
  layout_->Release();
  contentView->SetClipChildren(false);
}

void CFlowContainer::OnYChanged() { band_->SetY(contentView->GetY() + kBandInset); }

void CFlowContainer::OnContentWidthChanged() {
  itemView_->SetWidth(contentView->GetWidth());
  band_->SetWidth(contentView->GetWidth());
}

void CFlowContainer::OnHeightChanged() {
  if (itemView_->GetAutoHeight()) {
    // Applied only when the measured height changed. Both values start at -1, so nothing is sized
    // before a first placement has measured the items.
    if (layout_->ContentHeight() != appliedHeight_) {
      const int32_t height = std::max(layout_->ContentHeight(), 0);
      contentView->SetHeight(height);
      itemView_->SetHeight(height);
      appliedHeight_ = layout_->ContentHeight();
    }
  } else {
    contentView->SetHeight(view_->GetHeight() - 2 * contentPaddingY);
    itemView_->SetHeight(contentView->GetHeight());
  }
  // Leaves the inset free above and below: a height of 40 gives a band of 34. At 5 or less the
  // subtraction would go negative, so the band gets 0.
  band_->SetHeight(contentView->GetHeight() > kBandMinimum ? contentView->GetHeight() - 2 * kBandInset : 0);
}

void CFlowContainer::SetProperties(const GuiPropertyList* list) {
  CControl::SetProperties(list);
  ForEachProperty(list, [&](const GuiPropertyEntry& entry) {
    if (entry.id == kPropFlowMode) mode_ = static_cast<int32_t>(entry.Number());
  });
  layout_->SetLeftMargin(ScaledX(static_cast<float>(layoutWords.leftMargin)));
  layout_->SetTopMargin(ScaledY(static_cast<float>(layoutWords.topMargin)));
  layout_->SetHorizontalSpacing(ScaledX(static_cast<float>(layoutWords.columnGap)));
  layout_->SetVerticalSpacing(ScaledY(static_cast<float>(layoutWords.rowGap)));
  layout_->mode = mode_;
  // The setters above only store their values. Placement reads them and the mode, so it has to
  // follow them, and it also renews the content height.
  layout_->PlaceChildren(itemView_);
  FollowItemsHeight(*this, itemView_, listening_);
}

void CFlowContainer::SetState(int32_t newState) {
  CControl::SetState(newState);
  view_->SetVisible(newState != kStateHidden);
}

// Tests the same two sources as ShowHighlight, because HideHighlight relies on it to choose
// between clearing the image and clearing the band.
bool CFlowContainer::HasImage() const {
  return imageFiles[kFileFocused].has_value() || stateImages[kImageFocused].id != 0;
}

void CFlowContainer::ShowHighlight(bool hover) {
  if (imageFiles[kFileFocused]) {
    view_->SetShowImage(true);
    view_->SetImage(*imageFiles[kFileFocused], 0);
    return;
  }
  if (stateImages[kImageFocused].id != 0) {
    view_->SetShowImage(true);
    view_->SetImage(stateImages[kImageFocused].package, stateImages[kImageFocused].id);
    return;
  }
  const uint32_t focusedColour = colors.back.focused, hoverColour = colors.back.hovered;
  uint32_t colour = focusedColour;
  // Focus outranks the pointer: hovering over a focused group keeps the focused colour. A hover
  // colour of 0 falls back to the focused one, and if that is 0 too, the band is left as it is.
  if (hover && !focused_) colour = hoverColour != 0 ? hoverColour : focusedColour;
  if (colour != 0) band_->SetBackgroundColor(colour);
}

void CFlowContainer::HideHighlight() {
  if (HasImage()) {
    view_->SetShowImage(false);
  } else {
    band_->SetBackgroundColor(0);
  }
}

bool CFlowContainer::MoveFocus(bool forward) {
  CView* link = view_->GetFocusLink();
  if (link == nullptr) return false;
  CView* target = forward ? view_->NextFocusable(link->GetNext()) : view_->PreviousFocusable(link->GetPrevious());
  // Nothing focusable lies beyond the remembered child, so the search starts once more from the
  // opposite end and the focus wraps.
  if (target == nullptr) {
    target = forward ? view_->NextFocusable(view_->GetFirstChild()) : view_->PreviousFocusable(view_->GetLastChild());
  }
  if (target == nullptr) return false;
  CApplication::Instance().SetFocusView(target);
  return true;
}

void CFlowContainer::HandleEvent(uint32_t event) {
  switch (event) {
    case kRelayoutRequest: RelayoutParent(view_); return;
    case kNavigateIgnored: return;
    case kNavigateLeft:
    case kNavigateRight:
      if (mode_ == kFlowLeftToRight) {
        view_->PostEventUp(event);
      } else {
        MoveFocus(event == kNavigateRight);
      }
      return;
    case kNavigateNextField:
      if (mode_ == 1) {
        MoveFocus(true);
      } else {
        view_->PostEventUp(event);
      }
      return;
    case kFocusGainedBelow:
      // FocusedView still names the view below at this point; it must be stored as the link before
      // the next line replaces it with the group's own view.
      view_->SetFocusLink(FocusedView);
      FocusedView = view_;
      view_->PostEventUp(event);
      Report(kEventGroupFocus);
      focused_ = true;
      ShowHighlight(false);
      return;
    case kFocusLostBelow:
      view_->PostEventUp(event);
      Report(kEventGroupFocus, &kGroupFocusLeft);
      focused_ = false;
      HideHighlight();
      return;
    case kPointerEnteredBelow:
      hovered_ = true;
      ShowHighlight(true);
      return;
    case kPointerLeftBelow:
      hovered_ = false;
      if (!focused_) HideHighlight();
      return;
    default: view_->PostEventUp(event); return;
  }
}

}  // namespace foyer
