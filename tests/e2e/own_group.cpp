// Runs a program as a shell with job control runs a job: in a process
// group of its own that has the terminal, while this process waits for it
// to end, so that Ctrl-Z stops it (SIGTSTP) and a SIGCONT goes on with it,
// as `fg` does. (The tests' shell has no job control of its own.)
//
//   own_group PROGRAM [ARGUMENT...]
//
// Exits with the program's exit status, or 128 + n after its death by
// signal n.

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace {

void GiveTerminalTo(pid_t group) {
  std::signal(SIGTTOU, SIG_IGN);
  tcsetpgrp(STDIN_FILENO, group);
  std::signal(SIGTTOU, SIG_DFL);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: own_group PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    GiveTerminalTo(getpid());
    execv(argv[1], argv + 1);
    _exit(127);
  }
  setpgid(child, child);
  GiveTerminalTo(child);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  GiveTerminalTo(getpgrp());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
