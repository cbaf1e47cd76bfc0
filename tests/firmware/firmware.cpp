/*
 * Builds an in-memory UEFI machine for tests and moves its time on. The constructor and Reboot go
 * through PowerOn, which makes blank service tables, lets each part fill in its calls, resets and
 * attaches the code under test, and then starts the devices. Calls that arrive through those
 * tables find their machine by Firmware::Current(), so one must exist for as long as they can be
 * made. Start, RunFor, RunUntil and the key presses share the clock in `events` and give a started
 * program its turns on `processor`.
 */
#include "tests/firmware/firmware.h"

#include <zlib.h>

#include <algorithm>

#include "platform/services/protocol.h"
#include "tests/firmware/image_data.h"

namespace foyer::test {
namespace {

constexpr uint32_t kUefiRevision = 2 << 16 | 70;
constexpr Duration kLongestUnreadKey = Seconds(30);

Firmware* current = nullptr;

String Folded(const char16_t* text) {
  String folded(text);
  std::transform(folded.begin(), folded.end(), folded.begin(), ToUpperAscii);
  return folded;
}

// "*" stands for any run of characters, "?" for one, "[a-z]" for one of a set; case is ignored.
bool MatchesPattern(StringView text, StringView pattern) {
  if (pattern.empty()) return text.empty();
  if (pattern[0] == u'*') {
    for (size_t skip = 0; skip <= text.size(); ++skip) {
      // The rest of the pattern is tried after each possible run, the empty one first. For "*.efi"
      // and "BOOT.EFI" that fails until skip is 4, where ".EFI" is left.
      if (MatchesPattern(text.substr(skip), pattern.substr(1))) return true;
    }
    return false;
  }
  if (text.empty()) return false;
  const char16_t c = ToUpperAscii(text[0]);
  if (pattern[0] == u'[') {
    const size_t close = pattern.find(u']');
    if (close == StringView::npos) return false;
    bool inSet = false;
    for (size_t i = 1; i < close; ++i) {
      // A dash makes a range only with a character after it inside the brackets. In "[a-]" close
      // is 3, so at i = 1 the test 3 < 3 fails and both "a" and "-" stand for themselves.
      const bool range = i + 2 < close && pattern[i + 1] == u'-';
      const char16_t low = ToUpperAscii(pattern[i]), high = range ? ToUpperAscii(pattern[i + 2]) : low;
      inSet |= c >= low && c <= high;
      if (range) i += 2;
    }
    return inSet && MatchesPattern(text.substr(1), pattern.substr(close + 1));
  }
  return (pattern[0] == u'?' || ToUpperAscii(pattern[0]) == c) && MatchesPattern(text.substr(1), pattern.substr(1));
}

// It knows the case of ASCII letters only.
constexpr UnicodeCollationProtocol kCollation{
    .StriColl = Efi([](auto*, const char16_t* a, const char16_t* b) { return Folded(a).compare(Folded(b)); }),
    .MetaiMatch = Efi([](auto*, const char16_t* text, const char16_t* pattern) {
      return Boolean{MatchesPattern(ViewOf(text), ViewOf(pattern))};
    }),
    .StrLwr = Efi([](auto*, char16_t* text) { std::transform(text, text + ViewOf(text).size(), text, ToLowerAscii); }),
    .StrUpr = Efi([](auto*, char16_t* text) { std::transform(text, text + ViewOf(text).size(), text, ToUpperAscii); }),
    .supportedLanguages = "en"};

}  // namespace

Firmware::Firmware() {
  if (current != nullptr) Panic("there is already a machine");
  // Set before PowerOn, because parts installing their protocols there already call services that
  // look up Current().
  current = this;
  PowerOn();
}

Firmware::~Firmware() {
  PowerOff();
  current = nullptr;
}

Firmware& Firmware::Current() {
  if (current == nullptr) Panic("there is no machine");
  return *current;
}

void Firmware::Reboot() {
  PowerOff();
  PowerOn();
}

Status Firmware::StartImage(Status (*entry)(Handle, SystemTable*)) {
  return entry(images.NewImageHandle(), &systemTable);
}

void Firmware::Start(std::function<void()> program) {
  processor.Load(std::move(program));
  RunFor(settleTime);
}

void Firmware::RunFor(Duration time) {
  // Noted before the turn, since the program may return during it. Only a call that began without
  // a program moves the clock itself.
  const bool wasRunning = Running();
  processor.RunUntil({events.Now().ticks + time.ticks});
  if (!wasRunning && !WasReset()) events.Advance(time);
}

bool Firmware::RunUntil(const std::function<bool()>& condition, Duration limit) {
  const uint64_t end = events.Now().ticks + limit.ticks;
  while (!condition()) {
    // The condition is tested first, so one that already holds succeeds even after a reset or with
    // a limit of zero. The last step may pass the end by up to one idleStep.
    if (WasReset() || events.Now().ticks >= end) return false;
    RunFor(events.idleStep);
  }
  return true;
}

void Firmware::Type(StringView text) {
  for (const char16_t character : text) PressOne(character);
}

FileSystem& Firmware::AddFileSystem(const DevicePath& path) {
  FileSystem& fileSystem = *fileSystems_.emplace_back(std::make_unique<FileSystem>(path));
  fileSystem.PowerOn();
  return fileSystem;
}

void Firmware::PowerOn() {
  bootServices_ = {.header = {.revision = kUefiRevision, .headerSize = sizeof(BootServices)}};
  runtimeServices_ = {.header = {.revision = kUefiRevision, .headerSize = sizeof(RuntimeServices)}};
  systemTable = {.header = {.revision = kUefiRevision, .headerSize = sizeof(SystemTable)},
                 .firmwareVendor = u"In-memory firmware",
                 .runtimeServices = &runtimeServices_,
                 .bootServices = &bootServices_};
  bootServices_.CalculateCrc32 = Efi([](const void* data, size_t size, uint32_t* crc) {
    if (data == nullptr || size == 0) return EFI_INVALID_PARAMETER;
    *crc = static_cast<uint32_t>(crc32_z(0, static_cast<const uint8_t*>(data), size));
    return EFI_SUCCESS;
  });
  memory.PowerOn(bootServices_);
  events.PowerOn(bootServices_);
  handles.PowerOn(systemTable);
  images.PowerOn(bootServices_);
  runtime.PowerOn(runtimeServices_);

  // The reload must precede the attachment, which it would otherwise wipe out. The devices follow,
  // as their protocols are installed through the attached services.
  ReloadImageData();
  AttachToFirmware(nullptr, &systemTable);

  statusLog.PowerOn();
  keyboard.PowerOn(systemTable);
  console.PowerOn(systemTable);
  display.PowerOn(systemTable);
  tablet.PowerOn();
  hii.PowerOn();
  volume.PowerOn();
  InstallProtocol(kCollation);
  ramDisks.PowerOn();
  for (const auto& fileSystem : fileSystems_) fileSystem->PowerOn();
}

void Firmware::PowerOff() {
  processor.PowerOff();
  network.PowerOff();
  ramDisks.PowerOff();
  runtime.PowerOff();
  images.PowerOff();
  handles.PowerOff();
  events.PowerOff();
  memory.PowerOff();
}

void Firmware::PressOne(Key key) {
  keyboard.Queue(key);
  if (!Running()) return;
  RunUntil([this] { return keyboard.Waiting() == 0 || !Running(); }, kLongestUnreadKey);
  RunFor(settleTime);
}

Status AnswerSized(ByteSpan answer, size_t* size, void* buffer) {
  // The size is overwritten before the test, which uses the old value. With 24 bytes to give, a
  // caller offering 8 gets "too small" and 24 to retry with; one offering 32 gets the bytes and
  // 24.
  if (std::exchange(*size, answer.size()) < answer.size()) return EFI_BUFFER_TOO_SMALL;
  if (buffer == nullptr && !answer.empty()) return EFI_INVALID_PARAMETER;
  CopyBytes(MutableBytesAt(buffer, answer.size()), answer);
  return EFI_SUCCESS;
}

}  // namespace foyer::test
