#include "widgets/controls/control_support.h"

#include <algorithm>
#include <cstring>

#include "widgets/core/listener.h"

namespace foyer {

Guid GuidOf(const GuiPropertyEntry& entry, const Guid& base) {
  Guid guid = base;
  std::memcpy(&guid, entry.value, std::min<size_t>(entry.size, sizeof(Guid)));
  return guid;
}

std::optional<Guid> FontOf(const CControl& control) {
  if (control.fontRecord.size() < sizeof(Guid)) return std::nullopt;
  Guid font;
  std::memcpy(&font, control.fontRecord.data(), sizeof(font));
  return font;
}

void ApplyColor(CView* view, uint32_t color) {
  if (view != nullptr && color != 0 && view->GetColor() != color) view->SetColor(color);
}

void ApplyBackground(CView* view, uint32_t color, bool always) {
  if (view == nullptr || view->GetBackgroundColor() == color) return;
  if (color != 0 || always) view->SetBackgroundColor(color);
}

void FollowItemsHeight(CStyledWidget& group, CView* itemView, bool& listening) {
  CView* view = group.GetView();
  if (view->GetAutoHeight()) {
    itemView->SetAutoHeight(true);
    if (!listening) {
      auto* node = new CFunctionListener([&group] { group.OnHeightChanged(); });
      itemView->AddEventHandler(node, kViewRelaidOut);
      node->Release();
      listening = true;
    }
    group.OnHeightChanged();
  } else {
    group.contentView->SetHeight(view->GetHeight());
    itemView->SetHeight(view->GetHeight());
  }
}

CView* OwnedAncestor(CView* view) {
  for (CView* up = view->GetParent(); up != nullptr; up = up->GetParent()) {
    if (up->GetOwner() != nullptr) return up;
  }
  return nullptr;
}

bool RelayoutParent(CView* view) {
  CView* parent = view->GetParent();
  if (parent == nullptr || parent->GetLayout() == nullptr) return false;
  parent->GetLayout()->RelinkChildren(parent);
  if (CView* up = OwnedAncestor(view)) up->HandleEvent(kRelayoutRequest);
  return true;
}

void RelayoutOrPassUp(CView* view) {
  if (RelayoutParent(view)) return;
  if (CView* up = OwnedAncestor(view)) up->HandleEvent(kRelayoutRequest);
}

}  // namespace foyer
