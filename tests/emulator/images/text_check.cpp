// Draws a panel of text in the nine languages through the 2D layer, with the user-interface fonts from the volume,
// and then keeps a cursor picture at the pointer's position.

#include "platform/graphics/canvas.h"
#include "platform/graphics/text.h"
#include "platform/graphics/theme.h"
#include "platform/protocols/image_package.h"
#include "platform/protocols/pointer_device.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/uefi/graphics_output.h"
#include "platform/uefi/image.h"
#include "widgets/media/image_cache.h"
#include "widgets/media/text_box.h"
#include "widgets/media/ui_fonts.h"

namespace foyer {
namespace {

using namespace gfx;

constexpr uint16_t kArrowCursor = 2560;
constexpr float kLeft = 64, kTop = 48, kLineStep = 44;

constexpr const char16_t* kLines[] = {
    u"English — Boot order, fan control and saved profiles",
    u"Français — Ordre de démarrage, ventilateurs et profils enregistrés",
    u"繁體中文 — 開機順序、風扇控制與已儲存的設定檔",
    u"简体中文 — 启动顺序、风扇控制和已保存的配置文件",
    u"日本語 — 起動順序、ファン制御、保存したプロファイル",
    u"Deutsch — Startreihenfolge, Lüftersteuerung und gespeicherte Profile",
    u"Español — Orden de arranque, ventiladores y perfiles guardados",
    u"Русский — Порядок загрузки, вентиляторы и сохранённые профили",
    u"한국어 — 부팅 순서, 팬 제어 및 저장된 프로필",
};
constexpr char16_t kHelp[] =
    u"\\x1b[1;33;mHelp\n\\x1b[1;45;mLong help texts wrap by words inside their box, and escapes in the text switch "
    u"its colour without ever being drawn.";

struct Screen {
  GraphicsOutputProtocol* display = nullptr;
  PointerDeviceProtocol* pointer = nullptr;
  Bitmap page;   // what lies under the cursor
  Bitmap frame;  // the page with the cursor on it
  int32_t x = -1, y = -1;
  uint32_t state = 0;
};
Screen* screen = nullptr;
Event pollTimer;

void Show(const IntRect& area) {
  const IntRect shown = area.Intersect(screen->frame.Bounds());
  if (shown.IsEmpty()) return;
  screen->display->Blt(screen->display, reinterpret_cast<BltPixel*>(screen->frame.Row(0)), BltOperation::BufferToVideo,
                       shown.left, shown.top, shown.left, shown.top, shown.Width(), shown.Height(),
                       screen->frame.Stride() * sizeof(Pixel));
}

void DrawPage(Canvas& canvas) {
  canvas.Clear(theme::kGround);
  Paint panel;
  panel.color = theme::kPanel;
  const Rect box{kLeft - 24, kTop - 24, 1024 - kLeft + 24, 768 - kTop + 24};
  canvas.DrawRoundRect(box, 8, 8, panel);
  Paint frame;
  frame.color = theme::kLine;
  frame.style = PaintStyle::Stroke;
  canvas.DrawRoundRect(box, 8, 8, frame);

  Paint text;
  text.color = theme::kText;
  text.textSize = 20;
  text.typeface = RefPtr<Typeface>(FindUiFont(nullptr));
  const float ascent = -GetFontMetrics(text).ascent;
  float y = kTop + ascent;
  size_t missing = 0;
  for (const char16_t* line : kLines) {
    canvas.DrawText(line, kLeft, y, text);
    const std::u16string_view view(line);
    for (size_t i = 0; i < view.size();) missing += GetGlyphAdvance(NextCharacter(view, i), text).typefaceId == 0;
    y += kLineStep;
  }
  DebugPrint(u"characters without a glyph: %d", missing);

  Paint arrows = text;
  arrows.color = theme::kAccent;
  arrows.typeface = RefPtr<Typeface>(FindUiFont(&kUiFontFileGuids[2]));
  canvas.DrawText(u"← → ↑ ↓  ▲ ▼", kLeft, y, arrows);

  Paint body = text;
  body.textSize = theme::kBody;
  CTextBox help;
  help.left = kLeft, help.top = y + 24, help.right = kLeft + 420, help.bottom = 768 - kTop;
  help.wrapMode = CTextBox::kLinesWords;
  help.spacingAdd = 4;
  help.SetText(kHelp, std::size(kHelp) - 1, body);
  help.Draw(canvas, help.DisplayText().c_str(), help.DisplayText().size(), body);
}

void PollPointer() {
  if (screen->pointer == nullptr) return;
  int32_t x = 0, y = 0, z = 0;
  screen->pointer->Refresh(screen->pointer);
  uint32_t state = 0;
  if (Succeeded(screen->pointer->GetButtonState(screen->pointer, &state)) && state != screen->state) {
    screen->state = state;
    DebugPrint(u"button %d", state);
  }
  if (Failed(screen->pointer->GetPosition(screen->pointer, &x, &y, &z)) || (x == screen->x && y == screen->y)) return;
  Bitmap* cursor = CImageCache::Instance().LoadById(ImagePackageProtocol::kToolkitPackage, kArrowCursor);
  const int32_t side = cursor != nullptr ? cursor->Width() : 0;
  const IntRect before = IntRect::OfSize(screen->x, screen->y, side, side);
  screen->frame.CopyFrom(screen->page);
  if (cursor != nullptr) {
    Canvas canvas(screen->frame);
    canvas.DrawBitmap(*cursor, static_cast<float>(x), static_cast<float>(y));
  }
  screen->x = x, screen->y = y;
  Show(before);
  Show(IntRect::OfSize(x, y, side, side));
  DebugPrint(u"pointer %d %d cursor=%d", x, y, side);
}

Status Start() {
  for (const Handle handle : AllHandles()) Boot().ConnectController(handle, nullptr, nullptr, true);
  auto* display = TRY(RequireProtocol<GraphicsOutputProtocol>());
  SelectGraphicsMode1024(display);
  TRY(LoadUiFonts());
  screen = new Screen{display, LocateProtocol<PointerDeviceProtocol>()};
  screen->page = TRY(Bitmap::Allocate(static_cast<int32_t>(display->mode->info->width),
                                      static_cast<int32_t>(display->mode->info->height)));
  Canvas canvas(screen->page);
  DrawPage(canvas);
  screen->frame = TRY(Bitmap::Allocate(screen->page.Width(), screen->page.Height()));
  screen->frame.CopyFrom(screen->page);
  Show(screen->frame.Bounds());
  DebugPrint(u"text drawn %dx%d fonts=%d", screen->frame.Width(), screen->frame.Height(),
             static_cast<int>(FallbackChain::Count()));
  if (screen->pointer != nullptr) {
    screen->pointer->SetArea(screen->pointer, 0, 0, screen->frame.Width(), screen->frame.Height());
    PollPointer();
  }
  constexpr uint64_t kPollMilliseconds = 20;
  pollTimer = TRY(CreateTimerEvent(TimerType::Periodic, Milliseconds(kPollMilliseconds),
                                   Efi([](EventHandle, void*) { PollPointer(); })));
  return EFI_SUCCESS;
}

}  // namespace

Status ImageMain(Handle, SystemTable*) {
  const Status status = Start();
  if (Failed(status)) DebugPrint(u"text check failed: %r", status);
  return EFI_SUCCESS;
}

}  // namespace foyer
