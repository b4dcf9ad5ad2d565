#include "seeds.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

using hairylark::Console;

// The screen: the title on row 1, the meadow inside its frame on rows
// 2-23, the status line on row 25.
constexpr int kTitleRow = 1;
constexpr int kFrameTop = 2;
constexpr int kFrameBottom = 23;
constexpr int kStatusRow = 25;
constexpr int kFirstRow = kFrameTop + 1;
constexpr int kLastRow = kFrameBottom - 1;
constexpr int kFirstColumn = 2;
constexpr int kLastColumn = 79;
constexpr int kLarkStartRow = 12;
constexpr int kLarkStartColumn = 40;
constexpr int kWidth = 80;

// The PC's colours: a green meadow in a light green frame, a white lark,
// yellow seeds; the title and the status line white on blue.
constexpr int kMeadow = 2;
constexpr int kFrameColour = 10;
constexpr int kLarkColour = 15;
constexpr int kSeedColour = 14;
constexpr int kBarText = 15;
constexpr int kBar = 1;

// CP437: the lark is a smiling face, a seed a small square.
constexpr char kLark = '\x02';
constexpr char kSeed = '\xFE';

// Seconds by the clock.
constexpr float kRoundSeconds = 45.0F;
constexpr float kSeedEverySeconds = 1.5F;
constexpr float kSeedLastsSeconds = 6.0F;
constexpr float kFrameSeconds = 0.05F;
constexpr float kSecondsPerDay = 86400.0F;

constexpr int kNameLength = 12;
constexpr std::size_t kScoreLines = 5;

// The arrow keys: 0x00 and the PC's scan code of each.
struct Move {
  std::uint8_t scan_code;
  int rows;
  int columns;
};
constexpr Move kMoves[] = {
    {0x48, -1, 0},  // Up
    {0x50, +1, 0},  // Down
    {0x4B, 0, -1},  // Left
    {0x4D, 0, +1},  // Right
};
constexpr std::string_view kEsc = "\x1B";

struct Seed {
  int row;
  int column;
  float fell_at;  // seconds into the round
};

struct Round {
  int lark_row = kLarkStartRow;
  int lark_column = kLarkStartColumn;
  int score = 0;
  std::vector<Seed> seeds;
};

struct ScoreLine {
  std::string name;
  int score = 0;
};

// Seconds from one reading of the clock to a later one; the clock starts
// again from 0 at midnight.
float SecondsSince(float start, float now) {
  return now >= start ? now - start : now + kSecondsPerDay - start;
}

// A whole number from low to high, each as likely.
int RandomBetween(Console& console, int low, int high) {
  return low + static_cast<int>(console.Random() * static_cast<float>(high - low + 1));
}

void Put(Console& console, int row, int column, char code, int colour) {
  console.SetColour(colour, kMeadow);
  console.Locate(row, column, 0);
  console.PrintText(std::string(1, code));
}

// A bar across the screen: the text on blue, the rest of the row blank.
void Bar(Console& console, int row, std::string_view text) {
  std::string line(text);
  line.resize(kWidth, ' ');
  console.SetColour(kBarText, kBar);
  console.Locate(row, 1, 0);
  console.PrintText(line);
}

void DrawMeadow(Console& console) {
  console.SetColour(7, 0, 0);
  console.ClearScreen();
  std::string title = "SEEDS - gather the seeds before the wind blows them away";
  title.insert(0, (kWidth - title.size()) / 2, ' ');
  Bar(console, kTitleRow, title);
  console.SetColour(kFrameColour, kMeadow);
  const std::string inside(kLastColumn - kFirstColumn + 1, ' ');
  const std::string rule(inside.size(), '\xC4');
  console.Locate(kFrameTop, 1, 0);
  console.PrintLine('\xDA' + rule + '\xBF');
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    console.Locate(row, 1, 0);
    console.PrintLine('\xB3' + inside + '\xB3');
  }
  console.Locate(kFrameBottom, 1, 0);
  console.PrintLine('\xC0' + rule + '\xD9');
}

void ShowStatus(Console& console, int score, int seconds_left) {
  char text[kWidth + 1];
  std::snprintf(text, sizeof text,
                " SCORE %03d   TIME %2d   Arrows move the lark, Esc ends the round", score,
                seconds_left);
  Bar(console, kStatusRow, text);
}

bool SeedAt(const Round& round, int row, int column) {
  for (const Seed& seed : round.seeds) {
    if (seed.row == row && seed.column == column) {
      return true;
    }
  }
  return false;
}

// A seed falls on a free cell of the meadow, if it finds one soon.
void DropSeed(Console& console, Round& round, float at) {
  for (int tries = 0; tries < 10; ++tries) {
    const int row = RandomBetween(console, kFirstRow, kLastRow);
    const int column = RandomBetween(console, kFirstColumn, kLastColumn);
    const bool lark = row == round.lark_row && column == round.lark_column;
    if (!lark && !SeedAt(round, row, column)) {
      round.seeds.push_back(Seed{row, column, at});
      Put(console, row, column, kSeed, kSeedColour);
      return;
    }
  }
}

void BlowAwayOldSeeds(Console& console, Round& round, float now) {
  std::vector<Seed> left;
  for (const Seed& seed : round.seeds) {
    if (now - seed.fell_at >= kSeedLastsSeconds) {
      Put(console, seed.row, seed.column, ' ', kSeedColour);
    } else {
      left.push_back(seed);
    }
  }
  round.seeds = left;
}

// An arrow key moves the lark a cell, within the frame; a seed where it
// lands is gathered.
void MoveLark(Console& console, Round& round, const std::string& key) {
  if (key.size() != 2 || key[0] != '\0') {
    return;
  }
  for (const Move& move : kMoves) {
    if (static_cast<std::uint8_t>(key[1]) != move.scan_code) {
      continue;
    }
    const int row = round.lark_row + move.rows;
    const int column = round.lark_column + move.columns;
    if (row < kFirstRow || row > kLastRow || column < kFirstColumn || column > kLastColumn) {
      return;
    }
    Put(console, round.lark_row, round.lark_column, ' ', kLarkColour);
    round.lark_row = row;
    round.lark_column = column;
    for (auto seed = round.seeds.begin(); seed != round.seeds.end(); ++seed) {
      if (seed->row == row && seed->column == column) {
        round.seeds.erase(seed);
        ++round.score;
        console.Sound(1200, 0.03F);  // a chirp
        break;
      }
    }
    Put(console, row, column, kLark, kLarkColour);
    return;
  }
}

// One round, on the clock: each frame the seeds fall and blow away, the
// status line shows the time left, and every key typed since the last
// frame is taken; then a short pause. Returns the score.
int PlayRound(Console& console) {
  Round round;
  Put(console, round.lark_row, round.lark_column, kLark, kLarkColour);
  const float start = console.ClockSeconds();
  float next_seed_at = kSeedEverySeconds;
  int shown_seconds = -1;
  int shown_score = -1;
  for (;;) {
    const float now = SecondsSince(start, console.ClockSeconds());
    if (now >= kRoundSeconds) {
      return round.score;
    }
    BlowAwayOldSeeds(console, round, now);
    for (; next_seed_at <= now; next_seed_at += kSeedEverySeconds) {
      DropSeed(console, round, next_seed_at);
    }
    const int seconds_left = static_cast<int>(std::ceil(kRoundSeconds - now));
    if (seconds_left != shown_seconds || round.score != shown_score) {
      ShowStatus(console, round.score, seconds_left);
      shown_seconds = seconds_left;
      shown_score = round.score;
    }
    for (std::string key = console.ReadKeyIfAny(); !key.empty(); key = console.ReadKeyIfAny()) {
      if (key == kEsc) {
        return round.score;
      }
      MoveLark(console, round, key);
    }
    console.PauseSeconds(kFrameSeconds);
  }
}

// The player's name on the status line, as it is typed.
std::string AskName(Console& console) {
  Bar(console, kStatusRow, "");
  console.Locate(kStatusRow, 1, 0);
  console.PrintText(" The round is over! Your name: ");
  std::string name = console.InputLine(kNameLength);
  return name.empty() ? "LARK" : name;
}

void AddScore(std::vector<ScoreLine>& lines, ScoreLine line) {
  auto place = lines.begin();
  while (place != lines.end() && place->score >= line.score) {
    ++place;
  }
  lines.insert(place, std::move(line));
  if (lines.size() > kScoreLines) {
    lines.resize(kScoreLines);
  }
}

// The score lines in a panel over the meadow.
void ShowScores(Console& console, const std::vector<ScoreLine>& lines) {
  constexpr int kTop = 8;
  constexpr int kLeft = 25;
  constexpr int kInside = 30;
  console.SetColour(kBarText, kBar);
  console.Locate(kTop, kLeft, 0);
  console.PrintText('\xC9' + std::string(kInside, '\xCD') + '\xBB');
  std::vector<std::string> rows = {"          BEST LARKS", ""};
  for (std::size_t place = 0; place < kScoreLines; ++place) {
    char row[kInside + 1] = "";
    if (place < lines.size()) {
      std::snprintf(row, sizeof row, "   %zu. %-12s %4d", place + 1, lines[place].name.c_str(),
                    lines[place].score);
    }
    rows.emplace_back(row);
  }
  int at = kTop + 1;
  for (std::string& row : rows) {
    row.resize(kInside, ' ');
    console.Locate(at++, kLeft, 0);
    console.PrintText('\xBA' + row + '\xBA');
  }
  console.Locate(at, kLeft, 0);
  console.PrintText('\xC8' + std::string(kInside, '\xCD') + '\xBC');
}

bool AnotherRound(Console& console) {
  Bar(console, kStatusRow, " Another round? (Y/N)");
  const std::string key = console.ReadKey();
  return key == "y" || key == "Y";
}

}  // namespace

void RunSeeds(Console& console) {
  console.SetTextWindow(1, 25);
  console.PlayTune("MB");  // every sound from here on plays in the background
  // RANDOMIZE TIMER: other seeds on every run.
  console.Randomize(static_cast<std::uint32_t>(console.ClockSeconds() * 100.0F));
  std::vector<ScoreLine> scores;
  do {
    DrawMeadow(console);
    const int score = PlayRound(console);
    console.Sound(784, 0.12F);  // G, E, C: the round is over
    console.Sound(659, 0.12F);
    console.Sound(523, 0.25F);
    AddScore(scores, ScoreLine{AskName(console), score});
    ShowScores(console, scores);
  } while (AnotherRound(console));
  console.EndProgram();
}
