/*
 * Checks that the compositor repaints enough of the screen, and no more than needed. Setters on
 * views and InvalidateView mark areas dirty, the compositor merges them into a short list of
 * rectangles, and Flush empties that list. The first tests look at the list itself, the later ones
 * at surfaces, blt counts and screen pixels. The last test applies random changes to a tree of
 * views and compares the partly repainted screen with a whole repaint. The compositor is a single
 * shared instance, so tests of the list call Clean first to drop what creating and moving views
 * left in it.
 */
#include "widgets/core/compositor.h"

#include <random>

#include "platform/uefi/graphics_output.h"
#include "tests/widgets/screen.h"
#include "widgets/core/gui_root.h"
#include "widgets/core/styled_widget.h"
#include "widgets/core/view.h"

namespace foyer::test {
namespace {

// Paints one colour over its whole view.
class Panel : public CWidget {
 public:
  // The view takes over the widget, and the parent the view, so callers keep plain pointers that
  // are valid until the view is removed. The view promises to be opaque just when the colour's
  // alpha is full: 0xFF12161C does, 0x802A3A52 does not.
  static CView* Make(CView* parent, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color) {
    auto* view = new CView(parent);
    view->SetOwner(Adopt(new Panel()));
    view->SetX(x);
    view->SetY(y);
    view->SetWidth(w);
    view->SetHeight(h);
    view->SetOpaque(color >> 24 == 0xFF);
    view->SetBackgroundColor(color);
    return view;
  }
};

// Gives direct access to the compositor's dirty list, with views that serve purely as rectangles.
class CompositorTest : public ScreenTest {
 protected:
  // A view at that place, made and moved before the dirty list is emptied.
  CView* Probe(float left, float top, float right, float bottom) {
    CView* view = Panel::Make(PageLayer(), static_cast<int32_t>(left), static_cast<int32_t>(top),
                              static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top), 0);
    // Hidden and without colour, the view adds nothing to the picture; the tests pass it to
    // InvalidateView by hand.
    view->SetVisible(false);
    return view;
  }
  void Clean() { compositor.Flush(); }
  // Returns a copy, so a later invalidation doesn't change a list that a test already holds.
  std::vector<ViewRect> Rects() const { return {compositor.Rects(), compositor.Rects() + compositor.RectCount()}; }

  CCompositor& compositor = CCompositor::Instance();
};

TEST_F(CompositorTest, DirtyAreasMergeUntilNoEntryOverlapsAnother) {
  CView* a = Probe(0, 0, 10, 10);
  CView* b = Probe(5, 5, 15, 15);
  CView* far = Probe(100, 0, 110, 10);
  CView* bridge = Probe(12, 0, 105, 4);
  Clean();

  compositor.InvalidateView(a);
  compositor.InvalidateView(b);
  EXPECT_EQ(Rects(), (std::vector<ViewRect>{{0, 0, 15, 15}}));
  compositor.InvalidateView(far);
  // The bridge spans x 12 to 105 and y 0 to 4, so it overlaps both {0, 0, 15, 15} and {100, 0,
  // 110, 10}. Their union is {0, 0, 110, 15}.
  compositor.InvalidateView(bridge);
  // The bridge joins the first entry and takes the far one with it, leaving an empty entry behind.
  EXPECT_EQ(Rects(), (std::vector<ViewRect>{{0, 0, 110, 15}, {}}));

  // A later entry that meets the grown one only after an earlier absorption is swallowed as well.
  Clean();
  CView* left = Probe(0, 0, 10, 10);
  CView* right = Probe(40, 0, 50, 10);
  CView* below = Probe(20, 20, 30, 30);
  CView* wide = Probe(5, 5, 45, 8);
  CView* tall = Probe(25, 5, 28, 25);
  Clean();
  // The wide view joins left and right into {0, 0, 50, 10}, while below stays apart at y 20. The
  // tall one then touches both: with below it grows to {20, 5, 30, 30}, and with the other entry
  // to {0, 0, 50, 30}. As below was added first, a merge has to look at the entries again after it
  // has grown.
  for (CView* view : {below, left, right, wide}) compositor.InvalidateView(view);
  compositor.InvalidateView(tall);
  std::vector<ViewRect> rects = Rects();
  for (size_t i = 0; i < rects.size(); ++i) {
    for (size_t j = i + 1; j < rects.size(); ++j) EXPECT_FALSE(rects[i].Intersects(rects[j])) << i << " " << j;
  }
}

TEST_F(CompositorTest, TheFortyFirstSeparateAreaMakesTheWholeScreenDirty) {
  std::vector<CView*> views;
  // Areas 10 wide at steps of 20 leave gaps of 10, so none of them can merge. One more than the
  // list holds is made.
  for (int i = 0; i < CCompositor::kMaxRects + 1; ++i) views.push_back(Probe(i * 20.0f, 0, i * 20.0f + 10, 10));
  Clean();
  for (int i = 0; i < CCompositor::kMaxRects; ++i) compositor.InvalidateView(views[i]);
  EXPECT_EQ(compositor.RectCount(), CCompositor::kMaxRects);
  compositor.InvalidateView(views.back());
  EXPECT_EQ(Rects(), (std::vector<ViewRect>{compositor.ScreenRect()}));
}

TEST_F(CompositorTest, OffScreenViewsAddNothingAndTurnedOnesTheirTurnedBounds) {
  CView* off = Probe(-50, -50, -10, -10);
  CView* turned = Probe(100, 100, 140, 120);
  Clean();
  compositor.InvalidateView(off);
  EXPECT_EQ(compositor.RectCount(), 0);

  // The pivot is in the view's own coordinates, so the centre is at (120, 110) on the screen.
  // Turned, the box covers 110 to 130 across and 90 to 130 down, and the extra pixel makes that
  // 109, 89, 131, 131.
  turned->SetPivotX(20);
  turned->SetPivotY(10);
  Clean();
  // A quarter turn about the centre stands the 40 x 20 box on end; one pixel more on every side.
  turned->SetRotation(90);
  Clean();
  compositor.InvalidateView(turned);
  EXPECT_EQ(Rects(), (std::vector<ViewRect>{{109, 89, 131, 131}}));
}

TEST_F(CompositorTest, AViewWithNoAreaGetsNoSurfaceAndIsNeverDrawn) {
  // A size less its padding can come out negative; such a view must not ask for width x height pixels.
  class Counted : public CWidget {
   public:
    explicit Counted(int& draws) : draws_(draws) {}
    void Draw(gfx::Canvas&) override { ++draws_; }

   private:
    int& draws_;
  };
  // In the last pair both sides are negative and their product is a positive 64, so a test of the
  // product alone would let it pass.
  for (const auto& [w, h] : {std::pair{0, 20}, {20, 0}, {-4, 20}, {20, -30}, {-8, -8}}) {
    int draws = 0;
    auto* view = new CView(PageLayer());
    view->SetOwner(Adopt(new Counted(draws)));
    view->SetWidth(w);
    view->SetHeight(h);
    view->SetBackgroundColor(0xFF336699);
    Settle();
    EXPECT_EQ(view->GetSurface(), nullptr) << w << " x " << h;
    EXPECT_EQ(draws, 0) << w << " x " << h;
    EXPECT_EQ(view->LockPixels(), nullptr) << w << " x " << h;
    // The widget holds a reference to draws, which ends with this round of the loop, so the view
    // has to go first.
    PageLayer()->RemoveChild(view);
  }
}

TEST_F(CompositorTest, WhatAViewPaintsDecidesWhetherItKeepsPixelsAndHidesWhatLiesBeneath) {
  // A page that fills itself without promising so, a box that draws nothing, and one whose owner painted nothing.
  CView* page = Panel::Make(PageLayer(), 0, 0, width, height, 0);
  // Panel::Make was given colour 0 and so set the view as not opaque. The full alpha set here must
  // be enough for CoversOpaquely to find the page opaque.
  page->SetBackgroundColor(0xFF12161C);
  auto* box = Adopt(new CStyledWidget(page));
  CView* boxView = box->GetView();
  boxView->SetWidth(300);
  boxView->SetHeight(200);
  for (CView* view : {boxView, box->ContentView()}) {
    view->SetShadow(false);
    view->SetBorder(false);
    view->SetFill(false);
  }
  // Colour 0 paints nothing, so this view needs no surface. The next one has an alpha of 0x80: it
  // needs pixels but must not hide what lies beneath.
  CView* blank = Panel::Make(boxView, 10, 10, 100, 50, 0);
  CView* text = Panel::Make(boxView, 10, 70, 100, 20, 0x80F2F4F7);
  Settle();
  EXPECT_TRUE(page->CoversOpaquely());
  EXPECT_EQ(boxView->GetSurface(), nullptr);
  EXPECT_EQ(blank->GetSurface(), nullptr);
  ASSERT_NE(text->GetSurface(), nullptr);
  EXPECT_FALSE(text->CoversOpaquely());
  EXPECT_EQ(Shown(), RepaintedWhole());

  // The box starts drawing and the page stops being opaque: both are seen at once.
  boxView->SetFill(true);
  page->SetBackgroundColor(0x8012161C);
  Settle();
  EXPECT_NE(boxView->GetSurface(), nullptr);
  EXPECT_FALSE(page->CoversOpaquely());
  EXPECT_EQ(Shown(), RepaintedWhole());

  // Showing a view that is shown already paints nothing again.
  Settle();
  // The count is taken after a pass that settled everything, so any blt after it would come from
  // the SetVisible call.
  const size_t blts = firmware.display.bltCount;
  page->SetVisible(true);
  Settle();
  EXPECT_EQ(firmware.display.bltCount, blts);
}

TEST_F(CompositorTest, BlurKeepsAUniformImageAndMakesEveryPixelOpaque) {
  std::vector<uint32_t> pixels(37 * 23, 0x80336699);
  BoxBlur21(pixels.data(), 37, 23);
  for (const uint32_t pixel : pixels) ASSERT_EQ(pixel, 0xFF336699);

  std::vector<uint32_t> edge(40 * 1, 0xFF000000);
  edge[0] = 0xFFFFFFFF;
  BoxBlur21(edge.data(), 40, 1);
  // The window reaches ten pixels to each side. At pixel 0 it holds ten repeats of the white edge
  // and the pixel itself: 11 * 255 / 21 = 133. Pixel 30 is too far away to see any white.
  EXPECT_EQ(edge[0] & 0xFF, 11 * 255 / 21u);  // the edge pixel repeats into the window
  EXPECT_EQ(edge[30], 0xFF000000);
}

TEST_F(CompositorTest, RestoringWithoutASavedScreenDrawsNothing) {
  Clean();
  const size_t before = firmware.display.bltCount;
  CGopBlitter::Instance().RestoreScreen();
  EXPECT_EQ(firmware.display.bltCount, before);
  CGopBlitter::Instance().SaveScreen();
  CGopBlitter::Instance().RestoreScreen();
  // Saving and restoring together add one blt to the count.
  EXPECT_EQ(firmware.display.bltCount, before + 1);
}

TEST_F(CompositorTest, AnIdleScreenMakesNoBltCall) {
  Panel::Make(PageLayer(), 0, 0, width, height, 0xFF12161C);
  Settle();
  const size_t before = firmware.display.bltCount;
  for (int i = 0; i < 5; ++i) Pass();
  EXPECT_EQ(firmware.display.bltCount, before);
}

// The parameter is the seed of the random steps, so a failing seed can be run again with the same
// steps under the same standard library.
class RepaintTest : public CompositorTest, public testing::WithParamInterface<uint32_t> {};

TEST_P(RepaintTest, AnyMovesHidesRestacksAndRemovalsLeaveTheScreenAsAWholeRepaint) {
  std::mt19937 random(GetParam());
  // Both ends are included, which is why indexes are picked up to size - 1.
  const auto pick = [&random](int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(random);
  };
  constexpr uint32_t kColors[] = {0xFF12161C, 0xFF1B222C, 0xFF2C3644, 0x802A3A52, 0xFFF2B700, 0x60FF5A5F, 0xC0F2F4F7};
  // Odd seeds leave the screen without an opaque page beneath, so that parts of it are covered by nothing.
  if (GetParam() % 2 == 0) Panel::Make(PageLayer(), 0, 0, width, height, 0xFF12161C);
  // These pointers don't own the views; the tree does. A removed view must leave this list too, or
  // a later step would use it after its end.
  std::vector<CView*> views;
  const auto grow = [&] {
    // About one view in three goes straight on the page and the others under a random earlier
    // view, so moves, alpha and turns also act on nested views.
    CView* parent = views.empty() || pick(0, 2) == 0 ? PageLayer() : views[pick(0, int32_t(views.size()) - 1)];
    CView* view = Panel::Make(parent, pick(-40, width - 40), pick(-40, height - 40), pick(0, 300), pick(0, 200),
                              kColors[pick(0, std::size(kColors) - 1)]);
    view->SetClipChildren(pick(0, 3) == 0);
    if (pick(0, 4) == 0) view->SetAlpha(static_cast<uint8_t>(pick(60, 255)));
    if (pick(0, 5) == 0) {
      view->SetPivotX(view->GetWidth() / 2);
      view->SetPivotY(view->GetHeight() / 2);
      view->SetRotation(pick(-30, 30));
    }
    if (pick(0, 4) == 0) view->SetSnapshotMode(true);
    if (pick(0, 9) == 0) {
      view->SetColorMatrix({{0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0}});  // channels rotated
      view->SetColorMatrixEnabled(true);
    }
    views.push_back(view);
  };
  for (int i = 0; i < 25; ++i) grow();
  Settle();

  // Drops the view and all its descendants, since RemoveChild takes the whole subtree away. This
  // needs IsAncestorOf to count a view as its own ancestor.
  const auto forget = [&views](CView* dying) {
    std::erase_if(views, [dying](CView* view) { return dying->IsAncestorOf(view); });
  };
  for (int step = 0; step < 300; ++step) {
    CView* view = views.empty() ? nullptr : views[pick(0, int32_t(views.size()) - 1)];
    // Without views the step can only grow one. Otherwise 0 to 8 have their own cases and 9 is a
    // removal.
    switch (view == nullptr ? 0 : pick(0, 9)) {
      case 0: grow(); break;
      case 1:
      case 2: view->SetX(view->GetX() + pick(-60, 60)); break;
      case 3: view->SetY(view->GetY() + pick(-60, 60)); break;
      case 4: view->SetVisible(!view->GetVisible()); break;
      case 5: view->BringToFront(); break;
      case 6: view->SendToBack(); break;
      case 7: view->SetWidth(pick(0, 300)); break;
      case 8: view->SetAlpha(static_cast<uint8_t>(pick(0, 255))); break;
      default:
        forget(view);
        view->GetParent()->RemoveChild(view);
        break;
    }
    // Checking after about one step in four lets several changes gather in one pass, where their
    // dirty areas have to merge properly.
    if (pick(0, 3) == 0) {
      Pass();
      const std::vector<uint32_t> shown = Shown();
      const std::vector<uint32_t> whole = RepaintedWhole();
      // The index of the first differing pixel, or the full size when the images agree. Divided by
      // the width it gives the row, and the remainder gives the column.
      const auto differs = std::mismatch(shown.begin(), shown.end(), whole.begin()).first - shown.begin();
      ASSERT_EQ(differs, std::ssize(shown))
          << "after step " << step << " at (" << differs % width << ", " << differs / width << ")";
    }
  }
  // Covers the steps that came after the last random check.
  Pass();
  const std::vector<uint32_t> shown = Shown();
  EXPECT_EQ(shown, RepaintedWhole());
}

// Two even and two odd seeds, so the screen is tried both with and without the opaque page
// beneath.
INSTANTIATE_TEST_SUITE_P(Seeds, RepaintTest, testing::Values(2024u, 7u, 98u, 31337u));

}  // namespace
}  // namespace foyer::test
