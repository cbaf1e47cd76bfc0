/*
 * Turns clicks and Enter into requests and draws whichever position the last value gave.
 * OnActivate hands the opposite position to the delegate, whose callback ReportRequest tells the
 * owner; on_ itself changes in SetValue alone. SetProperties sorts image files, packages and ids
 * into three parallel arrays, and ShowLook picks from them by look and position. The texts are
 * chosen in FillTexts, shrunk in FitTexts and then placed by OnXChanged and OnYChanged, in that
 * order, because placing uses the labels' sizes.
 */
#include "widgets/controls/switch.h"

#include <algorithm>

#include "engine/strings/strings.h"
#include "platform/graphics/theme.h"
#include "strings/foyer/controls.h"
#include "widgets/controls/control_support.h"

namespace foyer {
namespace {

constexpr float kTextRoom = 6;  // between a text and the ends of its half
constexpr int32_t kSmallestText = 8;

// The image files and packages of a state come in pairs, on and off, in this order from 501 and from 539.
enum SourcePair : uint32_t { kPairNormal, kPairDisabled, kPairHovered, kPairFocused, kPairHoveredFocused };
constexpr uint32_t kOff = 1;
// With files starting at 501, the hovered pair is 501 + 2 * 2 = 505 for on and 506 for off.
constexpr uint32_t FileOf(SourcePair pair) { return kPropSwitchFiles + 2 * pair; }
constexpr uint32_t PackageOf(SourcePair pair) { return kPropSwitchPackages + 2 * pair; }

// The image sources of each state, as the property ids that set them.
constexpr uint32_t kNormal[] = {FileOf(kPairNormal),           FileOf(kPairNormal) + kOff, PackageOf(kPairNormal),
                                PackageOf(kPairNormal) + kOff, kPropSwitchNormalOn,        kPropSwitchNormalOff};
// The six entries keep the field order of Sources, since ShowLook copies them over by position.
constexpr uint32_t kFocused[] = {FileOf(kPairFocused),           FileOf(kPairFocused) + kOff, PackageOf(kPairFocused),
                                 PackageOf(kPairFocused) + kOff, kPropSwitchFocusedOn,        kPropSwitchFocusedOff};
constexpr uint32_t kDisabled[] = {FileOf(kPairDisabled),    FileOf(kPairDisabled) + kOff,
                                  PackageOf(kPairDisabled), PackageOf(kPairDisabled) + kOff,
                                  kPropSwitchDisabledOn,    kPropSwitchDisabledOff};
constexpr uint32_t kHovered[] = {FileOf(kPairHovered),           FileOf(kPairHovered) + kOff, PackageOf(kPairHovered),
                                 PackageOf(kPairHovered) + kOff, kPropSwitchHoveredOn,        kPropSwitchHoveredOff};
constexpr uint32_t kHoveredFocused[] = {FileOf(kPairHoveredFocused),    FileOf(kPairHoveredFocused) + kOff,
                                        PackageOf(kPairHoveredFocused), PackageOf(kPairHoveredFocused) + kOff,
                                        kPropSwitchHoveredFocusedOn,    kPropSwitchHoveredFocusedOff};

}  // namespace

CSwitch::CSwitch(CView* parent) : CControl(parent) {
  track_ = new CView(contentView);
  track_->SetVisible(true);
  for (CLabel** label : {&first_, &second_}) {
    *label = Adopt(new CLabel(track_));
    (*label)->textSize = ScaledY(theme::kBody);
    (*label)->GetView()->SetColor(theme::kAccent);
    (*label)->GetView()->SetAutoSize(true);
    (*label)->GetView()->SetAutoHeight(true);
    (*label)->horizontalAlign = kLabelCenter;  // each text stands in the middle of its half, however wide
  }
  // Until a package property names another, image ids are looked up in the toolkit's own package,
  // so a list may give ids alone.
  guids_.fill(ToolkitImagePackageGuid);
  // With no padding, margin or offset the track starts at the switch's own corner, which the click
  // test in OnClick relies on.
  contentPaddingX = contentPaddingY = 0;
  contentView->SetMarginX(0);
  contentView->SetMarginY(0);
  contentView->SetX(0);
  contentView->SetY(0);
  view_->SetFocusable(true);
  // The callback gets the control back as an untyped pointer, so the cast must name the class that
  // passed itself in. The destructor releases the delegate.
  delegate_ = new CDelegate(
      this, [](void* control, int32_t position) { static_cast<CSwitch*>(control)->ReportRequest(position); });
}

CSwitch::~CSwitch() { delegate_->Release(); }

void CSwitch::OnClick(int32_t x, int32_t, uint32_t, CView* hit) {
  if (state != kStateNormal) return;
  // The coordinates are the hit view's; the track and the switch share their origin.
  const int32_t middle = (hit != nullptr ? hit->GetWidth() : view_->GetWidth()) / 2;
  // A click counts only on the half that is not current. In an 80-wide switch the middle is 40:
  // when on, x = 60 asks for off and x = 20 does nothing; x = 40 does nothing in either position.
  if ((on_ && x > middle) || (!on_ && x < middle)) OnActivate();
}

void CSwitch::OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (state != kStateNormal || hovered != 0) return;
  CControl::OnPointerEnter(x, y, buttons, hit);
  UpdateStateColors();
  if (view_->GetFocusable()) Report(kEventPointerEntered, &kValueZero);
}

void CSwitch::OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) {
  if (state != kStateNormal) return;
  CControl::OnPointerLeave(x, y, buttons, hit);
  UpdateStateColors();
  if (view_->GetFocusable()) Report(kEventPointerLeft, &kValueOne);
}

bool CSwitch::HandleKey(ActionCode action) {
  if (action != ActionCode::kEnter) return CControl::HandleKey(action);
  if (state == kStateNormal) OnActivate();  // a greyed control keeps the focus but does nothing
  return true;
}

void CSwitch::SetFocus() {
  CControl::SetFocus();
  UpdateStateColors();
}

void CSwitch::KillFocus() {
  CControl::KillFocus();
  UpdateStateColors();
}

void CSwitch::OnXChanged() {
  track_->SetX(0);
  if (textMode == kSwitchNoTexts) return;
  const int32_t width = track_->GetWidth();
  // The texts are centred at a quarter and three quarters of the track: with a width of 80 and
  // labels 40 wide, they start at 0 and 40.
  first_->GetView()->SetX(width / 4 - first_->GetView()->GetWidth() / 2);
  second_->GetView()->SetX(3 * width / 4 - second_->GetView()->GetWidth() / 2);
}

void CSwitch::OnYChanged() {
  track_->SetY(0);
  if (textMode == kSwitchNoTexts) return;
  for (CLabel* label : {first_, second_}) {
    label->GetView()->SetY(track_->GetHeight() / 2 - label->GetView()->GetHeight() / 2);
  }
}

void CSwitch::OnContentWidthChanged() {
  track_->SetWidth(contentView->GetWidth());
  if (textMode == kSwitchNoTexts) return;
  first_->GetView()->SetWidth(track_->GetWidth() / 2);
  second_->GetView()->SetWidth(track_->GetWidth() / 2);
  FitTexts();
  OnXChanged();  // a switch resized after its properties keeps its texts on their halves
}

void CSwitch::OnContentHeightChanged() {
  track_->SetHeight(contentView->GetHeight());
  OnYChanged();
}

void CSwitch::OnActivate() { delegate_->Invoke(on_ ? 0 : 1); }

void CSwitch::ReportRequest(int32_t position) {
  const auto requested = static_cast<uint8_t>(position);
  if (view_->GetFocusable()) Report(kEventActivated, &requested);
}

// SetProperties asks for the plain texts and SetValue for the capital ones, so whichever fills
// first decides for the life of the switch. Both callers skip kSwitchNoTexts, hence any mode other
// than kSwitchOnOff gets the PWM and DC texts.
void CSwitch::FillTexts(bool capitals) {
  const bool onOff = textMode == kSwitchOnOff;
  // The first fill chooses the texts; later ones read the same strings again, in the language shown now.
  if (!capitalTexts_) capitalTexts_ = capitals;
  capitals = *capitalTexts_;
  firstText_ = onOff ? OwnText(capitals ? str::kSwitchOnCaps : str::kSwitchOn) : OwnText(str::kSwitchPwm);
  secondText_ = onOff ? OwnText(capitals ? str::kSwitchOffCaps : str::kSwitchOff) : OwnText(str::kSwitchDc);
  first_->SetText(firstText_);
  second_->SetText(secondText_);
  FitTexts();
  OnXChanged();
  OnYChanged();
}

void CSwitch::FitTexts() {
  // Half the track less a gap at both ends: a 100-wide track with a scaled gap of 6 leaves 50 - 12
  // = 38.
  const float room = static_cast<float>(track_->GetWidth()) / 2 - 2 * static_cast<float>(ScaledX(kTextRoom));
  if (room <= 0) return;
  for (CLabel* label : {first_, second_}) {
    // Each fit starts again from the full size, so a text grows back once the track widens or a
    // shorter word replaces it.
    const int32_t size = ScaledY(theme::kBody);
    if (label->textSize != size) {
      label->textSize = size;
      label->Redraw();
    }
    // Glyphs do not narrow quite in proportion to their size: the size steps down until the text fits.
    for (float width = label->MeasureWidth(); width > room && label->textSize > kSmallestText;
         width = label->MeasureWidth()) {
      // The proportional guess comes first: size 20 at width 50 in a room of 38 gives 15. Taking
      // off at least one each time makes the loop end, and the floor stops it at 8 even if the
      // text is still too wide.
      label->textSize = std::max(
          kSmallestText,
          std::min(label->textSize - 1, static_cast<int32_t>(static_cast<float>(label->textSize) * room / width)));
      label->Redraw();
    }
  }
}

void CSwitch::SetProperties(const GuiPropertyList* list) {
  CControl::SetProperties(list);
  ForEachProperty(list, [&](const GuiPropertyEntry& entry) {
    const uint32_t id = entry.id;
    if (id == kPropSwitchTexts) {
      textMode = entry.value[0];
    } else if (id >= kFirstFile && id < kFirstFile + kImageSources) {
      files_[id - kFirstFile] = GuidOf(entry);
    } else if (id >= kFirstGuid && id < kFirstGuid + kImageSources) {
      guids_[id - kFirstGuid] = GuidOf(entry, guids_[id - kFirstGuid]);
    } else if (id >= kFirstId && id < kFirstId + kImageSources) {
      ids_[id - kFirstId] = entry.ImageId();
    }
  });
  if (textMode == kSwitchNoTexts) {
    first_->GetView()->SetVisible(false);
    second_->GetView()->SetVisible(false);
    return;
  }
  FillTexts(false);
  UpdateStateColors();
  OnXChanged();
  OnYChanged();
  OnWidthChanged();
  OnHeightChanged();
}

void CSwitch::SetValue(std::optional<BoundValue> newValue) {
  CControl::SetValue(std::move(newValue));
  // Any non-zero first byte means on; an empty value leaves the position alone.
  if (value && !value->empty()) on_ = (*value)[0] != 0;
  if (textMode != kSwitchNoTexts) FillTexts(true);
  UpdateStateColors();
}

void CSwitch::SetState(int32_t newState) {
  CControl::SetState(newState);
  track_->SetVisible(newState != kStateHidden);
  if (newState != kStateHidden) UpdateStateColors();
}

void CSwitch::ShowFile(uint32_t id) {
  track_->SetShowImage(true);
  // The entry must be set: callers test HasFile first, as the optional is read unchecked here.
  track_->SetImage(*files_[id - kFirstFile], 0);
}

void CSwitch::ShowPackaged(uint32_t guidId, uint32_t imageId) {
  // Id 0 means no image, and the picture already shown stays.
  if (IdOf(imageId) == 0) return;
  track_->SetShowImage(true);
  track_->SetImage(guids_[guidId - kFirstGuid], IdOf(imageId));
}

bool CSwitch::Available(const Sources& s) const {
  // Each position needs a file or a packaged id. ShowLook passes over a disabled or hovered look
  // that has a picture for one position only.
  return (HasFile(s.fileOn) || IdOf(s.idOn) != 0) && (HasFile(s.fileOff) || IdOf(s.idOff) != 0);
}

bool CSwitch::ShowFiles(const Sources& s) {
  // Files are used as a pair or not at all; false tells the caller to try the packaged images.
  if (!HasFile(s.fileOn) || !HasFile(s.fileOff)) return false;
  ShowFile(on_ ? s.fileOn : s.fileOff);
  return true;
}

// A look without usable images leaves the previous picture on the track and goes straight on to
// the text colours, so a list may set the normal images alone.
void CSwitch::ShowLook(ControlLook look) {
  const auto sources = [](const uint32_t(&ids)[6]) { return Sources{ids[0], ids[1], ids[2], ids[3], ids[4], ids[5]}; };
  const auto showPackaged = [&](const Sources& s) {
    if (on_) {
      ShowPackaged(s.guidOn, s.idOn);
    } else {
      ShowPackaged(s.guidOff, s.idOff);
    }
  };
  switch (look) {
    case ControlLook::kDisabled: {
      const Sources s = sources(kDisabled);
      if (Available(s) && !ShowFiles(s)) showPackaged(s);
      break;
    }
    case ControlLook::kHoveredFocused: {
      const Sources s = sources(kHoveredFocused);
      if (!ShowFiles(s) && IdOf(s.idOn) != 0 && IdOf(s.idOff) != 0) showPackaged(s);
      break;
    }
    case ControlLook::kHovered: {
      const Sources s = sources(kHovered);
      if (Available(s) && !ShowFiles(s)) showPackaged(s);
      break;
    }
    case ControlLook::kFocused: {
      const Sources s = sources(kFocused);
      if (!ShowFiles(s)) showPackaged(s);
      break;
    }
    case ControlLook::kNormal: {
      const Sources s = sources(kNormal);
      if (on_ && HasFile(s.fileOn)) {
        ShowFile(s.fileOn);
      } else if (HasFile(s.fileOff)) {
        ShowFile(s.fileOff);  // an "on" switch with only the "off" file shows that
      } else {
        showPackaged(s);
      }
      break;
    }
  }
  const uint32_t colour = colors.text.For(look);
  ApplyColor(first_->GetView(), colour);
  ApplyColor(second_->GetView(), colour);
}

}  // namespace foyer
