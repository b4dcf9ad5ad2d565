#pragma once
// The terminal's own signals, routed for as long as the routing object
// lives: a new size, a suspend and a resume are noted for the program's
// thread; a crash gives the terminal back from the handler itself.

#include <termios.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <vector>

namespace hairylark {

// What the terminal's signals asked for: a new size (SIGWINCH), a suspend
// (SIGTSTP, Ctrl-Z) and a resume (SIGCONT). Lock-free, for the handlers.
class TerminalSignals {
 public:
  void NoteResize() noexcept { resized_.store(true); }
  void NoteSuspend() noexcept { suspend_.store(true); }
  void NoteContinue() noexcept { continued_.store(true); }
  bool TakeResize() noexcept { return resized_.exchange(false); }
  bool TakeSuspend() noexcept { return suspend_.exchange(false); }
  bool TakeContinue() noexcept { return continued_.exchange(false); }

 private:
  std::atomic<bool> resized_{false};
  std::atomic<bool> suspend_{false};
  std::atomic<bool> continued_{false};
};

// How a crash handler gives the terminal back, prepared beforehand, since
// a handler may neither allocate nor lock: the bytes that reset the screen
// and the terminal's own modes.
struct TerminalRescue {
  int output_fd = -1;  // -1: nothing to write
  std::array<char, 32> reset{};
  std::size_t reset_size = 0;
  int modes_fd = -1;  // -1: no modes to restore
  termios modes{};
};

// While it lives: SIGWINCH, SIGTSTP and SIGCONT are noted in `signals`, and
// SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT give the terminal back as
// `rescue` says and then take the course they would have taken. A SIGTSTP
// that was ignored at start stays ignored. One routing exists at a time.
class TerminalSignalRouting {
 public:
  TerminalSignalRouting(TerminalSignals& signals, const TerminalRescue& rescue);
  ~TerminalSignalRouting();

  TerminalSignalRouting(const TerminalSignalRouting&) = delete;
  TerminalSignalRouting& operator=(const TerminalSignalRouting&) = delete;

  static constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

  // What a crash handler reaches: the rescue and the actions to fall back on.
  struct Crash {
    TerminalRescue rescue;
    std::array<struct sigaction, kCrashSignals.size()> previous{};
  };

 private:
  Crash crash_;
  struct sigaction previous_resize_ {};
  struct sigaction previous_suspend_ {};
  struct sigaction previous_continue_ {};
  bool suspend_routed_ = false;
  std::vector<char> crash_stack_;
  stack_t previous_stack_{};
};

// Stops the program as SIGTSTP's own action does, until SIGCONT comes;
// then SIGTSTP is routed as before.
void StopForSuspend();

}  // namespace hairylark
