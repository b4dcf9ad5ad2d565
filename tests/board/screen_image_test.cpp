// Loading the board picture from real files, each case in a directory of
// its own: what the screen holds afterwards, the report the program gives,
// and, run as a real process, its output and exit status.

#include "board/screen_image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/board.h"
#include "hairylark/simulated.h"
#include "tests/board/board_test_support.h"

namespace hairylark::testing {
namespace {

using board::ScreenImageHeader;

// The simulated machine's times are in nanoseconds; this lets the tests write them in
// milliseconds.
constexpr std::int64_t kMs = kNanosPerMilli;
// B000:8000 is the same real-mode address as B800:0000, since 0xB0000 + 0x8000 = 0xB8000. The
// tests expect nothing to land even so: the segment itself has to match.
constexpr std::uint16_t kOtherSegment = 0xB000;

const std::string kTitleOutput =
    "HairyLark Software Presents:  \r\nOne-Player Flipsie\r\nPress Any Key . . .\r\n";
const std::string kHeadingOutput = "HAIRYLARK SOFTWARE:  FLIPSIE\r\n";

std::string Report(std::string_view message, std::string_view address) {
  return std::string(message) + " in line No line number in module FLIPSIE  at address " +
         std::string(address);
}

// The cell buffer as FLIPSIE's clear leaves it: blanks in colour 15 on 0.
std::string ClearedScreen() {
  std::string bytes;
  for (int cell = 0; cell < kCellCount; ++cell) {
    bytes += "\x20\x0F";
  }
  return bytes;
}

// The bytes must end within the screen, or replace would make the string longer. Callers cut the
// pattern themselves: 160 bytes at 3840, 3999 bytes at 1.
std::string Overlay(std::string screen, std::size_t address, const std::string& bytes) {
  screen.replace(address, bytes.size(), bytes);
  return screen;
}

std::string ScreenBytes(const Screen& screen) {
  std::string bytes;
  for (int address = 0; address < kScreenBytes; ++address) {
    bytes.push_back(static_cast<char>(screen.Byte(address)));
  }
  return bytes;
}

// Two seeds give two pictures that can be told apart, which shows which of several files was
// loaded. The default seed matches PatternBytes(4000).
std::string FullImage(int seed = 0, std::uint8_t mark = board::kScreenImageMark) {
  return ScreenImageFile({.mark = mark, .length = 4000}, PatternBytes(4000, seed));
}

// FLIPSIE on a simulated machine with standard input and output redirected,
// as the process runs below: the title key, then the input ends.
struct BoardRun {
  EndReason end = EndReason::kNormal;
  std::string output;
  std::string screen;  // the 4000 bytes of the cell buffer at the end
};

// The x gets past the title page's key prompt. With nothing typed after it, a run that shows the
// board stops at its next read with kEndOfInput.
BoardRun RunBoardSimulated() {
  SimulatedMachine machine(
      {.module_name = "FLIPSIE", .output_redirected = true, .input_redirected = true});
  machine.keys.Type("x");
  const ProgramEnd end = machine.Run(board::RunBoard);
  return BoardRun{end.reason, machine.output.Text(), ScreenBytes(machine.console.screen())};
}

// Packs a run into one string so that it can cross InChild's pipe: one byte for the reason,
// exactly 4000 for the screen, and the output last. The fixed sizes make a separator unnecessary,
// and none would do, as the screen may hold any byte.
std::string Serialise(const BoardRun& run) {
  return std::string(1, static_cast<char>(run.end)) + run.screen + run.output;
}
BoardRun Deserialise(const std::string& text) {
  // The members are in a different order from the packed text: the output starts at byte 4001, the
  // screen at byte 1.
  return BoardRun{static_cast<EndReason>(text.at(0)), text.substr(1 + kScreenBytes),
                  text.substr(1, kScreenBytes)};
}

// What a case's setup may use. The locks stay held until ExpectCase returns; there the CaseSetup
// is declared after the directory and so is destroyed first, which ends the lock holders before
// their file is removed.
struct CaseSetup {
  CaseDirectory& directory;
  std::vector<std::unique_ptr<LockHolder>> locks;

  void Lock(const char* name, LockHolder::Kind kind) {
    locks.push_back(std::make_unique<LockHolder>(name, kind));
    // A failed ASSERT returns from this function only, so ExpectCase has to ask for fatal failures
    // before it goes on.
    ASSERT_TRUE(locks.back()->Holding()) << "the other process could not take its lock";
  }
};

// One arrangement of files and what must follow from it. The setup runs with a fresh directory as
// the current one, so it can use bare file names.
struct LoadCase {
  const char* name;
  std::function<void(CaseSetup&)> setup;
  std::optional<std::string> report;  // nullopt: the board is shown
  std::string screen;                 // the cell buffer after the load
};

// Runs the same files through FLIPSIE twice, on the simulated machine and as a real process, and
// expects the same output from both. Only the simulated run can show the cell buffer and the end
// reason.
void ExpectCase(const LoadCase& c, bool unprivileged) {
  SCOPED_TRACE(c.name);
  CaseDirectory directory;
  CaseSetup setup{directory, {}};
  c.setup(setup);
  // The flag belongs to the whole test, so after one failed setup the later cases of the same test
  // stop here too.
  if (::testing::Test::HasFatalFailure()) {
    return;
  }
  const std::string expected_output =
      kTitleOutput + (c.report ? "\r\n" + *c.report + "\r\n" : kHeadingOutput);

  std::optional<BoardRun> run;
  std::optional<ProcessResult> process;
  // Root may read a file whatever its mode, so a permission case means something only with root's
  // rights dropped. The simulated run then happens in a child and comes back as text.
  if (unprivileged) {
    const std::optional<std::string> text =
        RunAsUnprivileged([] { return Serialise(RunBoardSimulated()); });
    if (!text) {
      GTEST_SKIP() << "cannot drop root's rights here";
    }
    run = Deserialise(*text);
    process = RunProcessAsUnprivileged({FLIPSIE_PATH}, "x");
  } else {
    run = RunBoardSimulated();
    process = RunProcess({FLIPSIE_PATH}, "x");
  }
  // A board that is shown leads on to the move loop, which ends when the input does; a report is a
  // fatal error.
  EXPECT_EQ(run->end, c.report ? EndReason::kFatalError : EndReason::kEndOfInput);
  EXPECT_EQ(run->output, expected_output);
  EXPECT_TRUE(run->screen == c.screen) << "the cell buffer differs";
  // Comes after the simulated run's checks, so those still count when the program itself can't be
  // run as that user.
  if (!process) {
    GTEST_SKIP() << "the user without root's rights may not run " FLIPSIE_PATH;
  }
  // The process exits with 0 after a report as well, so only its output tells the two outcomes
  // apart.
  EXPECT_EQ(process->exit_status, 0);
  EXPECT_EQ(process->output, expected_output);
}

// The address tells which step failed: 0201 for opening, 0202 for the head, 0203 for the data.
// Both short files give the same message, so the address is the only difference between them.
const std::string kNotFound = Report("File not found", "0B02:0201");
const std::string kLocked = Report("Permission denied", "0B02:0201");
const std::string kRefused = Report("Path/File access error", "0B02:0201");
const std::string kNoPath = Report("Path not found", "0B02:0201");
const std::string kShortHead = Report("Bad file mode", "0B02:0202");
const std::string kShortData = Report("Bad file mode", "0B02:0203");

void Write(const char* name, const std::string& bytes) {
  WriteFile(name, bytes);
}

// Covers opening, locking, short files, placement and name matching. A failed open leaves the
// cleared screen, while data that arrived before a failure stays visible.
TEST(LoadScreenImageTest, CasesOnRealFiles) {
  const std::string cleared = ClearedScreen();
  const std::string full = Overlay(cleared, 0, PatternBytes(4000));
  const LoadCase cases[] = {
      {"missing file", [](CaseSetup&) {}, kNotFound, cleared},
      {"a directory named GAMEGRID.FIG",
       [](CaseSetup&) { std::filesystem::create_directory("GAMEGRID.FIG"); }, kRefused, cleared},
      {"a FIFO named GAMEGRID.FIG (refused, not waited on)",
       [](CaseSetup&) { ASSERT_EQ(mkfifo("GAMEGRID.FIG", 0644), 0); }, kRefused, cleared},
      {"an exclusive flock held by another process",
       [](CaseSetup& s) {
         // The file has to exist before the lock is taken, because the holder opens it without
         // creating it.
         Write("GAMEGRID.FIG", FullImage());
         s.Lock("GAMEGRID.FIG", LockHolder::Kind::kFlockExclusive);
       },
       kLocked, cleared},
      {"a write record lock held by another process",
       [](CaseSetup& s) {
         Write("GAMEGRID.FIG", FullImage());
         s.Lock("GAMEGRID.FIG", LockHolder::Kind::kRecordWrite);
       },
       kLocked, cleared},
      {"another reader's shared flock",
       [](CaseSetup& s) {
         // Shared locks go together, so another reader doesn't stop the load; the exclusive and
         // write locks above do.
         Write("GAMEGRID.FIG", FullImage());
         s.Lock("GAMEGRID.FIG", LockHolder::Kind::kFlockShared);
       },
       std::nullopt, full},
      {"another reader's read record lock",
       [](CaseSetup& s) {
         Write("GAMEGRID.FIG", FullImage());
         s.Lock("GAMEGRID.FIG", LockHolder::Kind::kRecordRead);
       },
       std::nullopt, full},
      {"the current directory removed", [](CaseSetup& s) { s.directory.RemoveWhileCurrent(); },
       kNoPath, cleared},
      {"an empty file", [](CaseSetup&) { Write("GAMEGRID.FIG", ""); }, kShortHead, cleared},
      {"a head of 6 bytes",
       [](CaseSetup&) { Write("GAMEGRID.FIG", std::string("\xFD\x00\xB8\x00\x00\xA0", 6)); },
       kShortHead, cleared},
      {"length 4000 with 2000 data bytes: rows 1-12 and 40 cells of row 13",
       [](CaseSetup&) {
         // 2000 bytes are 1000 cells: 12 rows of 80 make 960, and 40 are left for row 13.
         Write("GAMEGRID.FIG", ScreenImageFile({.length = 4000}, PatternBytes(2000)));
       },
       kShortData, Overlay(cleared, 0, PatternBytes(2000))},
      {"length 0 changes nothing",
       [](CaseSetup&) { Write("GAMEGRID.FIG", ScreenImageFile({.length = 0}, "")); }, std::nullopt,
       cleared},
      {"the whole screen", [](CaseSetup&) { Write("GAMEGRID.FIG", FullImage()); }, std::nullopt,
       full},
      {"offset 160 and length 160: exactly row 2",
       [](CaseSetup&) {
         Write("GAMEGRID.FIG", ScreenImageFile({.offset = 160, .length = 160}, PatternBytes(160)));
       },
       std::nullopt, Overlay(cleared, 160, PatternBytes(160))},
      {"a mark byte other than 0xFD", [](CaseSetup&) { Write("GAMEGRID.FIG", FullImage(0, 0x00)); },
       std::nullopt, full},
      {"bytes after the data are never read",
       [](CaseSetup&) {
         // If the extra bytes were stored, 0x7E would show from address 160 on, where the cleared
         // screen is expected.
         Write("GAMEGRID.FIG",
               ScreenImageFile({.length = 160}, PatternBytes(160)) + std::string(500, '\x7E'));
       },
       std::nullopt, Overlay(cleared, 0, PatternBytes(160))},
      {"offset 3840 and length 400: row 25, the rest skipped",
       [](CaseSetup&) {
         // Only 4000 - 3840 = 160 bytes fit. The other 240 are dropped without a report.
         Write("GAMEGRID.FIG", ScreenImageFile({.offset = 3840, .length = 400}, PatternBytes(400)));
       },
       std::nullopt, Overlay(cleared, 3840, PatternBytes(160))},
      {"an odd offset: codes become attributes, the last byte is skipped",
       [](CaseSetup&) {
         // The first code byte lands at address 1, the attribute of the first cell. Addresses 1 to
         // 3999 take 3999 bytes, so the 4000th has no place.
         Write("GAMEGRID.FIG", ScreenImageFile({.offset = 1, .length = 4000}, PatternBytes(4000)));
       },
       std::nullopt, Overlay(cleared, 1, PatternBytes(3999))},
      {"offset and length at their largest: nothing lands",
       [](CaseSetup&) {
         Write("GAMEGRID.FIG",
               ScreenImageFile({.offset = 0xFFFF, .length = 0xFFFF}, PatternBytes(0xFFFF)));
       },
       std::nullopt, cleared},
      {"an offset past the screen, then a short file: still read in full",
       [](CaseSetup&) {
         // No byte of this file could be stored, yet the 50 missing ones are still reported: the
         // length is checked against the file, not against what fits on the screen.
         Write("GAMEGRID.FIG", ScreenImageFile({.offset = 4000, .length = 100}, PatternBytes(50)));
       },
       kShortData, cleared},
      {"a segment other than 0xB800: nothing lands",
       [](CaseSetup&) {
         Write("GAMEGRID.FIG",
               ScreenImageFile({.segment = kOtherSegment, .length = 4000}, PatternBytes(4000)));
       },
       std::nullopt, cleared},
      {"a lower-case file name", [](CaseSetup&) { Write("gamegrid.fig", FullImage()); },
       std::nullopt, full},
      {"a mixed-case file name", [](CaseSetup&) { Write("GameGrid.Fig", FullImage()); },
       std::nullopt, full},
      {"the exact name comes before other cases",
       [](CaseSetup&) {
         // With seed 5 the first cell would hold 'F' instead of 'A', so loading the wrong file
         // shows at once.
         Write("gamegrid.fig", FullImage(5));
         Write("GAMEGRID.FIG", FullImage());
       },
       std::nullopt, full},
      {"of several other cases, the first in byte order",
       [](CaseSetup&) {
         // Capitals have the lower byte values, 'G' being 0x47 and 'g' 0x67, so GAMEGRID.fig comes
         // first.
         Write("gamegrid.fig", FullImage(5));
         Write("GAMEGRID.fig", FullImage());
       },
       std::nullopt, full},
      {"a directory of another case",
       [](CaseSetup&) { std::filesystem::create_directory("gamegrid.fig"); }, kRefused, cleared},
  };
  for (const LoadCase& c : cases) {
    ExpectCase(c, /*unprivileged=*/false);
  }
}

// Stands apart from the table because a skip marks the whole test as skipped, and this case skips
// where rights can't be dropped.
TEST(LoadScreenImageTest, AFileWithoutReadPermission) {
  ExpectCase({"a file no one may read",
              [](CaseSetup&) {
                Write("GAMEGRID.FIG", FullImage());
                std::filesystem::permissions("GAMEGRID.FIG", std::filesystem::perms::none);
              },
              kRefused, ClearedScreen()},
             /*unprivileged=*/true);
}

// Calls the loader directly to check the directory part. A missing directory and a plain file in
// its place both count as a path that isn't found, while a missing file in a directory that exists
// is a file not found.
TEST(LoadScreenImageTest, TheDirectoryPartOfTheName) {
  struct Case {
    const char* path = "";
    // Empty when the picture is expected to load.
    std::optional<ErrorCode> code;
  };
  const Case cases[] = {
      {"missing/GAMEGRID.FIG", ErrorCode::kPathNotFound},
      {"plain/GAMEGRID.FIG", ErrorCode::kPathNotFound},  // plain is a file
      {"sub/GAMEGRID.FIG", std::nullopt},
      {"sub/gamegrid.FIG", std::nullopt},  // matched ignoring case within sub
      {"sub/OTHER.FIG", ErrorCode::kFileNotFound},
  };
  CaseDirectory directory;
  WriteFile("plain", "x");
  std::filesystem::create_directory("sub");
  WriteFile("sub/GAMEGRID.FIG", FullImage());
  for (const Case& c : cases) {
    SimulatedMachine machine;
    const std::optional<board::LoadFailure> failure =
        board::LoadScreenImage(machine.console, c.path);
    EXPECT_EQ(failure ? std::optional<ErrorCode>(failure->code) : std::nullopt, c.code) << c.path;
    if (failure) {
      EXPECT_EQ(failure->step, board::LoadStep::kOpen) << c.path;
    }
  }
}

TEST(LoadScreenImageTest, LeavesTheCursorAndTheColoursAlone) {
  CaseDirectory directory;
  WriteFile("whole.fig", FullImage());
  // Ten bytes are enough to change the screen before the failure, so both the complete and the
  // failing load are checked after they have stored something.
  WriteFile("short.fig", ScreenImageFile({.length = 4000}, PatternBytes(10)));
  for (const char* name : {"whole.fig", "short.fig"}) {
    SimulatedMachine machine;
    machine.console.SetTextWindow(1, 25);
    machine.console.SetColour(13, 2, 0);
    machine.console.Locate(12, 34, 1);
    const Screen& screen = machine.console.screen();
    const CursorState cursor = screen.Cursor();
    board::LoadScreenImage(machine.console, name);
    EXPECT_EQ(screen.Cursor(), cursor) << name;
    EXPECT_EQ(screen.Foreground(), 13) << name;
    EXPECT_EQ(screen.Background(), 2) << name;
    // Byte 1 is the first cell's attribute, 0x10 in the pattern. Without this check a load that
    // did nothing would pass the test.
    EXPECT_EQ(screen.Byte(1), PatternBytes(2)[1]) << name << ": the load did happen";
  }
}

// One file for each way out: a full load, a short head, short data, a directory, and a file locked
// by another process.
TEST(LoadScreenImageTest, ClosesTheFileOnEveryPath) {
  CaseDirectory directory;
  WriteFile("whole.fig", FullImage());
  WriteFile("head.fig", std::string("\xFD\x00", 2));
  WriteFile("data.fig", ScreenImageFile({.length = 4000}, PatternBytes(10)));
  std::filesystem::create_directory("folder.fig");
  WriteFile("locked.fig", FullImage());
  LockHolder lock("locked.fig", LockHolder::Kind::kFlockExclusive);
  ASSERT_TRUE(lock.Holding());
  for (const char* name : {"whole.fig", "head.fig", "data.fig", "folder.fig", "locked.fig"}) {
    SimulatedMachine machine;
    // Counted once the machine exists and the lock is held, so their descriptors are in both
    // counts and only one left open by the load makes a difference.
    const int before = OpenDescriptorCount();
    board::LoadScreenImage(machine.console, name);
    EXPECT_EQ(OpenDescriptorCount(), before) << name;
  }
}

TEST(LoadScreenImageTest, OthersMayReadButNotWriteWhileItReads) {
  CaseDirectory directory;
  WriteFile("GAMEGRID.FIG", FullImage());
  std::vector<std::pair<bool, bool>> during;
  const board::ScreenImageRead read =
      board::ReadScreenImage("GAMEGRID.FIG", [&](int /*address*/, std::string_view /*bytes*/) {
        // The callback runs while the loader still has the file open, which is the only moment at
        // which its locks can be tested from outside.
        during.push_back(OthersCanLockExclusively("GAMEGRID.FIG"));
        // This holder ends with the callback, so its shared lock can't be what turns the writer
        // away in a later round.
        LockHolder reader("GAMEGRID.FIG", LockHolder::Kind::kFlockShared);
        EXPECT_TRUE(reader.Holding()) << "another reader is let in";
      });
  EXPECT_FALSE(read.failure);
  // Without a single callback nothing would have been tested, and front() needs an element.
  ASSERT_FALSE(during.empty());
  EXPECT_EQ(during.front(), std::make_pair(false, false)) << "neither flock nor a record lock";
  EXPECT_EQ(OthersCanLockExclusively("GAMEGRID.FIG"), std::make_pair(true, true))
      << "both locks went with the file";
}

// Checks the computed run and then the stores actually made. At offset 3999 with length 2 only one
// byte fits, giving the run {3999, 1}.
TEST(LoadScreenImageTest, StoresOnlyWithinTheCellBuffer) {
  struct Case {
    ScreenImageHeader header;
    board::CellBufferRun run;
  };
  const Case cases[] = {
      {{.offset = 0, .length = 4000}, {0, 4000}},
      {{.offset = 3999, .length = 2}, {3999, 1}},
      {{.offset = 4000, .length = 1}, {0, 0}},
      {{.offset = 0xFFFF, .length = 0xFFFF}, {0, 0}},
      {{.segment = 0xB801, .offset = 0, .length = 16}, {0, 0}},
      {{.segment = kOtherSegment, .offset = 0x8000, .length = 4000}, {0, 0}},
  };
  CaseDirectory directory;
  for (const Case& c : cases) {
    EXPECT_EQ(board::RunInCellBuffer(c.header), c.run)
        << std::hex << c.header.segment << ":" << c.header.offset << " +" << c.header.length;
    // What the loader asks to store, from a real file of that head.
    WriteFile("image.fig", ScreenImageFile(c.header, PatternBytes(c.header.length)));
    std::size_t stored = 0;
    const board::ScreenImageRead read =
        board::ReadScreenImage("image.fig", [&](int address, std::string_view bytes) {
          // The data may arrive in several pieces, so each has to begin where the previous one
          // ended.
          EXPECT_EQ(address, c.run.address + static_cast<int>(stored));
          EXPECT_GE(address, 0);
          EXPECT_LE(address + static_cast<int>(bytes.size()), kScreenBytes);
          stored += bytes.size();
        });
    // Bytes that don't land are no error: the read succeeds even when the run is empty.
    EXPECT_FALSE(read.failure);
    EXPECT_EQ(stored, c.run.count) << std::hex << c.header.segment << ":" << c.header.offset;
  }
}

// The same loads at the console: the report goes onto the screen.

TEST(BoardScreenTest, AMissingPictureReportsOnRow2AndPromptsOnRow4) {
  CaseDirectory directory;
  SimulatedMachine machine({.module_name = "FLIPSIE"});
  machine.keys.Type("x");
  // The second key comes at two seconds, long after the report, so the prompt really has to wait
  // for it.
  machine.keys.Type("k", 2000 * kMs);
  const ProgramEnd end = machine.Run(board::RunBoard);
  EXPECT_EQ(end.reason, EndReason::kFatalError);
  const Screen& screen = machine.console.screen();
  EXPECT_EQ(RowCodes(screen, 1), std::string(80, ' '));
  const std::string report = kNotFound;
  ASSERT_EQ(report.size(), 77U);
  // The 77 characters of the report leave three blanks on a row of 80.
  EXPECT_EQ(RowCodes(screen, 2), report + "   ");
  EXPECT_EQ(RowCodes(screen, 4).substr(0, 31), "Hit any key to return to system");
  for (int column = 1; column <= kColumns; ++column) {
    EXPECT_EQ(screen.Cell(2, column).attribute, 0x0F) << column;
  }
  // This is the simulated clock, which must have reached the key's time before the program could
  // end.
  EXPECT_GE(machine.clock.MonotonicNs(), 2000 * kMs) << "waited for the key";
}

TEST(BoardScreenTest, AShortPictureShowsWhatArrivedUnderTheReport) {
  CaseDirectory directory;
  WriteFile("GAMEGRID.FIG", ScreenImageFile({.length = 4000}, PatternBytes(2000)));
  SimulatedMachine machine({.module_name = "FLIPSIE"});
  machine.keys.Type("x");
  // No key follows for the prompt, so the run ends with the report still on the screen.
  machine.Run(board::RunBoard);
  const Screen& screen = machine.console.screen();
  const std::string picture = Overlay(ClearedScreen(), 0, PatternBytes(2000));
  const std::string shown = ScreenBytes(screen);
  for (int address = 0; address < kScreenBytes; ++address) {
    const int row = address / 160 + 1;
    // Only the codes of rows 2 and 4 are left out. Their attributes are still compared, so the
    // report must keep the picture's colours under its text.
    const bool report_code = (row == 2 || row == 4) && address % 2 == 0;
    if (!report_code) {
      ASSERT_EQ(shown[static_cast<std::size_t>(address)],
                picture[static_cast<std::size_t>(address)])
          << "address " << address;
    }
  }
  EXPECT_EQ(RowCodes(screen, 2).substr(0, kShortData.size()), kShortData);
  // Cell (13,40) is number 999 counted from 0 and takes bytes 1998 and 1999, the last that
  // arrived. Its neighbour in column 41 must still be cleared.
  EXPECT_EQ(screen.Cell(13, 40).code,
            static_cast<std::uint8_t>(picture[2 * static_cast<std::size_t>(CellIndex(13, 40))]));
  EXPECT_EQ(screen.Cell(13, 41), (ScreenCell{0x20, 0x0F}));
}

TEST(BoardScreenTest, TheHeadingGoesOverAWholeScreenPicture) {
  CaseDirectory directory;
  WriteFile("GAMEGRID.FIG", FullImage());
  SimulatedMachine machine({.module_name = "FLIPSIE"});
  machine.keys.Type("x");
  const ProgramEnd end = machine.Run(board::RunBoard);
  EXPECT_EQ(end.reason, EndReason::kEndOfInput);
  const Screen& screen = machine.console.screen();
  const std::string picture = PatternBytes(4000);
  const std::string heading = "HAIRYLARK SOFTWARE:  FLIPSIE";
  for (int column = 1; column <= kColumns; ++column) {
    const ScreenCell& cell = screen.Cell(1, column);
    // The heading's 28 characters centred on 80 columns fill 29 to 56. Beside them the picture's
    // codes must remain.
    if (column >= 29 && column <= 56) {
      EXPECT_EQ(cell.code, heading[static_cast<std::size_t>(column - 29)]) << column;
      EXPECT_EQ(cell.attribute, Attribute(10, 0)) << column;
    } else {
      EXPECT_EQ(cell.code,
                static_cast<std::uint8_t>(picture[2 * static_cast<std::size_t>(column - 1)]))
          << column;
    }
  }
  EXPECT_EQ(ScreenBytes(screen).substr(160), picture.substr(160)) << "rows 2-25 as loaded";
  // The input ended before a column key was read, so the move loop has not yet selected colour 11.
  EXPECT_EQ(screen.Foreground(), 10) << "ShowBoard leaves colour 10";
}

TEST(BoardScreenTest, ABreakAtTheTitlePageEndsBeforeTheLoad) {
  CaseDirectory directory;
  WriteFile("GAMEGRID.FIG", FullImage());
  SimulatedMachine machine({.module_name = "FLIPSIE"});
  // The break comes at 100 ms, before the title's key at 500 ms, so the program should end while
  // still on the title page.
  machine.BreakAt(100 * kMs);
  machine.keys.Type("x", 500 * kMs);
  machine.keys.Type("k", 2000 * kMs);
  const ProgramEnd end = machine.Run(board::RunBoard);
  EXPECT_EQ(end.reason, EndReason::kBreak);
  const Screen& screen = machine.console.screen();
  // 30 characters from index 24 are columns 25 to 54, where the centred title line stands.
  EXPECT_EQ(RowCodes(screen, 10).substr(24, 30), "HairyLark Software Presents:  ");
  // The file is complete and could be loaded, so a first row without its pattern shows that the
  // load was not reached.
  EXPECT_NE(ScreenBytes(screen).substr(0, 160), PatternBytes(160)) << "never loaded";
}

}  // namespace
}  // namespace hairylark::testing
