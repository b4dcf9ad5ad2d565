#include "private/terminal_signals.h"

#include <unistd.h>

#include "hairylark/signals.h"

namespace hairylark {

namespace {

// What the handlers reach. A signal handler can reach its target only
// through a static; these are the ones here, each set by the routing
// object for its lifetime.
struct Routes {
  std::atomic<TerminalSignals*> terminal{nullptr};
  std::atomic<const TerminalSignalRouting::Crash*> crash{nullptr};
};
Routes routes;

constexpr std::size_t kCrashStackBytes = std::size_t{64} * 1024;

void OnResize(int /*signal_number*/) {
  if (TerminalSignals* terminal = routes.terminal.load()) {
    terminal->NoteResize();
  }
}

void OnSuspend(int /*signal_number*/) {
  if (TerminalSignals* terminal = routes.terminal.load()) {
    terminal->NoteSuspend();
  }
}

void OnContinue(int /*signal_number*/) {
  if (TerminalSignals* terminal = routes.terminal.load()) {
    terminal->NoteContinue();
  }
}

// Only async-signal-safe calls: write, tcsetattr, sigaction, raise.
void OnCrash(int signal_number) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  if (const TerminalSignalRouting::Crash* crash = routes.crash.load()) {
    const TerminalRescue& rescue = crash->rescue;
    if (rescue.output_fd >= 0) {
      [[maybe_unused]] const ssize_t written =
          write(rescue.output_fd, rescue.reset.data(), rescue.reset_size);
    }
    if (rescue.modes_fd >= 0) {
      tcsetattr(rescue.modes_fd, TCSANOW, &rescue.modes);
    }
    for (std::size_t index = 0; index < TerminalSignalRouting::kCrashSignals.size(); ++index) {
      if (TerminalSignalRouting::kCrashSignals[index] == signal_number) {
        fallback = crash->previous[index];
      }
    }
    // An ignored crash would come back at once: let it end the program.
    if ((fallback.sa_flags & SA_SIGINFO) == 0 && fallback.sa_handler == SIG_IGN) {
      fallback.sa_handler = SIG_DFL;
    }
  }
  sigaction(signal_number, &fallback, nullptr);
  // Blocked until the handler returns, then taken the course it had before.
  raise(signal_number);
}

}  // namespace

TerminalSignalRouting::TerminalSignalRouting(TerminalSignals& signals, const TerminalRescue& rescue)
    : crash_stack_(kCrashStackBytes) {
  crash_.rescue = rescue;
  routes.terminal.store(&signals);
  routes.crash.store(&crash_);

  // A crash from a stack overflow needs a stack of its own to run on.
  stack_t crash_stack{};
  crash_stack.ss_sp = crash_stack_.data();
  crash_stack.ss_size = crash_stack_.size();
  sigaltstack(&crash_stack, &previous_stack_);
  for (std::size_t index = 0; index < kCrashSignals.size(); ++index) {
    InstallSignalHandler(kCrashSignals[index], OnCrash, crash_.previous[index],
                         SA_ONSTACK | SA_RESETHAND);
  }

  InstallSignalHandler(SIGWINCH, OnResize, previous_resize_);
  InstallSignalHandler(SIGCONT, OnContinue, previous_continue_);
  struct sigaction current {};
  sigaction(SIGTSTP, nullptr, &current);
  suspend_routed_ = (current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_IGN;
  if (suspend_routed_) {
    InstallSignalHandler(SIGTSTP, OnSuspend, previous_suspend_);
  }
}

TerminalSignalRouting::~TerminalSignalRouting() {
  if (suspend_routed_) {
    sigaction(SIGTSTP, &previous_suspend_, nullptr);
  }
  sigaction(SIGCONT, &previous_continue_, nullptr);
  sigaction(SIGWINCH, &previous_resize_, nullptr);
  for (std::size_t index = 0; index < kCrashSignals.size(); ++index) {
    sigaction(kCrashSignals[index], &crash_.previous[index], nullptr);
  }
  sigaltstack(&previous_stack_, nullptr);
  routes.crash.store(nullptr);
  routes.terminal.store(nullptr);
}

void StopForSuspend() {
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction routed {};
  sigaction(SIGTSTP, &stop, &routed);
  sigset_t suspend;
  sigemptyset(&suspend);
  sigaddset(&suspend, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &suspend, nullptr);
  raise(SIGTSTP);  // returns once the program is continued
  sigaction(SIGTSTP, &routed, nullptr);
}

}  // namespace hairylark
