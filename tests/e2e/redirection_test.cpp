// The console with standard input and output redirected, as processes:
// printed lines go out as CP437 bytes ending in CR LF and nothing else,
// each input byte is a key, and every end has exit status 0.

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/child_process.h"

namespace hairylark::testing {
namespace {

struct ProbeRun {
  std::string output;
  int status = -1;  // exit status, or 128 + the signal that ended it
};

// Runs the probe with its standard input and output pipes. `input` is
// written and the input closed (unless keep_input_open); once `marker`
// shows in the output, `signal_number` is sent.
ProbeRun RunProbe(const std::string& ending, const std::string& input,
                  const std::string& marker = "", int signal_number = 0,
                  bool keep_input_open = false) {
  ChildOptions options;
  options.argv = {CONSOLE_PROBE_PATH, ending};
  ChildProcess child(options);
  child.Write(input);
  if (!keep_input_open) {
    child.CloseInput();
  }
  if (signal_number != 0 && child.ReadUntil([&](const std::string& output) {
        return output.find(marker) != std::string::npos;
      })) {
    child.Signal(signal_number);
  }
  ProbeRun run;
  run.output = child.ReadToEnd();
  child.CloseInput();
  child.Signal(SIGKILL);  // if it is still there, the test has failed already
  run.status = child.Wait();
  return run;
}

std::string Fixture(const std::string& output) {
  const std::size_t pid = output.find("PID ");
  const std::size_t pid_end = output.find("\r\n", pid);
  std::string fixture = "GLYPHS:\r\n";
  fixture += std::string("\x01\x7f\xdb\xdc\xdf\xb0\xb1\xc4\xc3\xb4\xf8\x10\x11", 13) +
             std::string(1, '\0') +
             "\xff"
             "E\r\n";
  for (char letter = 'A'; letter <= 'P'; ++letter) {
    fixture += std::string(1, letter) + "\r\n";
  }
  for (int cell = 0; cell < 8; ++cell) {
    fixture += "B\r\n";
  }
  fixture += "\xdb\xdb\r\n\xdb\xdb\r\nZ\r\n";
  fixture += output.substr(pid, pid_end + 2 - pid);
  fixture += "R\r\nKEYS:\r\n";
  return fixture;
}

TEST(RedirectionTest, OutputIsThePrintedBytesLineByLineInCrLfAndNothingElse) {
  const ProbeRun run = RunProbe("normal", "ab\x1b\x7fq");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, Fixture(run.output) +
                            "61 \r\n"
                            "61 62 \r\n"
                            "61 62 1B \r\n"
                            "61 62 1B 7F \r\n"
                            "61 62 1B 7F 71 \r\n"
                            "ENDING normal\r\n");
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "no escape sequences";
}

TEST(RedirectionTest, TheEndOfInputEndsTheProgramWithStatus0) {
  const ProbeRun some = RunProbe("normal", "ab");
  EXPECT_EQ(some.status, 0);
  EXPECT_EQ(some.output, Fixture(some.output) + "61 \r\n61 62 \r\n");

  const ProbeRun none = RunProbe("normal", "");
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.output, Fixture(none.output));
}

TEST(RedirectionTest, AFatalErrorReportGoesToTheOutputWithoutAPrompt) {
  const ProbeRun run = RunProbe("fatal", "q");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.substr(run.output.find("ENDING fatal")),
            "ENDING fatal\r\n\r\nIllegal function call in line No line number in module PROBE"
            "    at address 1234:0042\r\n");
}

TEST(RedirectionTest, ABreakEndsWithStatus0AndATerminationSignalByThatSignal) {
  const ProbeRun broken = RunProbe("pause", "q", "ENDING pause", SIGINT);
  EXPECT_EQ(broken.status, 0);
  EXPECT_EQ(broken.output.substr(broken.output.find("ENDING pause")), "ENDING pause\r\n*Break*");

  const ProbeRun terminated = RunProbe("normal", "", "KEYS:", SIGTERM, /*keep_input_open=*/true);
  EXPECT_EQ(terminated.status, 128 + SIGTERM);
  const ProbeRun hung_up = RunProbe("pause", "q", "ENDING pause", SIGHUP);
  EXPECT_EQ(hung_up.status, 128 + SIGHUP);
}

TEST(RedirectionTest, ClosedOutputAndErrorStreamsTakeNoFileOfTheProgram) {
  // With standard output and error closed, the WAV file opened at start
  // would be descriptor 1, and the printed lines and the warning about the
  // bad setting would go into it.
  char folder[] = "/tmp/hairylark-closed-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string wav = std::string(folder) + "/tune.wav";
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(keys[0], STDIN_FILENO);
    close(keys[0]);
    close(keys[1]);
    close(STDOUT_FILENO);
    close(STDERR_FILENO);
    setenv("HAIRYLARK_AUDIO", ("wav:" + wav).c_str(), 1);
    setenv("HAIRYLARK_COLOUR", "no-such-mode", 1);
    execl(CONSOLE_PROBE_PATH, CONSOLE_PROBE_PATH, "normal", nullptr);
    _exit(127);
  }
  close(keys[0]);
  ASSERT_EQ(write(keys[1], "abq", 3), 3);
  close(keys[1]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream file(wav, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.size(), 44U) << "a WAV header and no sound: " << bytes.substr(0, 80);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  std::remove(wav.c_str());
  rmdir(folder);
}

}  // namespace
}  // namespace hairylark::testing
