/*
 * Runs a program on a thread of its own in strict alternation with the test, and stands in for the
 * CPU instructions that the code under test uses. RunUntil gives the program its turn and blocks;
 * OnIdle, Stop or the program's end gives the turn back. Because one side is always blocked while
 * a program runs, the state they share needs no lock. The cpu functions answer from the simulated
 * clock and low memory of the current Firmware.
 */
#include "tests/firmware/processor.h"

#include <semaphore.h>

#include <thread>

#include "platform/hardware/clock.h"
#include "platform/hardware/cpu.h"
#include "tests/firmware/firmware.h"

namespace foyer {
namespace test {
namespace {

constexpr Duration kLongestDirectWait = Seconds(3600);

// Set once on the program's thread, which is how InProgram tells the two sides apart.
thread_local bool inProgram = false;

class Turn {
 public:
  Turn() { sem_init(&semaphore_, 0, 0); }
  void Give() { sem_post(&semaphore_); }
  // sem_wait also returns when a signal interrupts it, which must not count as a turn.
  void Await() {
    while (sem_wait(&semaphore_) != 0) continue;
  }

 private:
  sem_t semaphore_;
};

}  // namespace

struct Processor::Program {
  Turn programTurn, testTurn;
  bool ended = false;
};

void Processor::Load(std::function<void()> program) {
  if (Running()) Panic("a program is already running");
  program_ = std::make_shared<Program>();
  // The thread holds its own reference to the state, so its semaphores survive a PowerOff that
  // drops program_. Nothing of the program runs before the first RunUntil.
  std::thread([state = program_, program = std::move(program)] {
    inProgram = true;
    state->programTurn.Await();
    program();
    state->ended = true;
    state->testTurn.Give();
  }).detach();
}

void Processor::RunUntil(Duration deadline) {
  deadline_ = deadline;
  if (!Running()) return;
  program_->programTurn.Give();
  program_->testTurn.Await();
}

bool Processor::Running() const { return program_ && !program_->ended; }

void Processor::OnIdle(Duration now) {
  if (now.ticks < deadline_.ticks) return;
  if (InProgram()) {
    // The reference is taken before waiting, since program_ may be replaced while this thread is
    // blocked.
    Program& program = *program_;
    program.testTurn.Give();
    program.programTurn.Await();
  } else if (now.ticks - deadline_.ticks > kLongestDirectWait.ticks) {
    Panic("waited an hour for the user: queue the keys first, or use Firmware::Start");
  }
}

bool Processor::InProgram() const { return inProgram; }

// Marks the program as ended, then blocks its thread for good: the stack is not unwound, so no
// destructors run.
void Processor::Stop() {
  Program& program = *program_;
  program.ended = true;
  program.testTurn.Give();
  for (;;) program.programTurn.Await();
}

void Processor::PowerOff() { *this = {}; }

}  // namespace test

void Panic(const char* message) {
  std::fprintf(stderr, "Foyer stopped: %s\n", message);
  __builtin_trap();
}

// The instructions of a machine that has a clock, an ACPI timer and nothing else on its buses.
namespace cpu {
namespace {

constexpr uint16_t kEmulatorAcpiTimerPort = 0x608;
constexpr uint64_t kCyclesPerTick = 100;
constexpr uint64_t kLowMemoryEnd = 0x100000;

}  // namespace

uint32_t In(uint16_t port, size_t) {
  if (port != kAcpiTimerPort && port != kEmulatorAcpiTimerPort) return UINT32_MAX;
  // Multiplying before dividing keeps fractions of a second; the cast lets the count wrap at 32
  // bits.
  return static_cast<uint32_t>(test::Firmware::Current().events.Now().ticks * kAcpiTimerHertz / Seconds(1).ticks);
}

void Out(uint16_t, size_t, uint32_t) {}
// Only the real-mode area is memory; everything above reads as a bus with nothing on it.
uint64_t Load(uint64_t address, size_t width) {
  // Four bytes at 0xFFFFC end exactly at the limit and are read; at 0xFFFFD the whole access reads
  // as all ones.
  if (address + width > kLowMemoryEnd) return UINT64_MAX;
  const auto& memory = test::Firmware::Current().lowMemory;
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) {
    const auto byte = memory.find(address + i);
    // Little-endian: 0x34 followed by 0x12 gives 0x1234. A byte that was never stored reads as
    // zero.
    if (byte != memory.end()) value |= uint64_t{byte->second} << (8 * i);
  }
  return value;
}

void Store(uint64_t address, size_t width, uint64_t value) {
  if (address + width > kLowMemoryEnd) return;
  auto& memory = test::Firmware::Current().lowMemory;
  for (size_t i = 0; i < width; ++i) memory[address + i] = static_cast<uint8_t>(value >> (8 * i));
}
uint64_t ReadMsr(uint32_t) { return 0; }
void WriteMsr(uint32_t, uint64_t) {}
uint64_t ReadTimeStampCounter() { return test::Firmware::Current().events.ReadClock().ticks * kCyclesPerTick; }
uint64_t MaskInterrupts() { return 0; }
void RestoreInterrupts(uint64_t) {}

void Halt() {
  for (;;) Stall(Seconds(1));
}

}  // namespace cpu
}  // namespace foyer
