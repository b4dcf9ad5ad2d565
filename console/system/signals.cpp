/*
 * Turns process signals into requests on one Interrupts object. SignalRouting publishes that
 * object in a static pointer and installs handlers that only pass the request on; its destructor
 * puts the earlier actions back. The pointer is shared by the whole process, so a second routing
 * object would take it over and clear it on leaving.
 */
#include "hairylark/signals.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>

namespace hairylark {

namespace {

// What the handlers reach. A signal handler can reach its target only
// through a static; this is the one here, set by the routing object for
// its lifetime.
std::atomic<Interrupts*> routed_interrupts{nullptr};

void OnInterrupt(int /*signal_number*/) {
  if (Interrupts* interrupts = routed_interrupts.load()) {
    interrupts->RequestBreak();
  }
}

void OnTerminate(int signal_number) {
  if (Interrupts* interrupts = routed_interrupts.load()) {
    interrupts->RequestTermination(signal_number);
  }
}

}  // namespace

void InstallSignalHandler(int signal_number, void (*handler)(int), struct sigaction& previous,
                          int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal_number, &action, &previous);
}

SignalRouting::SignalRouting(Interrupts& interrupts) {
  // Stored before the handlers go in, so a signal that arrives at once already finds its target.
  routed_interrupts.store(&interrupts);
  InstallSignalHandler(SIGINT, OnInterrupt, previous_interrupt_);
  InstallSignalHandler(SIGTERM, OnTerminate, previous_terminate_);
  InstallSignalHandler(SIGHUP, OnTerminate, previous_hangup_);
  InstallSignalHandler(SIGPIPE, SIG_IGN, previous_pipe_);
}

SignalRouting::~SignalRouting() {
  sigaction(SIGINT, &previous_interrupt_, nullptr);
  sigaction(SIGTERM, &previous_terminate_, nullptr);
  sigaction(SIGHUP, &previous_hangup_, nullptr);
  sigaction(SIGPIPE, &previous_pipe_, nullptr);
  // Cleared last, so that no signal meets a handler of ours that has already lost its target.
  routed_interrupts.store(nullptr);
}

BlockedSignals::BlockedSignals() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous_);
}

BlockedSignals::~BlockedSignals() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void DieBySignal(int signal_number) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  // While blocked, the raised signal would only stay pending.
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal_number);
  // Reached only if the signal did not end the process; SIGTERM (15) would then give status 143.
  _exit(128 + signal_number);
}

}  // namespace hairylark
