// Works the prebuilt libraries for some seconds with timer interrupts running, and reports what came of it. Its
// inputs are files on the USB drive.

#include <ft2build.h>
#include FT_FREETYPE_H
#include <lzma.h>
#include <png.h>
#include <zlib.h>

#include "platform/base/byte_reader.h"
#include "platform/base/hex.h"
#include "platform/hardware/clock.h"
#include "platform/hardware/library_guard.h"
#include "platform/services/event.h"
#include "platform/services/file.h"
#include "platform/services/hii_packages.h"
#include "platform/services/hii_strings.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/uefi/image.h"

namespace foyer {
namespace {

constexpr uint64_t kRunMilliseconds = 5000;
constexpr size_t kLargestOutput = 1 << 20;
constexpr Guid kFoyerStrings = "8C25F1D9-7A43-4E06-9B58-0D71E6A3C42F"_guid;
constexpr StringId kLanguageName = 1;

volatile size_t timerTicks = 0;

// Each of these fills the buffer and gives the number of bytes, or 0 for a failure.
using Decoder = size_t (*)(ByteSpan input, MutableByteSpan output);

size_t Inflate(ByteSpan input, MutableByteSpan output) {
  uLongf size = output.size();
  return uncompress(output.data(), &size, input.data(), input.size()) == Z_OK ? size : 0;
}

size_t DecodeLzma(ByteSpan input, MutableByteSpan output) {
  lzma_stream stream{
      .next_in = input.data(), .avail_in = input.size(), .next_out = output.data(), .avail_out = output.size()};
  const bool whole =
      lzma_alone_decoder(&stream, UINT64_MAX) == LZMA_OK && lzma_code(&stream, LZMA_FINISH) == LZMA_STREAM_END;
  lzma_end(&stream);
  return whole ? stream.total_out : 0;
}

size_t DecodePng(ByteSpan input, MutableByteSpan output) {
  png_image image{.version = PNG_IMAGE_VERSION};
  if (png_image_begin_read_from_memory(&image, input.data(), input.size()) == 0) return 0;
  image.format = PNG_FORMAT_RGB;
  return png_image_finish_read(&image, nullptr, output.data(), 0, nullptr) != 0 ? PNG_IMAGE_SIZE(image) : 0;
}

size_t RenderGlyph(ByteSpan input, MutableByteSpan output) {
  constexpr int kPixelSize = 48;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  size_t size = 0;
  if (FT_Init_FreeType(&library) != 0) return 0;
  if (FT_New_Memory_Face(library, input.data(), static_cast<FT_Long>(input.size()), 0, &face) == 0 &&
      FT_Set_Pixel_Sizes(face, 0, kPixelSize) == 0 && FT_Load_Char(face, 'g', FT_LOAD_RENDER) == 0) {
    size =
        CopyBytes(output, {face->glyph->bitmap.buffer, size_t{face->glyph->bitmap.rows} * face->glyph->bitmap.pitch});
  }
  FT_Done_FreeType(library);
  return size;
}

// Reports the CRC of the first result, and how many later ones differed.
Status Exercise(const File& root, StringView name, Decoder decode, uint64_t milliseconds) {
  const Bytes input = TRY(ReadWholeFile(root, name));
  Bytes output = TRY(Bytes::Allocate(kLargestOutput));
  const auto once = [&] {
    const LibraryGuard guard;
    return crc32_z(0, output.data(), decode(input, output));
  };
  const auto first = once();
  size_t different = 0;
  for (const uint64_t end = NowMilliseconds() + milliseconds; NowMilliseconds() < end;)
    different += once() != first ? 1 : 0;
  DebugPrint(u"library %s crc=%08x different=%d", name, first, different);
  return EFI_SUCCESS;
}

Status CheckLibraries() {
  constexpr std::pair<StringView, Decoder> kChecks[] = {{u"data.z", Inflate},
                                                        {u"data.lzma", DecodeLzma},
                                                        {u"good.png", DecodePng},
                                                        {u"damaged.png", DecodePng},
                                                        {u"font.ttf", RenderGlyph}};
  const EventNotify count = Efi([](EventHandle, void*) { timerTicks = timerTicks + 1; });
  const Event timer = TRY(CreateTimerEvent(TimerType::Periodic, Milliseconds(1), count));
  for (const Handle handle : AllHandles()) Boot().ConnectController(handle, nullptr, nullptr, true);
  for (const Handle volume : LocateHandles<SimpleFileSystemProtocol>()) {
    const auto root = File::OpenVolume(volume);
    if (!root) continue;
    for (const auto& [name, decode] : kChecks) Exercise(*root, name, decode, kRunMilliseconds / std::size(kChecks));
  }
  DebugPrint(u"libraries done ticks=%d", timerTicks + 0);
  return EFI_SUCCESS;
}

void ReportLanguageNames() {
  for (const HiiHandle handle : ListHiiHandles(HiiPackageType::Strings)) {
    const auto list = ExportHiiPackageList(handle);
    if (!list || ReadAt<Guid>(*list, 0).ValueOr({}) != kFoyerStrings) continue;
    const std::string supported = HiiGetSupportedLanguages(handle);
    for (std::string_view codes = supported; !codes.empty();) {
      const std::string_view code = NextLanguageCode(codes);
      DebugPrint(u"language %a %s", code,
                 StringToHexConfig(HiiReadStringExactly(handle, kLanguageName, code).ValueOr({})));
    }
  }
}

}  // namespace

Status ImageMain(Handle, SystemTable*) {
  ReportLanguageNames();
  return CheckLibraries();
}

}  // namespace foyer
