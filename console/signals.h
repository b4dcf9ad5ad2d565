#pragma once
// Routes the signals a console program cares about to its Interrupts for as
// long as the object lives: SIGINT (Ctrl-C, the break key) raises the break
// request, SIGTERM and SIGHUP ask the program to end, SIGPIPE is ignored so
// that a closed output pipe is an error to handle, not a sudden death.

#include <csignal>

#include "console/devices.h"

namespace hairylark {

class SignalRouting {
 public:
  explicit SignalRouting(Interrupts& interrupts);
  ~SignalRouting();

  SignalRouting(const SignalRouting&) = delete;
  SignalRouting& operator=(const SignalRouting&) = delete;

 private:
  struct sigaction previous_interrupt_{};
  struct sigaction previous_terminate_{};
  struct sigaction previous_hangup_{};
  struct sigaction previous_pipe_{};
};

// Blocks every signal in the calling thread for as long as it lives. A
// thread started meanwhile keeps the mask, so signals reach the program's
// own thread, whose waits they are meant to interrupt.
class BlockedSignals {
 public:
  BlockedSignals();
  ~BlockedSignals();

  BlockedSignals(const BlockedSignals&) = delete;
  BlockedSignals& operator=(const BlockedSignals&) = delete;

 private:
  sigset_t previous_{};
};

// Ends the process by the signal it was asked to end by, with the default
// action, so that the parent sees what happened.
[[noreturn]] void DieBySignal(int signal_number);

}  // namespace hairylark
