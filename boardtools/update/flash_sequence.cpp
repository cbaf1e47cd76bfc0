#include "boardtools/update/flash_sequence.h"

#include <vector>

#include "engine/strings/strings.h"
#include "platform/protocols/console.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/services/system.h"
#include "platform/uefi/console.h"
#include "strings/foyer/update.h"
#include "update_settings.h"

namespace foyer {
namespace {

void EFIAPI IgnoreProgress(const FlashProgressRecord*) {}

// The one programming run in progress; the driver's progress calls carry no context of their own.
struct FlashRun {
  FlashObserver* observer;
  uint32_t* remaining;
  uint64_t total;
};
FlashRun* currentRun = nullptr;

void EFIAPI OnFlashProgress(const FlashProgressRecord* record) {
  if (currentRun == nullptr || record == nullptr) return;
  const uint64_t now = currentRun->remaining != nullptr ? *currentRun->remaining : 0;
  if (const auto text = StageText(record->stage)) {
    currentRun->observer->ShowStage(*text);
    currentRun->observer->RunGuiLoopOnce();
  }
  // A counter that rose above its start leaves the bar alone.
  if (now <= currentRun->total) {
    currentRun->observer->ShowProgress(currentRun->total - now, currentRun->total);
    currentRun->observer->RunGuiLoopOnce();
  }
}

void WriteControlWord(BoardFlashProtocol& protocol) {
  FlashImageInfo* info = protocol.info;
  if (info == nullptr) return;
  uint32_t* control = info->control;
  if (control != nullptr) *control = BoardFlashProtocol::kControlWord;
}

std::string TextAt(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

struct RunningDriver {
  Handle handle;
  void* interface;
};

}  // namespace

std::optional<FlashStageText> StageText(uint8_t stage) {
  switch (stage) {
    case 0xE1:
    case 0xE2:
    case 0xE3:
    case 0xF0:
    case 0xF4: return FlashStageText::Processing;
    case 0xF1: return FlashStageText::Area1;
    case 0xF2: return FlashStageText::Area2;
    case 0xF3: return FlashStageText::Area3;
    case 0xF7: return FlashStageText::Area4;
    case 0xF8: return FlashStageText::Area5;
    case 0xFD: return FlashStageText::ClearDatabase;
    default: return std::nullopt;
  }
}

Status VerifyImageWithFlashProtocol(ByteSpan image, Status status, BoardFlashProtocol& protocol) {
  if (IsMisSizedCapsule(image) || protocol.Validate == nullptr) return EFI_UNSUPPORTED;
  WriteControlWord(protocol);
  if (protocol.Validate(image.data(), IgnoreProgress, BoardFlashProtocol::kCallArgument, &protocol) != 0) {
    return EFI_UNSUPPORTED;
  }
  return status;
}

Status CheckBiosImage(ByteSpan image, SectionOpener& opener) {
  // A capsule is judged by the length it claims; bytes beyond it, or missing from it, were never judged.
  if (IsMisSizedCapsule(image)) return EFI_SECURITY_VIOLATION;
  FirmwareImageWalk walk(opener);
  const ByteSpan driver = TRY(FindFlashDriver(walk, image));

  std::vector<RunningDriver> running;
  for (const Handle handle : LocateHandles<BoardFlashProtocol>()) {
    if (void* interface = HandleInterface(handle, BoardFlashProtocol::kGuid).ValueOr(nullptr)) {
      running.push_back({handle, interface});
    }
  }
  // Nothing of the file runs before the driver that is running now has accepted it.
  if (!running.empty()) {
    auto* current = static_cast<BoardFlashProtocol*>(running.front().interface);
    if (Failed(VerifyImageWithFlashProtocol(image, EFI_SUCCESS, *current))) return EFI_SECURITY_VIOLATION;
  }
  for (const RunningDriver& instance : running)
    (void)UninstallInterface(instance.handle, BoardFlashProtocol::kGuid, instance.interface);

  Handle loaded = nullptr;
  Status status = Boot().LoadImage(false, ImageHandle(), nullptr, driver.data(), driver.size(), &loaded);
  if (Succeeded(status)) {
    status = Boot().StartImage(loaded, nullptr, nullptr);
    if (Failed(status)) (void)Boot().UnloadImage(loaded);
  } else if (loaded != nullptr) {
    // A refusal by the image-verification policy may still hand back a handle.
    (void)Boot().UnloadImage(loaded);
  }
  // A driver that started but serves no flash protocol leaves nothing to validate the next file with.
  if (Succeeded(status) && LocateProtocol<BoardFlashProtocol>() == nullptr) status = EFI_NOT_FOUND;
  if (Failed(status)) {
    DebugPrint(u"The flash driver of the image did not start: %r\n", status);
    // A handle that lost its last protocol is gone; such an instance gets a new one.
    for (RunningDriver& instance : running) {
      if (Failed(InstallInterface(instance.handle, BoardFlashProtocol::kGuid, instance.interface))) {
        instance.handle = nullptr;
        (void)InstallInterface(instance.handle, BoardFlashProtocol::kGuid, instance.interface);
      }
    }
  }
  return status;
}

void LockConsoleInput() {
  auto* console = LocateProtocol<ConsoleControlProtocol>();
  if (console == nullptr || console->LockStdIn == nullptr) return;
  if (const Status locked = console->LockStdIn(console, settings::kStdInLockPassword); Failed(locked))
    DebugPrint(u"update: the console's input could not be locked: %r", locked);
}

Status UpdateBiosImage(ByteSpan image, FlashObserver& observer, String& errorText) {
  auto* protocol = LocateProtocol<BoardFlashProtocol>();
  if (protocol == nullptr || protocol->Update == nullptr) {
    errorText = OwnText(str::kUpdatingFailed);
    return EFI_NOT_FOUND;
  }
  LockConsoleInput();
  if (SimpleTextInputProtocol* input = System().conIn) input->Reset(input, false);
  FlashImageInfo* info = protocol->info;
  uint32_t* remaining = info != nullptr ? static_cast<uint32_t*>(info->remaining) : nullptr;
  FlashRun run{&observer, remaining, remaining != nullptr ? *remaining : 0u};
  currentRun = &run;
  observer.ShowProgress(0, run.total);
  observer.RunGuiLoopOnce();
  WriteControlWord(*protocol);
  const uint64_t answer = protocol->Update(image.data(), OnFlashProgress, BoardFlashProtocol::kCallArgument);
  currentRun = nullptr;
  if (answer != 0) {
    const char* text = info != nullptr ? static_cast<const char*>(info->errorText) : nullptr;
    errorText = ToUcs2(TextAt(text)).substr(0, kFlashErrorTextLength - 1);
    return EFI_UNSUPPORTED;
  }
  Stall(Milliseconds(500));
  return EFI_SUCCESS;
}

FlashImageFacts ReadFlashImageFacts(const BoardFlashProtocol& protocol) {
  const FlashImageInfo* info = protocol.info;
  if (info == nullptr) return {};
  return {TextAt(info->model), TextAt(info->versionMajor), TextAt(info->versionMinor), TextAt(info->buildDate)};
}

}  // namespace foyer
