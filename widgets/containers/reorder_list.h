#pragma once

// Container type 2007: a row or column of items that the user rearranges by dragging one past its neighbours. On a
// drop the items are relinked in their new order, the focus chain follows, and the owner hears the item ids in that
// order as event 9. The arrow keys move the focus along the list and scroll it.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "widgets/containers/reorder_layout.h"
#include "widgets/core/control.h"

namespace foyer {

// The bound value: an i32 kind of 202, a count byte, then that many u16 item ids.
inline constexpr int32_t kOrderRecordKind = 202;
// The record of these ids; a list longer than the count byte holds gives its first 255.
BoundValue OrderRecord(std::span<const uint16_t> ids);
// The ids of a drop (as many as `current` holds) when they are `current` rearranged; none when a drop would lose or
// repeat one.
std::optional<std::vector<uint16_t>> RearrangedOrder(const void* dropped, std::span<const uint16_t> current);

class CScrollView;

class CReorderList : public CControl {
 public:
  explicit CReorderList(CView* parent);

  void OnPointerUp(int32_t x, int32_t y, uint32_t buttons, CView* hit) override;
  bool HandleKey(ActionCode action) override;
  void HandleEvent(uint32_t event) override;
  void OnContentWidthChanged() override;
  void OnContentHeightChanged() override;
  void SetProperties(const GuiPropertyList* list) override;
  void SetValue(std::optional<BoundValue> newValue) override;
  CView* GetContainerView() override { return itemView_; }

  // Gives each item that has none yet its id, in list order; an item keeps the id it was first given.
  void SetOrder(std::span<const uint16_t> ids);
  void ResetScroll();
  void OnDragEnd();
  CView* ItemView() const { return itemView_; }
  CReorderLayout* Layout() const { return layout_; }
  bool passEndsUp = true;

 protected:
  ~CReorderList() override = default;

 private:
  bool Vertical() const { return layout_->Orientation() == kReorderVertical; }
  bool MoveFocus(bool forward);
  bool FocusEnd(bool last);

  CScrollView* scroll_ = nullptr;
  CView* itemView_ = nullptr;
  CReorderLayout* layout_ = nullptr;
  int32_t appliedHeight_ = -1, appliedWidth_ = -1;
  bool listening_ = false;
  std::vector<CView*> named_;
};

}  // namespace foyer
