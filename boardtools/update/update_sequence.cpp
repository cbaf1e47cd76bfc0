#include "boardtools/update/update_sequence.h"

#include <cstring>

#include "engine/strings/strings.h"
#include "engine/upcalls.h"
#include "platform/base/format.h"
#include "platform/hardware/access.h"
#include "platform/hardware/clock.h"
#include "platform/protocols/platform_hooks.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "platform/uefi/console.h"
#include "strings/foyer/update.h"

namespace foyer {
namespace {

constexpr Duration kResetDelay = Seconds(5);
constexpr uint16_t kPostCodePort = 0x80;
constexpr uint8_t kStuckCode = 0x55;

// A title of 0 is an empty one.
void Tell(StringId title, StringView text) {
  ShowEngineMessageBox(title != 0 ? OwnText(title) : String(), text, kOkButton);
}

String QuestionText(const FlashImageFacts& facts, bool downloaded) {
  String text;
  if (downloaded) text = OwnText(str::kDownloadSucceeded) + u"\n";
  text += OwnText(str::kBiosInformation);
  text +=
      Format(u"\n  %s%a\n  %s%a%a\n  %s%a", OwnText(str::kModelLabel), facts.model, OwnText(str::kVersionShortLabel),
             facts.versionMajor, facts.versionMinor, OwnText(str::kDateLabel), facts.date);
  return text;
}

Event resetTimer;

}  // namespace

Status RunUpdateSequence(const UpdateRequest& request, UpdatePage& page, SectionOpener& opener) {
  const Status checked = CheckBiosImage(request.image, opener);
  if (Failed(checked)) {
    DebugPrint(u"update: the image check failed: %r", checked);
    // A running driver that refused the image has said it is no BIOS for this board.
    Tell(str::kQikFlashTitle, OwnText(checked == EFI_SECURITY_VIOLATION ? str::kNotProperBios : str::kNotUefiBios));
    return checked;
  }
  auto* protocol = LocateProtocol<BoardFlashProtocol>();
  if (protocol == nullptr || Failed(VerifyImageWithFlashProtocol(request.image, EFI_SUCCESS, *protocol))) {
    DebugPrint(u"update: the image's driver refused the image");
    Tell(str::kQikFlashTitle, OwnText(str::kNotProperBios));
    return EFI_UNSUPPORTED;
  }
  const FlashImageFacts facts = ReadFlashImageFacts(*protocol);
  page.ShowImageFileInfo(facts);
  DebugPrint(u"update: the image of BIOS %a%a passed its checks", facts.versionMajor, facts.versionMinor);
  if (request.ask) {
    const uint8_t answer =
        ShowEngineMessageBox(OwnText(str::kUpdateQuestion), QuestionText(facts, request.downloaded), kYesNoButtons);
    if (answer != kMessageAnswerOk) return EFI_ABORTED;
  }
  if (!request.downloaded) {
    page.ShowChosenName(Format(u"%s%s%a-ZELO-%a%a.CAP", OwnText(str::kFilePathLabel), request.folder, facts.model,
                               facts.versionMajor, facts.versionMinor));
  }
  page.EnterProcessingState(request.recovery);
  page.RunGuiLoopOnce();
  DebugPrint(u"update: programming BIOS %a%a of %a", facts.versionMajor, facts.versionMinor, facts.date);
  String errorText;
  if (const Status status = UpdateBiosImage(request.image, page, errorText); Failed(status)) {
    DebugPrint(u"update: programming failed: %r", status);
    Tell(str::kUpdateFailedTitle, errorText);
    page.RunGuiLoopOnce();
    return status;
  }
  DebugPrint(u"update: programmed");
  FinishSuccessfulUpdate();
}

void ArmResetTimer() {
  auto timer = CreateTimerEvent(TimerType::Relative, kResetDelay,
                                Efi([](EventHandle, void*) { ResetSystem(ResetType::Cold); }), nullptr, TPL_NOTIFY);
  if (timer) resetTimer = std::move(*timer);
}

void FinishSuccessfulUpdate() {
  // The box below may wait for ever: the timer resets the system after 5 seconds all the same.
  ArmResetTimer();
  LockConsoleInput();
  if (SimpleTextInputProtocol* input = System().conIn) input->Reset(input, true);
  const uint64_t armed = NowMicroseconds();
  ShowEngineMessageBox(String(), OwnText(str::kUpdateSucceeded), kOkButton);
  // The console's input is meant to be locked: a key that still answers the box does not cut the wait short.
  while (resetTimer && NowMicroseconds() - armed < kResetDelay.InMicroseconds()) Stall(Milliseconds(10));
  ResetSystem(ResetType::Cold);
  for (;;) hw::WritePort<uint8_t>(kPostCodePort, kStuckCode);
}

namespace {

constexpr uint16_t kHobGuidExtension = 0x0004, kHobCapsule = 0x000B, kHobEndOfList = 0xFFFF;
constexpr size_t kHobHeaderSize = 8;
constexpr VariableName kCapsuleGuidVariable{u"FwUpdCapGuid", "8E99C26B-2C18-44CE-9F89-1D934857CEA2"_guid};
constexpr Guid kDefaultUpdateCapsule = "0C32D15E-7585-53EB-BAA1-1288531C39D9"_guid;
constexpr Guid kRecoveryImageHob = "B9BE87CA-1AA6-4AB4-92DD-068BAA8239A1"_guid;
constexpr size_t kCapsuleHeaderSizeOffset = 16, kCapsuleImageSizeOffset = 24, kCapsuleHeaderMinimum = 28;

template <typename T>
T ReadRaw(const uint8_t* at) {
  T value;
  std::memcpy(&value, at, sizeof(value));
  return value;
}

// Calls visit(type, hob, length) for every hand-off block until it answers true.
template <typename Visit>
void WalkHobs(Visit&& visit) {
  const auto* hob = static_cast<const uint8_t*>(FindConfigurationTable(kHobListGuid));
  while (hob != nullptr) {
    const auto type = ReadRaw<uint16_t>(hob);
    const auto length = ReadRaw<uint16_t>(hob + 2);
    if (type == kHobEndOfList || length < kHobHeaderSize) return;
    if (visit(type, hob, length)) return;
    hob += length;
  }
}

// The firmware capsule inside the update capsule that the firmware handed over; a capsule whose headers do not lie
// inside its length is passed over.
ByteSpan FlashUpdateImage() {
  const Guid wanted = ReadVariableAs<Guid>(kCapsuleGuidVariable).ValueOr(kDefaultUpdateCapsule);
  ByteSpan found;
  WalkHobs([&](uint16_t type, const uint8_t* hob, uint16_t length) {
    constexpr size_t kCapsuleHobSize = kHobHeaderSize + 16;
    if (type != kHobCapsule || length < kCapsuleHobSize) return false;
    const auto base = ReadRaw<uint64_t>(hob + kHobHeaderSize);
    const auto size = ReadRaw<uint64_t>(hob + kHobHeaderSize + 8);
    if (base == 0 || size < kCapsuleHeaderMinimum) return false;
    const auto* capsule = reinterpret_cast<const uint8_t*>(base);
    if (ReadRaw<Guid>(capsule) != wanted) return false;
    const auto headerSize = ReadRaw<uint32_t>(capsule + kCapsuleHeaderSizeOffset);
    if (headerSize >= size || size - headerSize < kCapsuleHeaderMinimum) return false;
    const ByteSpan inner(capsule + headerSize, size - headerSize);
    const auto imageSize = ReadRaw<uint32_t>(inner.data() + kCapsuleImageSizeOffset);
    if (inner.empty() || imageSize == 0 || imageSize > inner.size() ||
        ReadRaw<Guid>(inner.data()) != kFirmwareCapsuleGuid)
      return false;
    found = inner.first(imageSize);
    return true;
  });
  return found;
}

// The image that recovery found, as its hand-off block names it.
ByteSpan RecoveryImage() {
  constexpr size_t kTakenOffset = 32, kPointerOffset = 24, kSizeOffset = 37;
  ByteSpan found;
  WalkHobs([&](uint16_t type, const uint8_t* hob, uint16_t length) {
    if (type != kHobGuidExtension || length < kSizeOffset + sizeof(uint32_t)) return false;
    if (ReadRaw<Guid>(hob + kHobHeaderSize) != kRecoveryImageHob) return false;
    const auto image = ReadRaw<uint64_t>(hob + kPointerOffset);
    const auto size = ReadRaw<uint32_t>(hob + kSizeOffset);
    if (hob[kTakenOffset] == 0 && image != 0) found = ByteSpan(reinterpret_cast<const uint8_t*>(image), size);
    return true;
  });
  return found;
}

}  // namespace

void FlashFromBootModeImage(UpdatePage& page) {
  const uint32_t mode = CurrentBootMode();
  if (mode != kBootOnFlashUpdate && mode != kBootInRecoveryMode) return;
  const ByteSpan image = mode == kBootOnFlashUpdate ? FlashUpdateImage() : RecoveryImage();
  const auto fail = [] { Tell(0, OwnText(str::kUpdateFailed)); };
  if (image.empty()) {
    fail();
    return;
  }
  auto* running = LocateProtocol<BoardFlashProtocol>();
  if (Failed(CheckBiosImage(image)) || (running = LocateProtocol<BoardFlashProtocol>()) == nullptr ||
      Failed(VerifyImageWithFlashProtocol(image, EFI_SUCCESS, *running))) {
    fail();
    return;
  }
  page.ShowImageFileInfo(ReadFlashImageFacts(*running));
  page.EnterProcessingState(mode == kBootInRecoveryMode);
  page.RunGuiLoopOnce();
  String errorText;
  if (Failed(UpdateBiosImage(image, page, errorText))) {
    fail();
    return;
  }
  FinishSuccessfulUpdate();
}

}  // namespace foyer
