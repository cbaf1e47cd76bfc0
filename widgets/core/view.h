#pragma once

// The display tree. A view is a rectangle with drawing attributes and an ordered list of children; the widget that
// owns it draws its content and handles its input. Each view keeps its pixels in a surface of its own, repainted
// only when it is marked dirty; the compositor then composes the dirty screen areas from those surfaces.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/guid.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "textui/objects/actions.h"
#include "widgets/core/geometry.h"
#include "widgets/core/gui_object.h"

namespace foyer {

namespace gfx {
class Bitmap;
class Canvas;
}  // namespace gfx
class CListenerNode;
class CSurface;
class CWidget;
class ILayout;

// The events that a view fires. A handler is signalled when its mask shares a bit with the event number, so a mask
// of 1 also hears event 17 and one of 2 also hears event 18.
enum ViewEvent : uint32_t {
  kViewXSet = 1,
  kViewYSet = 2,
  kViewWidthSet = 4,
  kViewHeightSet = 8,
  kViewRenderRequested = 16,
  kViewBroughtToFront = 17,
  kViewRelaidOut = 18,
};

enum ViewAlign : int32_t { kAlignStart = 0, kAlignCenter = 1, kAlignEnd = 2, kAlignNone = 3 };

using ColorMatrix = gfx::ColorMatrix;

class CView : public GuiObject {
 public:
  // With a parent, the parent holds the only reference; without, the creator does.
  explicit CView(CView* parent);
  ~CView() override;

  void Retain() { ++referenceCount_; }
  void Release();
  int32_t ReferenceCount() const { return referenceCount_; }

  // Position.
  int32_t ScreenX() const { return screenX_; }
  int32_t ScreenY() const { return screenY_; }
  int32_t OffsetXOf(const CView& other) const { return other.screenX_ - screenX_; }
  int32_t OffsetYOf(const CView& other) const { return other.screenY_ - screenY_; }
  uint8_t EffectiveAlpha() const;

  // Tree.
  CView* GetParent() const { return parent_; }
  void SetParent(CView* parent);
  CWidget* GetOwner() const { return owner_; }
  void SetOwner(CWidget* owner);
  CView* AddChild(CView* child);
  void OnChildAdded(CView* child);
  void RemoveChild(CView* child);
  void BringChildToFront(CView* child);
  void BringToFront();
  void SendChildToBack(CView* child);
  void SendToBack();
  CView* GetNext() const { return next_; }
  CView* GetPrevious() const { return previous_; }
  CView* GetFirstChild() const { return firstChild_; }
  CView* GetLastChild() const { return lastChild_; }
  void SetNext(CView* view) { next_ = view; }
  void SetPrevious(CView* view) { previous_ = view; }
  void SetFirstChild(CView* view) { firstChild_ = view; }
  void SetLastChild(CView* view) { lastChild_ = view; }
  CView* FindById(uint32_t id);
  bool IsAncestorOf(const CView* view) const;

  // Painting and composing.
  void Invalidate();
  void RequestRender();
  void OnRenderRequested();
  void RenderTree();
  // Draws the subtree into a bitmap whose pixel (0, 0) shows the screen point (originX, originY), for each of a list
  // of disjoint dirty areas.
  void ComposeTree(gfx::Bitmap& target, int32_t count, const ViewRect* rects, const ViewRect& clip, int32_t originX,
                   int32_t originY);
  void InvalidateSnapshot() { snapshotValid_ = false; }
  bool IsRenderDirty() const { return renderDirty_; }
  void ReleaseSurfaces();
  bool IsOffScreen();
  bool IsOnScreen() const;
  ViewRect GetScreenRect() const;
  CSurface* GetSurface() const { return surface_.get(); }
  uint32_t* LockPixels();
  bool ContainsPoint(int32_t x, int32_t y) const;
  // Adds the area of this view and every visible descendant to the dirty list.
  void InvalidateSubtree();
  // True when the view is drawn with an opaque surface over the whole rectangle, unscaled and unfiltered.
  bool CoversOpaquely() const;

  // Events.
  CListenerNode* AddEventHandler(CListenerNode* node, uint64_t mask);
  void RemoveEventHandler(CListenerNode* node);
  void FireEvent(uint32_t event);
  size_t HandlerCount() const { return handlerCount_; }

  // Layout and geometry.
  void BringIntoClipArea();
  CView* HitTest(int32_t x, int32_t y, bool interactiveOnly);
  CView* FindClipAncestor();
  void AutoSize();
  void AutoSizeAndRelayout(bool relayout);
  void Relayout();
  ILayout* GetLayout() const { return layout_; }
  ILayout* SetLayout(ILayout* layout);

  // Owner forwarding.
  int64_t OwnerQuery1(int64_t argument);
  void OwnerQuery2(int64_t argument);
  int64_t OwnerQuery3(int64_t argument);
  void OwnerQuery4(int64_t argument);
  void SetFocus();
  void KillFocus();
  void BroadcastEvent(uint32_t event);
  void HandleEvent(uint32_t event);
  void PostEventUp(uint32_t event);
  bool HandleKey(ActionCode action);
  void OwnerNotify(int64_t a, int64_t b, int64_t c, int64_t d);
  void OnTimer(uint32_t parameter);

  // Pointer events, in coordinates local to the view that was hit.
  void PointerDown(int32_t x, int32_t y, uint32_t buttons, CView* hit);
  void PointerUp(int32_t x, int32_t y, uint32_t buttons, CView* hit);
  void Click(int32_t x, int32_t y, uint32_t buttons, CView* hit);
  void ClickOutside(int32_t x, int32_t y, uint32_t buttons, CView* hit);
  void SecondButtonDown(int32_t, int32_t, uint32_t, CView*) {}
  void SecondButtonUp(int32_t, int32_t, uint32_t, CView*) {}
  void ThirdButton(int32_t x, int32_t y, uint32_t buttons, CView* hit);
  void PointerDrag(int32_t x, int32_t y, uint32_t buttons, CView* hit);
  void PointerEnter(int32_t x, int32_t y, uint32_t buttons, CView* hit);
  void PointerLeave(int32_t x, int32_t y, uint32_t buttons, CView* hit);

  // Focus search and marking.
  CView* NextFocusable(CView* start);
  CView* PreviousFocusable(CView* start);
  CView* GetFocusLink() const { return focusLink_; }
  void SetFocusLink(CView* view) { focusLink_ = view; }
  void MarkFocusPath();

  // Images.
  void SetColorMatrix(const ColorMatrix& matrix);
  const ColorMatrix& GetColorMatrix() const { return colorMatrix_; }
  void SetImage(const Guid& package, uint16_t imageId);
  void SetImageFromPixels(const uint32_t* pixels, size_t byteLength, const Guid& key);
  void SetImageBitmap(const gfx::Bitmap* image);
  const gfx::Bitmap* GetImage() const { return image_; }
  void SetImagePath(const char16_t* path);
  const char16_t* GetImagePath() const { return nullptr; }

  // Properties.
  uint32_t GetId() const { return id_; }
  void SetId(uint32_t id) { id_ = id; }
  int32_t GetX() const { return x_; }
  void SetX(int32_t x);
  int32_t GetY() const { return y_; }
  void SetY(int32_t y);
  int32_t GetWidth() const { return width_; }
  void SetWidth(int32_t width);
  int32_t GetHeight() const { return height_; }
  void SetHeight(int32_t height);
  int32_t GetRotation() const { return rotation_; }
  void SetRotation(int32_t degrees);
  int32_t GetPivotX() const { return pivotX_; }
  void SetPivotX(int32_t x);
  int32_t GetPivotY() const { return pivotY_; }
  void SetPivotY(int32_t y);
  uint8_t GetAlpha() const { return alpha_; }
  void SetAlpha(uint8_t alpha);
  uint32_t GetBackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(uint32_t color);
  uint32_t GetColor() const { return color_; }
  void SetColor(uint32_t color);
  bool GetSnapshotMode() const { return snapshotMode_; }
  void SetSnapshotMode(bool on);
  bool GetFocusable() const { return focusable_; }
  void SetFocusable(bool on) { focusable_ = on; }
  bool GetKeysToNextEntry() const { return keysToNextEntry_; }
  void SetKeysToNextEntry(bool on) { keysToNextEntry_ = on; }
  bool GetClipChildren() const { return clipChildren_; }
  void SetClipChildren(bool on);
  bool GetAuxFlag() const { return auxFlag_; }
  void SetAuxFlag(bool on) { auxFlag_ = on; }
  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }
  bool GetShadow() const { return shadow_; }
  void SetShadow(bool on);
  bool GetBorder() const { return border_; }
  void SetBorder(bool on);
  bool GetFill() const { return fill_; }
  void SetFill(bool on);
  int32_t GetHAlign() const { return hAlign_; }
  void SetHAlign(int32_t align);
  int32_t GetVAlign() const { return vAlign_; }
  void SetVAlign(int32_t align);
  bool GetVisible() const { return visible_; }
  void SetVisible(bool on);
  bool GetAnchorToParent() const { return anchorToParent_; }
  void SetAnchorToParent(bool on) { anchorToParent_ = on; }
  CView* GetChildAnchor() const { return childAnchor_; }
  void SetChildAnchor(CView* view) { childAnchor_ = view; }
  CView* GetAnchor() const { return anchor_; }
  void SetAnchor(CView* view);
  bool GetGlow() const { return glow_; }
  void SetGlow(bool on);
  int32_t GetBlurStyle() const { return blurStyle_; }
  void SetBlurStyle(int32_t style) { blurStyle_ = style; }
  int32_t GetGlowSize() const { return glowSize_; }
  void SetGlowSize(int32_t size);
  int32_t GetMarginX() const { return marginX_; }
  void SetMarginX(int32_t margin) { marginX_ = margin; }
  int32_t GetMarginY() const { return marginY_; }
  void SetMarginY(int32_t margin) { marginY_ = margin; }
  float GetAuxFactor() const { return auxFactor_; }
  void SetAuxFactor(float factor);
  bool GetInteractive() const { return interactive_; }
  void SetInteractive(bool on) { interactive_ = on; }
  bool GetBlurBehind() const { return blurBehind_; }
  void SetBlurBehind(bool on) { blurBehind_ = on; }
  bool GetShowImage() const { return showImage_; }
  void SetShowImage(bool on);
  bool GetHasContent() const { return hasContent_; }
  void SetHasContent(bool on) { hasContent_ = on; }
  bool GetOpaque() const { return opaque_; }
  void SetOpaque(bool on) { opaque_ = on; }
  bool GetFixedPosition() const { return fixedPosition_; }
  void SetFixedPosition(bool on) { fixedPosition_ = on; }
  bool GetAuxFlag2() const { return auxFlag2_; }
  void SetAuxFlag2(bool on) { auxFlag2_ = on; }
  int32_t GetPaddingX() const { return paddingX_; }
  void SetPaddingX(int32_t padding) { paddingX_ = padding; }
  int32_t GetPaddingY() const { return paddingY_; }
  void SetPaddingY(int32_t padding) { paddingY_ = padding; }
  bool GetAutoSize() const { return autoSize_; }
  void SetAutoSize(bool on) { autoSize_ = on; }
  bool GetAutoWidth() const { return autoWidth_; }
  void SetAutoWidth(bool on) { autoWidth_ = on; }
  bool GetAutoHeight() const { return autoHeight_; }
  void SetAutoHeight(bool on) { autoHeight_ = on; }
  bool GetKeepVisibleOnResize() const { return keepVisibleOnResize_; }
  void SetKeepVisibleOnResize(bool on) { keepVisibleOnResize_ = on; }
  bool GetColorMatrixEnabled() const { return colorMatrixEnabled_; }
  void SetColorMatrixEnabled(bool on);
  float GetScale() const { return scale_; }
  void SetScale(float scale);
  bool GetKeepSurface() const { return keepSurface_; }
  void SetKeepSurface(bool on) { keepSurface_ = on; }
  // A view hidden by its own flag keeps its subtree's pixels, so that showing it again composes without painting.
  // Left off, a hidden view gives its pixels back at the next render walk.
  bool GetKeepPixelsWhileHidden() const { return keepPixelsWhileHidden_; }
  void SetKeepPixelsWhileHidden(bool on) { keepPixelsWhileHidden_ = on; }
  CView* GetFocusedDescendant() const { return focusedDescendant_; }
  void SetFocusedDescendant(CView* view) { focusedDescendant_ = view; }
  bool GetFocusContainer() const { return focusContainer_; }
  void SetFocusContainer(bool on) { focusContainer_ = on; }
  bool GetFocused() const { return focused_; }
  void SetFocused(bool on) { focused_ = on; }

  static void ApplyAlignment(CView* view);
  static void UpdateAbsoluteX(CView* view);
  static void UpdateAbsoluteY(CView* view);
  static void UnlinkChild(CView* parent, CView* child);
  static void RenderSnapshot(CView* view);

 private:
  struct Handler {
    CListenerNode* node;
    uint64_t mask;
  };

  void FreeSurface();
  // Frees a surface that a render left wholly transparent, marks one that it left wholly opaque, and keeps the
  // bounds of what it holds.
  void NoteWhatWasPainted();
  void MarkRenderPath();
  // Clears what outside the tree still names this view: focus marks of ancestors, the focus chain, the pointer,
  // timers and the compositor.
  void Retire();
  friend struct Composer;

  CView* parent_ = nullptr;
  CView* firstChild_ = nullptr;
  CView* lastChild_ = nullptr;
  CView* next_ = nullptr;
  CView* previous_ = nullptr;
  bool renderDirty_ = false;
  // This view or a descendant waits to be painted.
  bool renderPending_ = false;
  CWidget* owner_ = nullptr;
  std::unique_ptr<CSurface> surface_;
  // Where the surface holds anything, in the view's own pixels.
  gfx::IntRect painted_;
  bool snapshotValid_ = false;
  std::unique_ptr<CSurface> snapshot_;
  int32_t screenX_ = 0, screenY_ = 0;
  ILayout* layout_ = nullptr;
  CView* focusLink_ = nullptr;
  uint32_t id_ = 0;
  int32_t x_ = 0, y_ = 0;
  int32_t width_ = 0, height_ = 0;
  int32_t rotation_ = 0;
  int32_t pivotX_ = 0, pivotY_ = 0;
  uint8_t alpha_ = 255;
  uint32_t backgroundColor_ = 0;
  uint32_t color_ = 0;
  bool snapshotMode_ = false;
  bool focusable_ = false;
  bool keysToNextEntry_ = false;
  bool clipChildren_ = false;
  bool auxFlag_ = false;
  bool enabled_ = false;
  bool shadow_ = false, border_ = true, fill_ = true;
  int32_t hAlign_ = kAlignNone, vAlign_ = kAlignNone;
  bool visible_ = true;
  bool anchorToParent_ = false;
  CView* childAnchor_ = nullptr;
  CView* anchor_ = nullptr;
  bool glow_ = false;
  int32_t blurStyle_ = 0;
  int32_t glowSize_ = 0;
  int32_t marginX_ = 0, marginY_ = 0;
  float auxFactor_ = 0;
  bool interactive_ = false;
  bool blurBehind_ = false;
  bool showImage_ = false;
  bool hasContent_ = false;
  bool opaque_ = false;
  bool fixedPosition_ = false;
  bool auxFlag2_ = false;
  int32_t paddingX_ = 0, paddingY_ = 0;
  bool autoSize_ = false, autoWidth_ = false, autoHeight_ = false;
  bool keepVisibleOnResize_ = false;
  bool colorMatrixEnabled_ = false;
  float scale_ = 1.0f;
  bool keepSurface_ = false;
  bool keepPixelsWhileHidden_ = false;
  CView* focusedDescendant_ = nullptr;
  bool focusContainer_ = false;
  bool focused_ = false;
  std::vector<Handler> handlers_;
  size_t handlerCount_ = 0;
  const gfx::Bitmap* image_ = nullptr;
  int32_t imageWidth_ = 0, imageHeight_ = 0;
  ColorMatrix colorMatrix_{};
  int32_t referenceCount_ = 1;
  bool dying_ = false;
};

// Marks the snapshots of the view and its ancestors stale, where they keep one.
void InvalidateAncestorSnapshots(CView* view);

}  // namespace foyer
