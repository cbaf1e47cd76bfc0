#pragma once

// The base of every control and container: a property list styles it, it shows one bound setup item with a typed
// value, it has a state (normal, disabled, hidden), hover and focus marks and state colours, and it reports what the
// user did to its owner callback. Navigation keys become events for the enclosing container.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/graphics/theme.h"
#include "widgets/core/bound_value.h"
#include "widgets/core/codes.h"
#include "widgets/core/property_ids.h"
#include "widgets/core/property_list.h"
#include "widgets/core/styled_widget.h"
#include "widgets/core/timers.h"

namespace foyer {

// What a control hands its owner callback: only the first word carries meaning.
struct ControlEvent {
  uint32_t code = 0;
  uint32_t words[7] = {};

  // The key of a kEventKeyOffered.
  ActionCode OfferedKey() const { return static_cast<ActionCode>(words[0]); }
};

// Returns what the control passes back to its own caller.
using ChangeCallback = int64_t (*)(void* item, const ControlEvent& event, const void* value);

// A bound item of all bits set means none, like null.
inline void* const kNoBoundItem = reinterpret_cast<void*>(~uintptr_t{0});

// The look a control's state gives, in the order of the box's border and fill properties (kPropBorderNormal on).
enum class ControlLook : uint8_t { kNormal, kFocused, kDisabled, kHovered, kHoveredFocused };
inline constexpr size_t kControlLookCount = 5;

// One colour of a control for each look; 0 where the style gives none.
struct StateColors {
  uint32_t normal = 0;
  uint32_t focused = 0;
  uint32_t disabled = 0;
  uint32_t hovered = 0;
  uint32_t hoveredFocused = 0;

  uint32_t& operator[](ControlLook look);
  uint32_t operator[](ControlLook look) const { return const_cast<StateColors&>(*this)[look]; }
  // The colour the look shows: its own, else that of the look it refines (hovered and focused falls to hovered,
  // then to focused; every other look to normal). 0 when none is given along the way.
  uint32_t For(ControlLook look) const;
};

// A control's colours by role: its text, the background of its view and the border and fill of its box.
struct ControlColors {
  StateColors text{.normal = theme::kControlText};
  StateColors back;
  StateColors border{.normal = theme::kControlLight, .focused = theme::kAccent, .hovered = theme::kAccent};
  StateColors fill{.normal = theme::kControlFill,
                   .focused = theme::kControlFill,
                   .disabled = theme::kControlFillDisabled,
                   .hovered = theme::kControlFill};
};

// The layout words 340 to 347 (kPropDirection on), which each container reads in its own way.
struct LayoutWords {
  int32_t direction = -1;
  int32_t crossSize = 0;
  int32_t leftMargin = 0;
  int32_t topMargin = 0;
  int32_t columnGap = 0;  // a tree's right margin
  int32_t rowGap = 0;     // between a tree's rows
  int32_t listStart = 0;
  int32_t listSpacing = 0;
};

struct StateImage {
  uint16_t id = 0;
  Guid package = ToolkitImagePackageGuid;
};

class CControl : public CStyledWidget {
 public:
  static constexpr size_t kStateImages = 10;
  static constexpr size_t kImageFiles = 4;
  static constexpr uint32_t kMoveMilliseconds = 100;

  explicit CControl(CView* parent);

  void OnPointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  void OnPointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  bool HandleKey(ActionCode action) override;
  void SetFocus() override;
  void KillFocus() override;
  void HandleEvent(uint32_t event) override;
  void SyncFocusedFlag() override;

  virtual void OnActivate() {}
  virtual void SetProperties(const GuiPropertyList* list);
  void SetBoundItem(void* item) { boundItem = item; }
  void* GetBoundItem() const { return boundItem; }
  virtual void SetValueType(int32_t type) { valueType = type; }
  virtual void SetEditorType(int32_t type) { editorType = type; }
  void SetChangeCallback(ChangeCallback callback) { changeCallback = callback; }
  virtual void SetValue(std::optional<BoundValue> newValue) { value = std::move(newValue); }
  virtual void SetState(int32_t state);
  int32_t GetState() const { return state; }
  // The control keeps the record and frees it by its editor type.
  virtual void SetOptions(EditorRecord* record);
  void SetFocusable(bool on);
  void RegisterFocus();
  virtual CView* GetContainerView() { return nullptr; }
  char16_t GetLastKeyChar() const;
  uint16_t GetLastScanCode() const;
  void QueryFocus(int32_t kind, CView** out) const;
  void ReorderFocus(CView* const* views, size_t count) const;
  void InsertFocusAfter(CView* view, CView* const* views, size_t count) const;
  void RemoveFocus(CView* view, CView* const* views, size_t count) const;
  // Null when the extended record is asked for and the console has no key-code input.
  const KeyRecord* GetKeyRecord(bool extended) const;
  // Which look the state gives: greyed (or shown so) before anything, then the pointer with the focus, the
  // pointer, the focus, and normal last. Every control asks this, and nothing else, which state it shows.
  ControlLook CurrentLook() const;
  // Recolours the box for the current look, then the control's own parts (ShowLook).
  void UpdateStateColors();

  // Moves a view so that the target's edge meets the viewport's edge, at once or over 100 ms.
  void AnimateScrollTo(CView* item, CView* target, CView* viewport, int32_t margin, int32_t axis, int32_t edge);
  void ScrollTo(CView* item, CView* target, CView* viewport, int32_t margin, int32_t axis, int32_t edge);
  void SetNormalImage(const Guid& package, uint16_t id) { SetStateImage(0, 0, package, id); }
  void SetFocusedImage(const Guid& package, uint16_t id) { SetStateImage(1, 1, package, id); }
  void SetHoveredImage(const Guid& package, uint16_t id) { SetStateImage(3, 2, package, id); }

  // Calls the owner callback when it is set and an item is bound; gives 0 otherwise.
  int64_t Report(uint32_t code, const void* eventValue = nullptr);
  // Offers the owner a key that nothing below it used; the owner may write to the value.
  int64_t OfferKey(ActionCode action, void* value);
  // Event 9 with no value, for a focusable control with a callback and an item.
  int64_t SendActivatedEvent();
  bool HasOwner() const { return changeCallback != nullptr && boundItem != nullptr && boundItem != kNoBoundItem; }

  int32_t state = kStateNormal;
  int32_t hovered = 0;
  bool focused = false;
  bool focusedMark = false;
  // Drawn as disabled without being so: only the look changes.
  bool shownAsDisabled = false;
  void* boundItem = nullptr;
  int32_t valueType = 0;
  int32_t editorType = 0;
  ChangeCallback changeCallback = nullptr;
  std::optional<BoundValue> value;
  EditorRecord* options = nullptr;
  const GuiPropertyList* propertyList = nullptr;
  ControlColors colors;
  uint32_t extraColor = 0;
  std::array<std::optional<Guid>, kImageFiles> imageFiles;
  std::array<StateImage, kStateImages> stateImages;
  String text;
  bool hasText = false;
  uint32_t textSize = 0;
  std::vector<uint8_t> fontRecord;
  uint32_t textAlign = 0;
  LayoutWords layoutWords;
  CAnimation* moveAnimation = nullptr;
  int32_t moveStartX = 0, moveStartY = 0, moveEndX = 0, moveEndY = 0;
  CView* moveTarget = nullptr;

 protected:
  ~CControl() override;
  // What a control shows of its own for the look (a label's colour, a picture): the box is done by then.
  virtual void ShowLook(ControlLook) {}

 private:
  class MoveListener : public IAnimationListener {
   public:
    explicit MoveListener(CControl& control) : control_(control) {}
    void OnStep(uint32_t parameter, double progress) override;

   private:
    CControl& control_;
  };

  void SetStateImage(size_t entry, size_t file, const Guid& package, uint16_t id);
  void FreeOptions();
  void ApplyProperty(const GuiPropertyEntry& entry);
  void SetCursorImage(uint16_t image) const;

  MoveListener moveListener_{*this};
};

}  // namespace foyer
