/*
 * Draws an on-screen keypad into a pixel buffer, sends it to the host's graphics output and turns
 * taps into key records. The host sets an output, activates the applet and then reports pointer
 * events through SetPointerInterface, each of which runs Follow. Follow finds the key under the
 * pointer, lights it, and on release queues a character, which TakeKeypadKey later hands out. All
 * of this works on one shared Keypad object, whose mode selects the layout used for drawing, hit
 * testing and size alike. Nothing reaches the output unless one is set and the applet is active.
 */
#include "board/keypad/keypad.h"

#include <deque>
#include <span>
#include <vector>

#include "board/keypad/glyphs.h"
#include "platform/protocols/pointer_device.h"
#include "platform/services/protocol.h"
#include "platform/services/system.h"

namespace foyer::board {
namespace {

// The look of the setup: panel, line, focus fill, text and accent.
constexpr BltPixel kPanel{0x2C, 0x22, 0x1B, 0xFF};
constexpr BltPixel kLine{0x44, 0x36, 0x2C, 0xFF};
constexpr BltPixel kKeyFace{0x38, 0x2C, 0x23, 0xFF};
constexpr BltPixel kPressedFace{0x52, 0x3A, 0x2A, 0xFF};
constexpr BltPixel kText{0xF7, 0xF4, 0xF2, 0xFF};
constexpr BltPixel kAccent{0x00, 0xB7, 0xF2, 0xFF};

constexpr uint32_t kBottomGap = 48;  // between the first picture and the bottom of the screen

// Column and row count from 0 in the layout's grid. The span is the number of columns the key
// covers, including the gaps between them.
struct KeyCap {
  char16_t label;  // also what the key types, unless it is one of the icons
  uint8_t column, row, span = 1;
};

// Sizes are in pixels, apart from glyphScale, which is the side of the square drawn for one glyph
// pixel. Columns and rows must cover all the keys, since Fill writes to the picture without
// checking bounds.
struct Layout {
  std::span<const KeyCap> keys;
  uint32_t keyWidth, keyHeight, gap, margin, glyphScale;
  uint32_t columns, rows;

  uint32_t Width() const { return 2 * margin + columns * keyWidth + (columns - 1) * gap; }
  uint32_t Height() const { return 2 * margin + rows * keyHeight + (rows - 1) * gap; }
};

constexpr KeyCap kDigitKeys[] = {
    {u'7', 0, 0},    {u'8', 1, 0},           {u'9', 2, 0}, {kGlyphBackspace, 3, 0},  //
    {u'4', 0, 1},    {u'5', 1, 1},           {u'6', 2, 1}, {u'+', 3, 1},             //
    {u'1', 0, 2},    {u'2', 1, 2},           {u'3', 2, 2}, {u'-', 3, 2},             //
    {u'0', 0, 3, 2}, {kGlyphEnter, 2, 3, 2},
};

constexpr KeyCap kFullKeys[] = {
    {u'1', 0, 0},        {u'2', 1, 0}, {u'3', 2, 0},        {u'4', 3, 0},        {u'5', 4, 0}, {u'6', 5, 0},
    {u'7', 6, 0},        {u'8', 7, 0}, {u'9', 8, 0},        {u'0', 9, 0},        {u'q', 0, 1}, {u'w', 1, 1},
    {u'e', 2, 1},        {u'r', 3, 1}, {u't', 4, 1},        {u'y', 5, 1},        {u'u', 6, 1}, {u'i', 7, 1},
    {u'o', 8, 1},        {u'p', 9, 1}, {u'a', 0, 2},        {u's', 1, 2},        {u'd', 2, 2}, {u'f', 3, 2},
    {u'g', 4, 2},        {u'h', 5, 2}, {u'j', 6, 2},        {u'k', 7, 2},        {u'l', 8, 2}, {kGlyphBackspace, 9, 2},
    {kGlyphShift, 0, 3}, {u'z', 1, 3}, {u'x', 2, 3},        {u'c', 3, 3},        {u'v', 4, 3}, {u'b', 5, 3},
    {u'n', 6, 3},        {u'm', 7, 3}, {kGlyphSpace, 8, 3}, {kGlyphEnter, 9, 3},
};

// With the margins and gaps this comes to 16 + 4 * 56 + 3 * 6 = 258 pixels across and 16 + 4 * 44
// + 3 * 6 = 210 down.
constexpr Layout kDigitLayout{kDigitKeys, 56, 44, 6, 8, 3, 4, 4};
// This one is 16 + 10 * 40 + 9 * 4 = 452 pixels across and 16 + 4 * 40 + 3 * 4 = 188 down.
constexpr Layout kFullLayout{kFullKeys, 40, 40, 4, 8, 2, 10, 4};

struct Rect {
  uint32_t x, y, width, height;
  // The right and bottom edges are outside. The comparison is signed because a pointer left of or
  // above the picture gives negative coordinates, which would turn into huge unsigned ones.
  bool Contains(int32_t px, int32_t py) const {
    return px >= static_cast<int32_t>(x) && py >= static_cast<int32_t>(y) && px < static_cast<int32_t>(x + width) &&
           py < static_cast<int32_t>(y + height);
  }
};

// The picture always has the size of the layout it was last drawn with, so a change of mode must
// redraw it before any part is shown. The position is that of the picture's top left corner on the
// output.
struct Keypad {
  InputAppletProtocol protocol;  // first, so that the interface is the object
  GraphicsOutputProtocol* output = nullptr;
  PointerDeviceProtocol* pointer = nullptr;
  InputAppletMode mode = InputAppletMode::kDigits;
  uint32_t top = 0, left = 0;
  bool placed = false;
  bool capitals = false;
  int pressed = -1;  // the key held down, or -1
  std::vector<BltPixel> picture;
  std::deque<KeyRecord> typed;
};

Keypad keypad;

const Layout& CurrentLayout() { return keypad.mode == InputAppletMode::kFullKeyboard ? kFullLayout : kDigitLayout; }

// The result is relative to the picture, not the screen. The digit layout's 0 key (column 0, row
// 3, span 2) starts at x = 8 and y = 8 + 3 * 50 = 158 and is 2 * 56 + 6 = 118 wide.
Rect KeyRect(const Layout& layout, const KeyCap& key) {
  return {layout.margin + key.column * (layout.keyWidth + layout.gap),
          layout.margin + key.row * (layout.keyHeight + layout.gap),
          key.span * layout.keyWidth + (key.span - 1) * layout.gap, layout.keyHeight};
}

void Fill(const Layout& layout, Rect area, BltPixel colour) {
  const uint32_t width = layout.Width();
  for (uint32_t y = area.y; y < area.y + area.height; ++y) {
    for (uint32_t x = area.x; x < area.x + area.width; ++x) keypad.picture[y * width + x] = colour;
  }
}

// Changes the picture only; Show has to send it. The picture must already have the layout's size.
void DrawKey(const Layout& layout, size_t index) {
  const KeyCap& key = layout.keys[index];
  const Rect area = KeyRect(layout, key);
  const bool down = static_cast<int>(index) == keypad.pressed;
  Fill(layout, area, down ? kAccent : kLine);  // a one-pixel frame
  Fill(layout, {area.x + 1, area.y + 1, area.width - 2, area.height - 2}, down ? kPressedFace : kKeyFace);

  const uint8_t* rows = GlyphRows(key.label);
  if (rows == nullptr) return;
  // Enter is always in the accent colour, shift only while capitals are on, so the user can see
  // the state although the letters look the same in both.
  const bool lit = key.label == kGlyphEnter || (key.label == kGlyphShift && keypad.capitals);
  const uint32_t scale = layout.glyphScale;
  // Centres the glyph, rounding down: at scale 3 it is 15 by 21 pixels, which leaves 20 to the
  // left and 11 above in a key of 56 by 44.
  const uint32_t originX = area.x + (area.width - kGlyphWidth * scale) / 2;
  const uint32_t originY = area.y + (area.height - kGlyphHeight * scale) / 2;
  for (int row = 0; row < kGlyphHeight; ++row) {
    for (int column = 0; column < kGlyphWidth; ++column) {
      // Column 0 tests bit 4, the leftmost pixel, and column 4 tests bit 0.
      if ((rows[row] & (1u << (kGlyphWidth - 1 - column))) == 0) continue;
      Fill(layout, {originX + column * scale, originY + row * scale, scale, scale}, lit ? kAccent : kText);
    }
  }
}

void DrawPicture() {
  const Layout& layout = CurrentLayout();
  // Filling everything with the panel colour first also paints the margins and gaps, which no key
  // covers.
  keypad.picture.assign(size_t{layout.Width()} * layout.Height(), kPanel);
  for (size_t i = 0; i < layout.keys.size(); ++i) DrawKey(layout, i);
}

// Centres the keypad near the bottom unless it has a position already, be it from here or from the
// host. On a screen of 1024 by 768 the digit layout goes to left 383 and top 510. If the screen is
// too small, the coordinate becomes 0 instead of wrapping below zero.
void Place() {
  if (keypad.placed || keypad.output == nullptr || keypad.output->mode == nullptr) return;
  const GraphicsModeInfo& screen = *keypad.output->mode->info;
  const Layout& layout = CurrentLayout();
  keypad.left = screen.width > layout.Width() ? (screen.width - layout.Width()) / 2 : 0;
  keypad.top = screen.height > layout.Height() + kBottomGap ? screen.height - layout.Height() - kBottomGap : 0;
  keypad.placed = true;
}

// Sends one rectangle of the picture, or the whole of it, to the host.
void Show(Rect area) {
  if (keypad.output == nullptr || !keypad.protocol.active) return;
  const uint32_t width = CurrentLayout().Width();
  // The rectangle is copied into a tightly packed buffer, so the source offset is 0, 0 and a row
  // is area.width pixels long.
  std::vector<BltPixel> part(size_t{area.width} * area.height);
  for (uint32_t y = 0; y < area.height; ++y) {
    const BltPixel* from = &keypad.picture[(area.y + y) * width + area.x];
    std::copy(from, from + area.width, &part[size_t{y} * area.width]);
  }
  keypad.output->Blt(keypad.output, part.data(), BltOperation::BufferToVideo, 0, 0, keypad.left + area.x,
                     keypad.top + area.y, area.width, area.height, area.width * sizeof(BltPixel));
}

void ShowWhole() {
  const Layout& layout = CurrentLayout();
  Show({0, 0, layout.Width(), layout.Height()});
}

// The valid bits are set with no modifier or toggle beside them, so a reader sees a key pressed
// without shift; capitals are carried by the character itself.
void Type(char16_t character) {
  KeyRecord key{};
  key.character = character;
  key.shiftState = EFI_SHIFT_STATE_VALID;
  key.toggleState = EFI_TOGGLE_STATE_VALID;
  keypad.typed.push_back(key);
}

void Release(const KeyCap& key) {
  switch (key.label) {
    case kGlyphBackspace: Type(CHAR_BACKSPACE); break;
    case kGlyphEnter: Type(CHAR_CARRIAGE_RETURN); break;
    case kGlyphSpace: Type(u' '); break;
    // Shift types nothing. It stays on until tapped again, and the whole picture is redrawn.
    case kGlyphShift:
      keypad.capitals = !keypad.capitals;
      DrawPicture();
      ShowWhole();
      return;
    // Only a to z are raised: with capitals on, q becomes Q while 7 stays 7.
    default: Type(keypad.capitals && key.label >= u'a' && key.label <= u'z' ? key.label - u'a' + u'A' : key.label);
  }
}

// Takes coordinates relative to the picture. The margins and gaps belong to no key and give -1.
int KeyAt(int32_t x, int32_t y) {
  const Layout& layout = CurrentLayout();
  for (size_t i = 0; i < layout.keys.size(); ++i) {
    if (KeyRect(layout, layout.keys[i]).Contains(x, y)) return static_cast<int>(i);
  }
  return -1;
}

void Redraw(int index) {
  if (index < 0) return;
  const Layout& layout = CurrentLayout();
  DrawKey(layout, index);
  Show(KeyRect(layout, layout.keys[index]));
}

// A press on a key lights it; the release over the same key types it.
void Follow(PointerDeviceProtocol* pointer) {
  // The key held before this event is kept aside, as it must be redrawn unlit after pressed is
  // cleared.
  const int held = keypad.pressed;
  int32_t x = 0, y = 0, z = 0;
  uint32_t buttons = PointerDeviceProtocol::kIdle;
  if (pointer == nullptr || !keypad.protocol.active || Failed(pointer->GetPosition(pointer, &x, &y, &z)) ||
      Failed(pointer->GetButtonState(pointer, &buttons))) {
    keypad.pressed = -1;  // the pointer left the picture: the press is given up
    Redraw(held);
    return;
  }
  const int under = KeyAt(x - static_cast<int32_t>(keypad.left), y - static_cast<int32_t>(keypad.top));
  if (buttons == PointerDeviceProtocol::kLeft) {
    // A press counts only if no key is held yet. Sliding to another key with the button down
    // neither lights that key nor releases the first one.
    if (held < 0 && under >= 0) {
      keypad.pressed = under;
      Redraw(under);
    }
    return;
  }
  if (held < 0) return;
  // Cleared before Redraw, since DrawKey takes the pressed look from this field.
  keypad.pressed = -1;
  Redraw(held);
  // Letting go over a different key, a gap or outside the picture types nothing.
  if (held == under) Release(CurrentLayout().keys[held]);
}

Keypad& Of(InputAppletProtocol* protocol) { return *reinterpret_cast<Keypad*>(protocol); }

}  // namespace

Status InstallKeypad() {
  keypad.protocol = {
      .Start = Efi([](InputAppletProtocol*) { return EFI_SUCCESS; }),
      .Activate = Efi([](InputAppletProtocol* self) {
        Place();
        // Must be set before ShowWhole, because Show sends nothing while the applet is inactive.
        self->active = 1;
        DrawPicture();
        ShowWhole();
        return EFI_SUCCESS;
      }),
      .Deactivate = Efi([](InputAppletProtocol* self) {
        const bool wasActive = self->active != 0;
        self->active = 0;
        Of(self).pressed = -1;
        if (wasActive && Of(self).output != nullptr) {
          // This call carries no pixels: the buffer is null and the size zero. It is made only if
          // the keypad was active, so a second Deactivate doesn't repeat it.
          Of(self).output->Blt(Of(self).output, nullptr, BltOperation::BufferToVideo, 0, 0, 0, 0, 0, 0, 0);
        }
        return EFI_SUCCESS;
      }),
      .SetMode = Efi([](InputAppletProtocol* self, InputAppletMode mode) {
        if (mode == InputAppletMode::kClosed) return EFI_SUCCESS;
        if (mode != InputAppletMode::kDigits && mode != InputAppletMode::kFullKeyboard) return EFI_INVALID_PARAMETER;
        if (mode == Of(self).mode) return EFI_SUCCESS;
        Of(self).mode = mode;
        // The index belongs to the old layout and could lie beyond the end of the new one's keys.
        Of(self).pressed = -1;
        DrawPicture();
        ShowWhole();
        return EFI_SUCCESS;
      }),
      .GetSize = Efi([](InputAppletProtocol*, uint32_t* width, uint32_t* height) {
        if (width == nullptr || height == nullptr) return EFI_INVALID_PARAMETER;
        *width = CurrentLayout().Width();
        *height = CurrentLayout().Height();
        return EFI_SUCCESS;
      }),
      .SetPosition = Efi([](InputAppletProtocol* self, uint32_t, uint32_t top, uint32_t left) {
        // The position comes as top before left, and it keeps Place from choosing one.
        Of(self).top = top;
        Of(self).left = left;
        Of(self).placed = true;
        return EFI_SUCCESS;
      }),
      .GetPosition = Efi([](InputAppletProtocol*, uint32_t, uint32_t* top, uint32_t* left) {
        if (top == nullptr || left == nullptr) return EFI_INVALID_PARAMETER;
        // Lets a host ask for the default position before it activates the keypad. Without an
        // output it stays at 0, 0.
        Place();
        *top = keypad.top;
        *left = keypad.left;
        return EFI_SUCCESS;
      }),
      .SetPointerInterface = Efi([](InputAppletProtocol* self, PointerDeviceProtocol* pointer) {
        Of(self).pointer = pointer;
        Follow(pointer);
        return EFI_SUCCESS;
      }),
      .Stop = Efi([](InputAppletProtocol* self) {
        self->active = 0;
        Of(self).output = nullptr;
        Of(self).pointer = nullptr;
        Of(self).pressed = -1;
        return EFI_SUCCESS;
      }),
      .SetGraphicsOutput = Efi([](InputAppletProtocol* self, GraphicsOutputProtocol* output, uint8_t enabled) {
        Of(self).output = enabled != 0 ? output : nullptr;
        return EFI_SUCCESS;
      }),
      .GetPicture = Efi([](InputAppletProtocol*, BltPixel** pixels) {
        // The caller provides the buffer, which must hold as many pixels as GetSize's width times
        // height; its length can't be checked here.
        if (pixels == nullptr || *pixels == nullptr) return EFI_INVALID_PARAMETER;
        DrawPicture();
        std::copy(keypad.picture.begin(), keypad.picture.end(), *pixels);
        return EFI_SUCCESS;
      }),
  };
  return InstallProtocol(keypad.protocol);
}

// Keys come out in the order they were typed, and each is handed out once. The argument is left
// untouched when none waits.
bool TakeKeypadKey(KeyRecord& key) {
  if (keypad.typed.empty()) return false;
  key = keypad.typed.front();
  keypad.typed.pop_front();
  return true;
}

}  // namespace foyer::board
