#include "textui/browser/frame_layout.h"

#include "textui/screen/screen.h"

namespace foyer {

namespace {

constexpr uint8_t kWhite = 0x0F;
constexpr uint8_t kGrey = 0x07;
constexpr uint8_t kBlue = 0x01;
constexpr uint8_t kOnBlue = 0x10;
constexpr uint8_t kOnGrey = 0x70;

constexpr FrameLayoutEntry Row(FrameType type, uint16_t width, uint16_t height, uint16_t top, uint16_t left,
                               uint8_t foreground, uint8_t background) {
  return {type, 1, 0, 0, width, height, top, left, foreground, background, {}};
}

constexpr FrameLayout kEightyColumnLayout{
    Row(FrameType::kTitleLine, 80, 1, 0, 0, kWhite, kOnBlue),
    Row(FrameType::kTabLine, 80, 1, 1, 0, kGrey, kOnBlue),
    Row(FrameType::kControlArea, 51, 20, 3, 1, kBlue, kOnGrey),
    Row(FrameType::kHelpArea, 25, 9, 3, 54, kBlue, kOnGrey),
    Row(FrameType::kNavigationHelp, 25, 9, 13, 54, kBlue, kOnGrey),
    Row(FrameType::kStatusLine, 80, 1, 23, 0, kGrey, kOnBlue),
};

// Also the table that receives a computed layout.
FrameLayout HundredColumnLayout{
    Row(FrameType::kTitleLine, 100, 1, 0, 0, kWhite, kOnBlue),
    Row(FrameType::kTabLine, 100, 1, 1, 0, kGrey, kOnBlue),
    Row(FrameType::kControlArea, 64, 26, 3, 1, kBlue, kOnGrey),
    Row(FrameType::kHelpArea, 32, 11, 3, 67, kBlue, kOnGrey),
    Row(FrameType::kNavigationHelp, 32, 13, 16, 67, kBlue, kOnGrey),
    Row(FrameType::kStatusLine, 100, 1, 30, 0, kGrey, kOnBlue),
};

constexpr uint16_t kEightyColumnPrompt = 24;
constexpr uint16_t kHundredColumnPrompt = 37;

FrameLayoutEntry* EntryOf(FrameType type) {
  for (FrameLayoutEntry& entry : HundredColumnLayout) {
    if (entry.type == type) return &entry;
  }
  return nullptr;
}

void Place(FrameType type, uint16_t width, uint16_t height, uint16_t top, uint16_t left) {
  FrameLayoutEntry* entry = EntryOf(type);
  if (entry == nullptr) return;
  entry->width = width, entry->height = height, entry->top = top, entry->left = left;
}

}  // namespace

const FrameLayout* FrameLayoutTable = &kEightyColumnLayout;
uint16_t PromptColumnWidth = kEightyColumnPrompt;
uint16_t FrameIndent = 2;
uint16_t PromptGap = 2;

Status ComputeFrameLayout(uint16_t rows, uint16_t columns) {
  if ((rows == 25 || rows == 31) && (columns == 80 || columns == 100)) return EFI_UNSUPPORTED;
  const uint16_t g = static_cast<uint16_t>(2 * columns / 3);
  const uint16_t half = rows / 2;
  Place(FrameType::kTitleLine, columns, 1, 0, 0);
  Place(FrameType::kTabLine, columns, 1, 1, 0);
  Place(FrameType::kControlArea, g - 2, rows - 5, 3, 1);
  Place(FrameType::kHelpArea, columns - g - 2, half - 4, 3, g + 1);
  Place(FrameType::kNavigationHelp, columns - g - 2, rows - half - 3, half + 1, g + 1);
  Place(FrameType::kStatusLine, columns, 1, rows - 1, 0);
  PromptColumnWidth = (g - FrameIndent) / 2;
  return EFI_SUCCESS;
}

Status SelectFrameLayout() {
  SelectTextMode();
  PromptColumnWidth = kEightyColumnPrompt;
  FrameIndent = 2;
  PromptGap = 2;
  if (ScreenColumns == 100) {
    FrameLayoutTable = &HundredColumnLayout;
    PromptColumnWidth = kHundredColumnPrompt;
  }
  const Status status = ComputeFrameLayout(static_cast<uint16_t>(ScreenRows), static_cast<uint16_t>(ScreenColumns));
  if (!Failed(status)) FrameLayoutTable = &HundredColumnLayout;
  return status;
}

const FrameLayoutEntry* FindFrameLayout(FrameType type) {
  for (const FrameLayoutEntry& entry : *FrameLayoutTable) {
    if (entry.type == type) return &entry;
  }
  return nullptr;
}

}  // namespace foyer
