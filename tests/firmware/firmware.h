#pragma once

// A UEFI machine in memory. The driver and the board run on it unchanged: they see a System Table and nothing else.

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "tests/firmware/console.h"
#include "tests/firmware/display.h"
#include "tests/firmware/events.h"
#include "tests/firmware/file_system.h"
#include "tests/firmware/handles.h"
#include "tests/firmware/hii_database.h"
#include "tests/firmware/images.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/memory.h"
#include "tests/firmware/network_boot.h"
#include "tests/firmware/processor.h"
#include "tests/firmware/runtime.h"
#include "tests/firmware/status_log.h"
#include "tests/firmware/tablet.h"
#include "tests/firmware/volume.h"

namespace foyer::test {

// One machine exists at a time. Making it, like rebooting it, gives every global and static variable of the driver
// and the board its initial value again, and attaches them to the machine. What they held stays allocated, so a
// fuzz target makes one machine for all its inputs.
class Firmware {
 public:
  Firmware();
  ~Firmware();

  static Firmware& Current();

  // Power goes off and on. Non-volatile variables, the clock, files and the firmware volume stay; all else is new.
  void Reboot();

  // Calls an image's entry with a new image handle.
  Status StartImage(Status (*entry)(Handle, SystemTable*));

  // Code that waits for the user runs beside the test, the two taking turns. Start runs the program for
  // `settleTime`, or until it returns or resets the machine; RunFor and Press let it go on. Between turns the test
  // may call into the driver. Without a started program they just let time pass.
  void Start(std::function<void()> program);
  void RunFor(Duration time);
  bool RunUntil(const std::function<bool()>& condition, Duration limit = Seconds(60));
  bool Running() const { return processor.Running(); }

  // Each key is read by the program, which then runs for `settleTime`.
  template <typename... Keys>
  void Press(Keys... keys) {
    (PressOne(Key(keys)), ...);
  }
  void Type(StringView text);

  bool WasReset() const { return runtime.LastReset().has_value(); }
  void FailWritesTo(StringView variable, Status status) { runtime.FailWritesTo(variable, status); }

  // A new, empty file system. It is there again after a reboot.
  FileSystem& AddFileSystem(const DevicePath& path);

  SystemTable systemTable{};
  Duration settleTime = Milliseconds(100);

  Processor processor;
  Memory memory;
  // The real-mode area below 1 MiB, where a compatibility support module keeps its texts; bytes never stored read 0.
  std::map<uint64_t, uint8_t> lowMemory;
  Events events;
  Handles handles;
  Images images;
  RuntimeState runtime;
  Keyboard keyboard;
  Console console;
  Display display;
  Tablet tablet;
  HiiDatabase hii;
  Volume volume;
  StatusLog statusLog;
  RamDisks ramDisks;
  NetworkBoot network;

 private:
  void PowerOn();
  void PowerOff();
  void PressOne(Key key);

  BootServices bootServices_{};
  RuntimeServices runtimeServices_{};
  std::vector<std::unique_ptr<FileSystem>> fileSystems_;
};

// The firmware's way to fill a caller's buffer: the size is always set, and too small a buffer stays untouched.
Status AnswerSized(ByteSpan answer, size_t* size, void* buffer);

}  // namespace foyer::test
