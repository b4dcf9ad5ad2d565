#pragma once
// The Music Macro Language, interpreted without any device or time: a string
// in, the sounds it asks for out, with the settings it leaves for the next
// string. Durations are in ticks of 2048/1193182 s, the PC timer's unit.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace hairylark {

enum class TuneSoundKind { kTone, kGap };

struct TuneSound {
  TuneSoundKind kind = TuneSoundKind::kGap;
  int frequency_hz = 0;  // 0 for a gap
  int duration_ticks = 0;

  friend bool operator==(const TuneSound&, const TuneSound&) = default;
};

enum class Articulation { kNormal, kStaccato, kLegato };
enum class TuneMode { kForeground, kBackground };

// What one string leaves for the next.
struct TuneSettings {
  int tempo = 120;  // quarter notes per minute
  int length = 4;   // default note length: 1 whole, 4 quarter, 8 eighth
  int octave = 4;
  Articulation articulation = Articulation::kNormal;
  TuneMode mode = TuneMode::kForeground;

  friend bool operator==(const TuneSettings&, const TuneSettings&) = default;
};

struct TuneScore {
  std::vector<TuneSound> sounds;
  // False when a command was malformed; `sounds` then holds what the
  // commands before it asked for, and the settings are as they left them.
  bool well_formed = true;
  std::size_t error_offset = 0;  // where the malformed command begins
};

// Runs the string's commands left to right on the settings.
TuneScore InterpretTune(std::string_view mml, TuneSettings& settings);

// The pitch of the note with the given number, 1 (C of octave 0) to 84 (B of
// octave 6), in whole Hz.
int NoteFrequencyHz(int note_number);

// The frequencies a single tone may have (the PC's SOUND statement's).
inline constexpr int kLowestToneHz = 37;
inline constexpr int kHighestToneHz = 32767;

// A tone of the frequency lasting the seconds, to the nearest tick (a length
// under half a tick is 0 ticks); nothing for a frequency out of range or a
// length that is negative, not a number or more than 65535 ticks.
std::optional<TuneSound> ToneOfLength(int frequency_hz, double seconds);

}  // namespace hairylark
