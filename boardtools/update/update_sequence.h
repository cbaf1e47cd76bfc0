#pragma once

// The one sequence that decides whether a BIOS image in memory is programmed, for a file from a drive and for a
// download alike: the image's flash driver is checked and started, the driver validates the image, the user sees what
// it is and confirms, the driver programs it while the page shows the stage and the progress, and the system resets.

#include "boardtools/update/flash_sequence.h"

namespace foyer {

// What the sequence shows on the page that runs it.
class UpdatePage : public FlashObserver {
 public:
  // The File Info panel: what the validated image is.
  virtual void ShowImageFileInfo(const FlashImageFacts& facts) = 0;
  // The path line, once the user has confirmed.
  virtual void ShowChosenName(StringView name) = 0;
  // The processing state: the status text, the bar, no Help panel.
  virtual void EnterProcessingState(bool recovery) = 0;

 protected:
  ~UpdatePage() = default;
};

struct UpdateRequest {
  ByteSpan image;
  String folder;            // what the path line names the image in
  bool downloaded = false;  // the question says so, and the path line stays
  bool ask = true;          // the boot-mode path programs without asking
  bool recovery = false;    // boot mode 32
};

// Returns only when nothing was programmed or programming failed, after telling the user why; a success resets the
// system. `opener` opens the image's compressed and GUID-defined sections.
Status RunUpdateSequence(const UpdateRequest& request, UpdatePage& page,
                         SectionOpener& opener = FirmwareSectionOpener());

// A timer at TPL_NOTIFY that resets the system cold in 5 seconds, whatever the page is waiting for.
void ArmResetTimer();

// After a success: a timer that resets the system in 5 seconds whatever happens, the final box, and the reset.
[[noreturn]] void FinishSuccessfulUpdate();

// The unattended path of the flash-update (18) and recovery (32) boot modes: the image the firmware handed over is
// programmed without a question. Returns at once in any other boot mode, and after telling of a failure.
void FlashFromBootModeImage(UpdatePage& page);

}  // namespace foyer
