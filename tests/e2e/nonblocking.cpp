// Runs a program with its standard input and output non-blocking, as a
// program before it may leave a terminal (the flag belongs to the open
// terminal, which every program started on it shares).
//
//   nonblocking PROGRAM [ARGUMENT...]

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: nonblocking PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) {
      fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    }
  }
  execv(argv[1], argv + 1);
  return 127;
}
