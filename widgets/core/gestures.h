#pragma once

// Pointer captures: while the left button is held, a capture takes one of the application's free pointer-listener
// slots and so hears every move, whatever lies under the pointer.

#include <array>
#include <cstdint>

#include "widgets/core/application.h"
#include "widgets/core/timers.h"

namespace foyer {

class CView;

inline constexpr int32_t kNoLimit = -1;

enum DragAxis : int32_t { kAxisX = 0, kAxisY = 1, kAxisBoth = 2 };

class CDragMover : public IPointerListener {
 public:
  static constexpr size_t kSamples = 5;
  // Pointer travel below this at release gives no velocity.
  static constexpr int32_t kFlingTravel = 10;
  // Proportional mode moves the view by its height over this many pixels of pointer travel.
  static constexpr int32_t kProportionalSpan = 456;

  explicit CDragMover(CView* view = nullptr, int32_t axis = kAxisBoth) : view(view), axis(axis) {}
  CDragMover(const CDragMover&) = default;
  CDragMover& operator=(const CDragMover&) = default;
  ~CDragMover() { ReleaseCapture(); }

  void Begin();
  void End();
  void Move(int32_t x, int32_t y) override;
  void LeftDown(int32_t, int32_t) override {}
  void LeftUp(int32_t, int32_t) override {}
  // Gives the capture slot back, if it holds one.
  void ReleaseCapture();

  bool active = false;
  CView* view;
  int32_t axis;
  int32_t minX = kNoLimit, minY = kNoLimit, maxX = kNoLimit, maxY = kNoLimit;
  int32_t pressX = 0, pressY = 0;
  int32_t offsetX = 0, offsetY = 0;
  int32_t captureSlot = -1;
  uint64_t prevTime = 0, lastTime = 0;
  int32_t prevX = 0, prevY = 0, lastX = 0, lastY = 0;
  std::array<double, kSamples> samplesX{}, samplesY{};
  int32_t sampleIndex = 0, sampleCount = 0;
  double velocityX = 0, velocityY = 0;
  bool proportional = false;
};

class CDragResizer : public IPointerListener {
 public:
  explicit CDragResizer(CView* view = nullptr) : view(view) {}
  CDragResizer(const CDragResizer&) = delete;
  CDragResizer& operator=(const CDragResizer&) = delete;
  ~CDragResizer() { ReleaseCapture(); }

  void Begin();
  void End();
  void Move(int32_t x, int32_t y) override;
  void LeftDown(int32_t, int32_t) override {}
  void LeftUp(int32_t, int32_t) override {}
  void ReleaseCapture();

  CView* view;
  int32_t axis = kAxisBoth;
  int32_t minWidth = kNoLimit, minHeight = kNoLimit, maxWidth = kNoLimit, maxHeight = kNoLimit;
  bool active = false;
  int32_t pressX = 0, pressY = 0;
  int32_t startWidth = 0, startHeight = 0;
  int32_t captureSlot = -1;
};

class CKineticScroller : public IAnimationListener {
 public:
  static constexpr float kDefaultDeceleration = 1400.0f;
  static constexpr double kShortestGlide = 0.5;

  explicit CKineticScroller(CView* view = nullptr, int32_t axis = kAxisBoth);
  CKineticScroller(const CKineticScroller&) = delete;
  CKineticScroller& operator=(const CKineticScroller&) = delete;
  ~CKineticScroller();

  void Begin();
  void Fling();
  void OnStep(uint32_t parameter, double t) override;
  void SetView(CView* content);

  CDragMover mover;
  CAnimation* fling;
  CView* view;
  int32_t axis;
  float deceleration = kDefaultDeceleration;
  int32_t flingMinX = kNoLimit, flingMaxX = kNoLimit, flingMinY = kNoLimit, flingMaxY = kNoLimit;
  int32_t startX = 0, startY = 0, endX = 0, endY = 0;
  bool snap = true;
  int32_t pageWidth = 0, pageHeight = 0;
  EasingFunction flingEasing = EaseOutQuad;
};

}  // namespace foyer
