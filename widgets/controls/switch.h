#pragma once

// Control type 1003: a two-state switch drawn from one image per state and position, with a text on each half
// ("On" and "Off", or "PWM" and "DC"). A click on the other half, or Enter, asks the owner to flip it; the switch
// moves only when its value is set.

#include <array>
#include <optional>

#include "widgets/controls/delegate.h"
#include "widgets/controls/label.h"
#include "widgets/core/control.h"

namespace foyer {

enum SwitchTexts : int32_t { kSwitchNoTexts = 0, kSwitchOnOff = 1, kSwitchPwmDc = 2 };

class CSwitch : public CControl {
 public:
  static constexpr size_t kImageSources = 10;

  explicit CSwitch(CView* parent);

  void OnClick(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  bool HandleKey(ActionCode action) override;
  void SetFocus() override;
  void KillFocus() override;
  void OnXChanged() override;
  void OnYChanged() override;
  void OnContentWidthChanged() override;
  void OnContentHeightChanged() override;
  void OnActivate() override;
  void SetProperties(const GuiPropertyList* list) override;
  void SetValue(std::optional<BoundValue> newValue) override;
  void SetState(int32_t newState) override;
  CView* GetContainerView() override { return track_; }

  bool IsOn() const { return on_; }
  CView* Track() const { return track_; }
  CLabel* FirstLabel() const { return first_; }
  CLabel* SecondLabel() const { return second_; }

  int32_t textMode = kSwitchOnOff;

 protected:
  // The track is a picture per look and position, and the two texts beside it are labels of their own.
  void ShowLook(ControlLook look) override;
  ~CSwitch() override;

 private:
  // Property ids of one state's images: files, packages and ids, for on and off.
  struct Sources {
    uint32_t fileOn, fileOff, guidOn, guidOff, idOn, idOff;
  };

  void FillTexts(bool capitals);
  // Shrinks a text that would reach the knob on its half, as a long word of another language does.
  void FitTexts();
  bool HasFile(uint32_t id) const { return files_[id - kFirstFile].has_value(); }
  uint16_t IdOf(uint32_t id) const { return ids_[id - kFirstId]; }
  void ShowFile(uint32_t id);
  void ShowPackaged(uint32_t guidId, uint32_t imageId);
  bool Available(const Sources& sources) const;
  bool ShowFiles(const Sources& sources);
  void ReportRequest(int32_t position);

  static constexpr uint32_t kFirstFile = kPropSwitchFiles, kFirstGuid = kPropSwitchPackages,
                            kFirstId = kPropSwitchNormalOn;

  CLabel* first_ = nullptr;
  CLabel* second_ = nullptr;
  String firstText_, secondText_;
  // Whether the texts are the capital ones; set by the first fill, which chooses them.
  std::optional<bool> capitalTexts_;
  CView* track_ = nullptr;
  std::array<std::optional<Guid>, kImageSources> files_;
  std::array<uint16_t, kImageSources> ids_{};
  std::array<Guid, kImageSources> guids_;
  bool on_ = false;
  CDelegate* delegate_ = nullptr;
};

}  // namespace foyer
