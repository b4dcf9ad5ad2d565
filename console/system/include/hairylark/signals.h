#pragma once
// The signals every console program cares about, routed for as long as the
// routing object lives. A handler only notes what a signal asked for; the
// program's thread acts on it. The terminal's own signals (a new size, a
// suspend, a crash) are the terminal's business (console/terminal).

#include <csignal>

#include "hairylark/devices.h"

namespace hairylark {

// SIGINT (Ctrl-C, the break key) raises the break request, SIGTERM and
// SIGHUP ask the program to end, SIGPIPE is ignored so that a closed output
// pipe is an error to handle, not a sudden death.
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

// Routes the signal to the handler, keeping the action it had in
// `previous`. Without SA_RESTART, so that a blocking wait returns and looks
// at what the signal asked for.
void InstallSignalHandler(int signal_number, void (*handler)(int), struct sigaction& previous,
                          int flags = 0);

// Ends the process by the signal it was asked to end by, with the default
// action, so that the parent sees what happened.
[[noreturn]] void DieBySignal(int signal_number);

}  // namespace hairylark
