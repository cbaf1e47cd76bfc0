#pragma once

#include <optional>

#include "boardtools/update/firmware_image.h"
#include "platform/base/result.h"
#include "platform/base/span.h"
#include "platform/base/text.h"
#include "platform/protocols/board_flash.h"

namespace foyer {

// Finds the flash driver that the image carries and puts it in the place of the running one. A running driver must
// first accept the image; a refusal, or a capsule whose size is not the size it claims, is EFI_SECURITY_VIOLATION and
// leaves the running driver in place, as does any failure to load or start the new one, and a new one that started
// but serves no flash protocol (EFI_NOT_FOUND).
Status CheckBiosImage(ByteSpan image, SectionOpener& opener = FirmwareSectionOpener());

// Asks the driver whether it accepts the image: EFI_UNSUPPORTED when it refuses, else the given status. A capsule
// whose size is not the size it claims is refused without asking.
Status VerifyImageWithFlashProtocol(ByteSpan image, Status status, BoardFlashProtocol& protocol);

// The texts a programming stage shows.
enum class FlashStageText { Processing, Area1, Area2, Area3, Area4, Area5, ClearDatabase };
std::optional<FlashStageText> StageText(uint8_t stage);

// What programming shows while the driver works. A pass draws and discards all input, so that nothing can start or
// leave in mid-write.
class FlashObserver {
 public:
  virtual void ShowStage(FlashStageText text) = 0;
  virtual void ShowProgress(uint64_t done, uint64_t total) = 0;
  virtual void RunGuiLoopOnce() = 0;

 protected:
  ~FlashObserver() = default;
};

constexpr size_t kFlashErrorTextLength = 256;

// Locks the console's standard input with the build's lock password, when the console can be locked: no key may
// break into programming or the reset that follows it.
void LockConsoleInput();

// Programs the image through the running driver. On failure the error text holds the driver's own (cut to 256
// characters), or "Updating failed!" when there is no driver.
Status UpdateBiosImage(ByteSpan image, FlashObserver& observer, String& errorText);

// The model, version and date the running driver reads from the image it was started from.
struct FlashImageFacts {
  std::string model;
  std::string versionMajor;
  std::string versionMinor;
  std::string date;
};
FlashImageFacts ReadFlashImageFacts(const BoardFlashProtocol& protocol);

}  // namespace foyer
