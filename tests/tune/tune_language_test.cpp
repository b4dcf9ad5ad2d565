// The Music Macro Language on its own: strings in, sounds with ticks out.

#include "hairylark/tune_language.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "tests/tune/show_tune.h"

namespace hairylark {
namespace {

TuneSound Tone(int frequency_hz, int ticks) {
  return {TuneSoundKind::kTone, frequency_hz, ticks};
}
TuneSound Gap(int ticks) {
  return {TuneSoundKind::kGap, 0, ticks};
}

std::string Describe(const std::vector<TuneSound>& sounds) {
  std::string text;
  for (const TuneSound& sound : sounds) {
    text += sound.kind == TuneSoundKind::kTone
                ? std::to_string(sound.frequency_hz) + "Hz/" + std::to_string(sound.duration_ticks)
                : "gap/" + std::to_string(sound.duration_ticks);
    text += ' ';
  }
  return text;
}

TEST(TuneLanguageTest, TheShowsTuneGivesTheSixtyFourSoundsOfItsTable) {
  TuneSettings settings;
  const TuneScore score = InterpretTune(test::kShowTune, settings);
  ASSERT_TRUE(score.well_formed);
  EXPECT_EQ(Describe(score.sounds), Describe(test::ShowTuneSounds()));
  const int total =
      std::accumulate(score.sounds.begin(), score.sounds.end(), 0,
                      [](int sum, const TuneSound& s) { return sum + s.duration_ticks; });
  EXPECT_EQ(score.sounds.size(), 64U);
  EXPECT_EQ(total, 9105);
  EXPECT_EQ(settings, (TuneSettings{130, 1, 3, Articulation::kStaccato, TuneMode::kBackground}));
}

// From the default settings: tempo 120, length 4, octave 4, normal, so a
// quarter note spans 200 units, 175 of tone (262 ticks) and 25 of gap (37).
struct Case {
  const char* mml;
  std::vector<TuneSound> sounds;
  bool well_formed = true;
  std::size_t error_offset = 0;
};

const Case kCases[] = {
    // Pitches: halves round up (4186 / 4 = 1046.5), octaves halve.
    {"C", {Tone(1047, 262), Gap(37)}},
    {"c", {Tone(1047, 262), Gap(37)}},
    {"A", {Tone(1760, 262), Gap(37)}},
    {"O0C", {Tone(65, 262), Gap(37)}},
    {"O6B", {Tone(7902, 262), Gap(37)}},
    {"O2F", {Tone(349, 262), Gap(37)}},
    {"O3F", {Tone(699, 262), Gap(37)}},
    // Octave steps stop at 0 and 6.
    {"O0<C", {Tone(65, 262), Gap(37)}},
    {"O6>C", {Tone(4186, 262), Gap(37)}},
    {"O3>C<<C", {Tone(1047, 262), Gap(37), Tone(262, 262), Gap(37)}},
    // Articulation.
    {"MSC", {Tone(1047, 225), Gap(75)}},
    {"MNC", {Tone(1047, 262), Gap(37)}},
    {"MLC", {Tone(1047, 300)}},
    // Lengths: 0 is the default, 1 and 64 the bounds, L sets the default.
    {"C0", {Tone(1047, 262), Gap(37)}},
    {"C1", {Tone(1047, 1050), Gap(150)}},
    {"C64", {Tone(1047, 15), Gap(1)}},
    {"L1C", {Tone(1047, 1050), Gap(150)}},
    {"L64CL4C", {Tone(1047, 15), Gap(1), Tone(1047, 262), Gap(37)}},
    // A gap of 0 units is not queued: 5 units of tone, 4 of them sounding.
    {"T255L64C", {Tone(1047, 6)}},
    // Tempo; blanks and tabs are skipped everywhere, also inside a number.
    {"T1 30L4MLC", {Tone(1047, 276)}},
    {" m l\tt 1\t3 0 c 4 ", {Tone(1047, 276)}},
    {"T32L1MLC", {Tone(1047, 4500)}},
    // Sharps and flats, also across an octave's ends.
    {"C#", {Tone(1109, 262), Gap(37)}},
    {"C+", {Tone(1109, 262), Gap(37)}},
    {"D-", {Tone(1109, 262), Gap(37)}},
    {"B#", {Tone(2093, 262), Gap(37)}},
    {"C-", {Tone(988, 262), Gap(37)}},
    {"E#8", {Tone(1397, 130), Gap(18)}},
    // Dots: each makes the part half as long again.
    {"C.", {Tone(1047, 393), Gap(55)}},
    {"C4..", {Tone(1047, 589), Gap(84)}},
    {"T32L1MLC......", {Tone(1047, 51256)}},
    // N: notes by number, 0 a rest of the default length; P: pauses.
    {"N49", {Tone(1047, 262), Gap(37)}},
    {"N1N84", {Tone(65, 262), Gap(37), Tone(7902, 262), Gap(37)}},
    {"N0", {Gap(300)}},
    {"L8N0.", {Gap(225)}},
    {"P4", {Gap(300)}},
    {"P4.", {Gap(450)}},
    {"MSP1", {Gap(1200)}},
    // Malformed: the string stops at the bad command, what came before stays.
    {"CX", {Tone(1047, 262), Gap(37)}, false, 1},
    {"X", {}, false, 0},
    {"C;D", {Tone(1047, 262), Gap(37)}, false, 1},
    {"CR", {Tone(1047, 262), Gap(37)}, false, 1},
    {"CMXD", {Tone(1047, 262), Gap(37)}, false, 1},
    {"C M", {Tone(1047, 262), Gap(37)}, false, 2},
    {"O7C", {}, false, 0},
    {"O", {}, false, 0},
    {"O-1", {}, false, 0},
    {"T31", {}, false, 0},
    {"T256", {}, false, 0},
    {"T", {}, false, 0},
    {"T99999999999999999999", {}, false, 0},
    {"L0", {}, false, 0},
    {"L65", {}, false, 0},
    {"CC65", {Tone(1047, 262), Gap(37)}, false, 1},
    {"N85", {}, false, 0},
    {"N", {}, false, 0},
    {"P0", {}, false, 0},
    {"P65", {}, false, 0},
    {"O0C-", {}, false, 2},
    {"O6B+", {}, false, 2},
    {"C##", {Tone(1109, 262), Gap(37)}, false, 2},
    {"T32L1MLC.......", {}, false, 7},
};

TEST(TuneLanguageTest, StringsAndTheSoundsTheyGive) {
  for (const Case& c : kCases) {
    TuneSettings settings;
    const TuneScore score = InterpretTune(c.mml, settings);
    EXPECT_EQ(Describe(score.sounds), Describe(c.sounds)) << '"' << c.mml << '"';
    EXPECT_EQ(score.well_formed, c.well_formed) << '"' << c.mml << '"';
    if (!c.well_formed) {
      EXPECT_EQ(score.error_offset, c.error_offset) << '"' << c.mml << '"';
    }
  }
}

TEST(TuneLanguageTest, SettingsPersistFromOneStringToTheNext) {
  TuneSettings settings;
  EXPECT_TRUE(InterpretTune("T150 L8 O3 MS MB", settings).sounds.empty());
  EXPECT_EQ(settings, (TuneSettings{150, 8, 3, Articulation::kStaccato, TuneMode::kBackground}));
  // u = 96000 / (150 * 8) = 80: tone 60 units, gap 20.
  EXPECT_EQ(Describe(InterpretTune("C", settings).sounds), Describe({Tone(523, 90), Gap(30)}));

  // What a malformed string did before its bad command stays done.
  EXPECT_FALSE(InterpretTune("T200 ML > X T100", settings).well_formed);
  EXPECT_EQ(settings, (TuneSettings{200, 8, 4, Articulation::kLegato, TuneMode::kBackground}));
}

TEST(TuneLanguageTest, NoteNumbersFollowThePitchTable) {
  struct Note {
    int number;
    int frequency_hz;
  };
  const Note notes[] = {{1, 65},    {2, 69},    {12, 123},  {13, 131},  {25, 262},
                        {37, 523},  {42, 699},  {49, 1047}, {58, 1760}, {73, 4186},
                        {78, 5588}, {83, 7459}, {84, 7902}};
  for (const Note& note : notes) {
    EXPECT_EQ(NoteFrequencyHz(note.number), note.frequency_hz) << "N" << note.number;
  }
}

}  // namespace
}  // namespace hairylark
