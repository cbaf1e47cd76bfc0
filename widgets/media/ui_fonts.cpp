#include "widgets/media/ui_fonts.h"

#include "platform/graphics/text.h"
#include "platform/services/firmware_volume.h"
#include "widgets/media/file_port.h"

namespace foyer {
namespace {

constexpr uint32_t kWantedWidth = 1024;

UiFontTable* table = nullptr;

// The image's own font, opened by name through the file port, for text that names no typeface.
void LoadDefaultTypeface() {
  if (gfx::Typeface::Default() != nullptr) return;
  const FileStreamPtr stream(OpenFileStream(kDefaultFontName, kStreamRead));
  // A memory stream's bytes live as long as the image, so the typeface may read them in place.
  if (!stream || stream->kind != FileStreamKind::Memory) return;
  gfx::Typeface::SetDefaultTypeface(gfx::Typeface::FromData({stream->data, stream->size}, false));
}

}  // namespace

void SelectGraphicsMode1024(GraphicsOutputProtocol* display) {
  if (display == nullptr) return;
  for (uint32_t mode = 0;; ++mode) {
    size_t size = 0;
    GraphicsModeInfo* info = nullptr;
    if (Failed(display->QueryMode(display, mode, &size, &info))) return;
    const bool wanted = info != nullptr && info->width == kWantedWidth;
    FreePool(info);
    if (wanted) {
      display->SetMode(display, mode);
      return;
    }
  }
}

Status LoadUiFonts() {
  LoadDefaultTypeface();
  ReleaseUiFonts();
  table = new UiFontTable();
  for (const Guid& guid : kUiFontFileGuids) {
    auto data = ReadFirmwareSection(guid);
    if (!data || data->empty()) continue;
    UiFontEntry& entry = table->entries[table->count++];
    entry.file = guid;
    entry.data = std::move(*data);
    entry.typeface = gfx::Typeface::FromData({entry.data.data(), entry.data.size()});
  }
  return EFI_SUCCESS;
}

void ReleaseUiFonts() {
  if (table == nullptr) return;
  // Typefaces first: they read the data until they go.
  for (UiFontEntry& entry : table->entries) entry.typeface = nullptr;
  delete table;
  table = nullptr;
  gfx::EmptyGlyphCaches();
}

gfx::Typeface* FindUiFont(const Guid* file) {
  if (table == nullptr || table->count == 0) return nullptr;
  if (file != nullptr) {
    for (uint16_t i = 0; i < table->count; ++i) {
      if (table->entries[i].file == *file) return table->entries[i].typeface.get();
    }
  }
  return table->entries[0].typeface.get();
}

}  // namespace foyer
