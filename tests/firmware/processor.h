#pragma once

#include <functional>
#include <memory>

#include "platform/services/event.h"

namespace foyer::test {

// Runs one program on a stack of its own. It and the test take turns, so nothing ever runs at the same time.
class Processor {
 public:
  void Load(std::function<void()> program);

  // The test's side: lets the program run until the clock reaches the deadline, or it ends.
  void RunUntil(Duration deadline);
  bool Running() const;

  // The program's side. OnIdle hands back when the turn is over, and fails a test whose own call waits for ever.
  void OnIdle(Duration now);
  bool InProgram() const;
  [[noreturn]] void Stop();

  // A program that is still waiting stays so for good.
  void PowerOff();

 private:
  struct Program;

  std::shared_ptr<Program> program_;
  Duration deadline_;
};

}  // namespace foyer::test
