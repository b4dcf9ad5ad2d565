// The whole show in simulated time, from the first page to the last key:
// the order of its steps, its key waits and pauses, and the finished title
// page against the fixture title_page.txt.

#include "show/show.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/show/recording.h"
#include "tools/screen_text.h"

namespace hairylark::testing {
namespace {

std::string ReadFixture(const std::string& name) {
  std::ifstream file(std::string(SHOW_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(line);
  }
  return lines;
}

// The updates that wrote cells on rows first_row to last_row, from..to.
std::vector<std::size_t> Writes(const Recording& recording, std::size_t from, std::size_t to,
                                int first_row, int last_row) {
  std::vector<std::size_t> writes;
  for (std::size_t index = from; index < to; ++index) {
    for (const CellChange& change : recording.Updates()[index].changes) {
      if (change.row >= first_row && change.row <= last_row) {
        writes.push_back(index);
        break;
      }
    }
  }
  return writes;
}

constexpr std::int64_t kKeyTimes[] = {10 * kSecond, 20 * kSecond, 30 * kSecond, 40 * kSecond,
                                      200 * kSecond};
// The PC gives cursor keys and the like as 0x00; every key ends a wait.
constexpr std::string_view kKeys("\0\r\x1bxy", 5);

class WholeShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::size_t key = 0; key < kKeys.size(); ++key) {
      machine.keys.Type(kKeys.substr(key, 1), kKeyTimes[key]);
    }
    end = machine.Run(show::RunShow);
  }

  std::size_t Cell(int row, int column, std::uint8_t code, std::uint8_t attribute,
                   std::size_t from = 0) {
    const std::optional<std::size_t> found = recording.FindCell(row, column, code, attribute, from);
    EXPECT_TRUE(found.has_value()) << "nothing drawn at row " << row << ", column " << column;
    return found.value_or(recording.Updates().size());
  }
  std::int64_t At(std::size_t index) const {
    return index < recording.Updates().size() ? recording.Updates()[index].at_ns : -1;
  }

  SimulatedMachine machine;
  Recording recording{machine};
  ProgramEnd end;
};

TEST_F(WholeShowTest, StepsFollowInOrderWithAKeyWaitAfterEachPage) {
  EXPECT_EQ(end.reason, EndReason::kNormal);
  const std::vector<Update>& updates = recording.Updates();

  struct Milestone {
    std::string name;
    std::size_t index;
    std::int64_t at_ns;  // -1: at or after the start of the title page
  };
  const std::int64_t title_at = kKeyTimes[3];
  std::vector<Milestone> milestones;
  const auto mark = [&](std::string name, std::size_t index, std::int64_t at_ns) {
    milestones.push_back({std::move(name), index, at_ns});
    return index;
  };
  std::size_t at = 0;
  at = mark("page 1 title", Cell(1, 27, 'H', 0x0E, at), 0);
  at = mark("page 1 motto row", Cell(23, 80 - 6, '\'', 0x0F, at), 0);
  at = mark("page 1 PRESS ANY KEY", Cell(24, 50, 'P', 0x0F, at), 0);
  at = mark("page 2 title", Cell(1, 36, 'L', 0x0E, at), kKeyTimes[0]);
  at = mark("page 2 PRESS ANY KEY.", Cell(15, 63, '.', 0x0F, at), kKeyTimes[0]);
  at = mark("page 3 title", Cell(1, 34, 'O', 0x0E, at), kKeyTimes[1]);
  at = mark("page 3 address", Cell(16, 26, 'H', 0x0A, at), kKeyTimes[1]);
  at = mark("page 3 PRESS ANY KEY.", Cell(23, 50, 'P', 0x0F, at), kKeyTimes[1]);
  at = mark("page 3 footnote mark", Cell(5, 52, '*', 0x84, at), kKeyTimes[1]);
  at = mark("page 4 footnote mark", Cell(2, 7, '*', 0x84, at), kKeyTimes[2]);
  at = mark("page 4 first row", Cell(2, 9, 'T', 0x0F, at), kKeyTimes[2]);
  at = mark("logo: H at column 65", Cell(3, 65, 0xDB, 0x0A, at), title_at);
  at = mark("logo: K in place", Cell(9, 57, 0xDB, 0x09, at), title_at);
  at = mark("computer", Cell(1, 54, 0xDB, 0x07, at), title_at);
  at = mark("producer frame", Cell(17, 60, 0xDB, 0x92, at), title_at);
  at = mark("motto sign", Cell(17, 2, 0xDC, 0x06, at), title_at);
  at = mark("caption, first step", Cell(11, 4, ' ', 0x0B, at), -1);
  at = mark("caption, last step", Cell(12, 4, 'P', 0x0B, at), -1);
  at = mark("cascade, first block", Cell(21, 48, 0xDB, 0x09, at), -1);
  at = mark("cascade, last block", Cell(15, 36, 0xDB, 0x0F, at), -1);
  mark("the end: the final key", updates.size() - 1, kKeyTimes[4]);
  for (std::size_t index = 1; index < milestones.size(); ++index) {
    EXPECT_LT(milestones[index - 1].index, milestones[index].index)
        << milestones[index - 1].name << " comes before " << milestones[index].name;
  }
  for (const Milestone& milestone : milestones) {
    if (milestone.at_ns >= 0) {
      EXPECT_EQ(At(milestone.index), milestone.at_ns) << milestone.name;
    } else {
      EXPECT_GE(At(milestone.index), title_at) << milestone.name;
    }
  }

  // Nothing happens while a page waits for its key: every update before the
  // title page comes at the start or at the moment a key was typed.
  for (const Update& update : updates) {
    if (update.at_ns < title_at) {
      EXPECT_TRUE(update.at_ns == 0 || update.at_ns == kKeyTimes[0] ||
                  update.at_ns == kKeyTimes[1] || update.at_ns == kKeyTimes[2])
          << "an update at " << update.at_ns << " ns";
    }
  }

  // The title page starts cleared in white on black.
  const std::size_t title = *recording.Find([&](const Update& u) { return u.at_ns == title_at; });
  for (const ScreenCell& cell : recording.CellsAfter(title)) {
    ASSERT_EQ(cell, (ScreenCell{' ', kTitlePageBlank}));
  }
  EXPECT_EQ(machine.console.screen().Cursor(), (CursorState{16, 1, true}));
}

TEST_F(WholeShowTest, EachPageWaitsWithItsCursorWhereItsLastRowLeftIt) {
  struct Wait {
    std::int64_t until_ns = 0;
    CursorState cursor;
  };
  const Wait waits[] = {{kKeyTimes[0], {25, 1, false}},
                        {kKeyTimes[1], {16, 1, false}},
                        {kKeyTimes[2], {6, 1, false}},
                        {kKeyTimes[3], {8, 1, false}}};
  for (const Wait& wait : waits) {
    const std::size_t key =
        *recording.Find([&](const Update& u) { return u.at_ns == wait.until_ns; });
    EXPECT_EQ(recording.Updates()[key - 1].cursor, wait.cursor)
        << "before the key at " << wait.until_ns;
  }
  // Page 1 fills rows 1-24 and nothing scrolled: its title is still on row 1.
  const std::size_t page2 =
      *recording.Find([](const Update& u) { return u.at_ns == kKeyTimes[0]; });
  const Cells page1 = recording.CellsAfter(page2 - 1);
  EXPECT_EQ(RowBytes(page1, 1, 27, 52), "HAIRYLARK SOFTWARE CONCEPT");
  EXPECT_EQ(RowBytes(page1, 24, 50, 62), "PRESS ANY KEY");
  // Page 4: the mark at column 7, the text from column 9.
  const std::size_t title =
      *recording.Find([](const Update& u) { return u.at_ns == kKeyTimes[3]; });
  const Cells page4 = recording.CellsAfter(title - 1);
  EXPECT_EQ(page4[CellIndex(2, 7)], (ScreenCell{'*', 0x84}));
  EXPECT_EQ(page4[CellIndex(2, 8)], (ScreenCell{' ', 0x0E}));
  EXPECT_EQ(page4[CellIndex(2, 9)].attribute, 0x0F);
  EXPECT_NE(page4[CellIndex(2, 9)].code, ' ');
  EXPECT_EQ(page4[CellIndex(2, 78)].attribute, 0x0F);
}

TEST_F(WholeShowTest, PlayTuneReturnsAndTheCaptionsPausesThenTheCascadesFollow) {
  const std::size_t motto = Cell(17, 2, 0xDC, 0x06);
  const std::size_t caption = Cell(11, 4, ' ', 0x0B, motto);
  const std::size_t cascade = Cell(21, 48, 0xDB, 0x09, caption);
  // The tune starts as soon as the panels stand. PlayTune returns 3241 ticks
  // later, as the gap after the 13th note begins and the rest of the tune
  // fits the queue; the caption begins right then, while the tune plays on.
  using Tone = RecordedTones::Event;
  const std::vector<Tone>& tones = machine.tones.Events();
  ASSERT_EQ(tones.size(), 65U) << "64 sounds, then silence";
  EXPECT_EQ(tones.front().at_ns, At(motto));
  EXPECT_EQ(tones[25].sound.start_tick, 3241);
  EXPECT_EQ(At(caption), tones[25].at_ns);
  EXPECT_EQ(tones.back().kind, Tone::Kind::kSilence);
  EXPECT_LT(tones.back().at_ns, kKeyTimes[4]) << "the tune played out before the final key";

  const std::vector<std::size_t> pieces = Writes(recording, caption, cascade, 11, 12);
  ASSERT_EQ(pieces.size(), 38U);
  const std::vector<std::size_t> blocks =
      Writes(recording, cascade, recording.Updates().size(), 15, 21);
  ASSERT_EQ(blocks.size(), 28U);
  const auto hundredths = [&](std::size_t index) { return recording.Updates()[index].hundredths; };
  for (std::size_t at = 0; at < pieces.size(); ++at) {
    const std::size_t next = at + 1 < pieces.size() ? pieces[at + 1] : blocks.front();
    const std::int64_t pause = hundredths(next) - hundredths(pieces[at]);
    EXPECT_TRUE(pause == 10 || pause == 11) << "caption pause " << at + 1 << ": " << pause;
  }
  for (std::size_t at = 0; at + 1 < blocks.size(); ++at) {
    const std::int64_t pause = hundredths(blocks[at + 1]) - hundredths(blocks[at]);
    EXPECT_TRUE(pause == 15 || pause == 16) << "cascade pause " << at + 1 << ": " << pause;
  }
  EXPECT_EQ(recording.Updates().back().at_ns, kKeyTimes[4]) << "the final key ends the show";
}

TEST_F(WholeShowTest, TheFinishedTitlePageIsTheFixture) {
  // Rebuild the fixture after an intended change of the picture with
  // tools/title_page_picture --text tests/show/title_page.txt.
  const std::vector<std::string> wanted = Lines(ReadFixture("title_page.txt"));
  const std::vector<std::string> shown = Lines(tools::ScreenText(machine.console.screen()));
  ASSERT_FALSE(wanted.empty()) << "title_page.txt is missing";
  ASSERT_EQ(shown.size(), wanted.size());
  for (std::size_t line = 0; line < wanted.size(); ++line) {
    EXPECT_EQ(shown[line], wanted[line]) << "line " << line + 1 << " of title_page.txt";
  }
}

TEST(ShowKeysTest, KeysTypedAheadServeTheNextWaitsAndAKeyDuringTheAnimationEndsItAtOnce) {
  SimulatedMachine machine;
  Recording recording(machine);
  machine.keys.Type("ab", 0);            // pages 1 and 2 flash by
  machine.keys.Type("c", 10 * kSecond);  // page 3
  machine.keys.Type("d", 20 * kSecond);  // page 4: the title page begins
  machine.keys.Type("e", 21 * kSecond);  // while the title page is being built
  const ProgramEnd end = machine.Run(show::RunShow);
  EXPECT_EQ(end.reason, EndReason::kNormal);

  const std::optional<std::size_t> page2 = recording.FindCell(1, 36, 'L', 0x0E);
  const std::optional<std::size_t> page3 = recording.FindCell(1, 34, 'O', 0x0E);
  ASSERT_TRUE(page2 && page3);
  EXPECT_EQ(recording.Updates()[*page2].at_ns, 0) << "the second key was waiting";
  EXPECT_EQ(recording.Updates()[*page3].at_ns, 0);
  const std::optional<std::size_t> page4 = recording.FindCell(2, 7, '*', 0x84);
  ASSERT_TRUE(page4);
  EXPECT_EQ(recording.Updates()[*page4].at_ns, 10 * kSecond);

  // The final wait takes the key typed during the animation: the show ends
  // as soon as the last block's pause is over.
  const std::optional<std::size_t> last_block = recording.FindCell(15, 36, 0xDB, 0x0F);
  ASSERT_TRUE(last_block);
  const Update& block = recording.Updates()[*last_block];
  EXPECT_GT(block.at_ns, 21 * kSecond) << "the key came before the cascade was done";
  const Update& last = recording.Updates().back();
  const std::int64_t final_wait = last.hundredths - block.hundredths;
  EXPECT_TRUE(final_wait == 15 || final_wait == 16) << final_wait << " hundredths";
  EXPECT_TRUE(last.cursor.visible);
  EXPECT_EQ(machine.keys.Pending(), 0U);
  // The end cuts the tune off, which had not finished.
  const std::vector<RecordedTones::Event>& tones = machine.tones.Events();
  ASSERT_FALSE(tones.empty());
  EXPECT_LT(tones.size(), 65U);
  EXPECT_EQ(tones.back().kind, RecordedTones::Event::Kind::kSilence);
  EXPECT_EQ(tones.back().at_ns, last.at_ns);
}

TEST(ShowBreakTest, ABreakDuringTheCaptionWritesBreakAtTheCursorAndGivesThePrompt) {
  SimulatedMachine machine;
  bool break_set = false;
  Recording recording(machine, [&](const Update& update) {
    // A third of a second into the caption, whenever PlayTune let it begin.
    if (!break_set && update.Stores(11, 4, ' ', 0x0B)) {
      break_set = true;
      machine.BreakAt(machine.clock.MonotonicNs() + 350 * kMs);
    }
  });
  machine.keys.Type("1234", 0);
  machine.keys.Type("k", 100 * kSecond);  // answers the prompt
  const ProgramEnd end = machine.Run(show::RunShow);
  ASSERT_TRUE(break_set);
  EXPECT_EQ(end.reason, EndReason::kBreak);

  const Screen& screen = machine.console.screen();
  // The break came during the pause after the fourth piece of row 11, with
  // the cursor at column 1 of row 12.
  EXPECT_EQ(RowBytes(screen, 11, 4, 7), "R E ");
  EXPECT_EQ(RowBytes(screen, 11, 8, 19), std::string(12, ' '));
  EXPECT_EQ(RowBytes(screen, 12, 1, 7), "*Break*");
  EXPECT_EQ(RowBytes(screen, 13, 1, 31), "Hit any key to return to system");
  EXPECT_EQ(screen.Cell(21, 48).code, ' ') << "no cascade after a break";
  EXPECT_GE(machine.clock.MonotonicNs(), 100 * kSecond) << "the prompt waited for its key";

  // Silence from the break on, in the middle of the tune.
  const std::vector<RecordedTones::Event>& tones = machine.tones.Events();
  const std::optional<std::size_t> written = recording.FindCell(12, 1, '*', kTitlePageBlank);
  ASSERT_TRUE(written);
  ASSERT_FALSE(tones.empty());
  EXPECT_EQ(tones.back().kind, RecordedTones::Event::Kind::kSilence);
  EXPECT_EQ(tones.back().at_ns, recording.Updates()[*written].at_ns);
  EXPECT_LT(tones.size(), 65U);
}

}  // namespace
}  // namespace hairylark::testing
