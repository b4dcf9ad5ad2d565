#pragma once
// Tune playback behind PlayTune / StopTune: the Music Macro Language
// (hairylark/tune_language.h) turned into sounds, queued
// (hairylark/tune_queue.h) and played on the player's own timer through a
// tone output (hairylark/tone_output.h).
//
// One producer, one consumer: the program's thread appends sounds in Play,
// playback takes each one from the queue as it starts it. The queue is
// guarded by one mutex, so an entry is whole before playback can see it.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "hairylark/devices.h"
#include "hairylark/tone_output.h"
#include "hairylark/tune_language.h"
#include "hairylark/tune_queue.h"

namespace hairylark {

// What keeps playback on time.
enum class PlaybackTimer {
  // A thread of the player's own, sleeping to each start on the monotonic
  // clock (the clock must be CLOCK_MONOTONIC, as SystemClock is).
  kOwnThread,
  // No thread: playback catches up on the timeline whenever the player is
  // called or waits, for a whole tune in simulated time.
  kPlayerCalls,
};

class TunePlayer : public TunePlayback {
 public:
  TunePlayer(Clock& clock, ToneOutput& output, PlaybackTimer timer);
  // Silences the output and ends the playback thread.
  ~TunePlayer() override;

  TunePlayer(const TunePlayer&) = delete;
  TunePlayer& operator=(const TunePlayer&) = delete;

  // Interprets the string and queues its sounds, waiting through `wait`
  // while 38 sounds wait, and in foreground mode until they have played.
  // Returns false for a malformed string, after queueing what came before
  // the bad command.
  bool Play(std::string_view mml, const TuneWait& wait) override;
  // One tone of frequency_hz (37-32767) for the seconds, rounded to the
  // nearest tick (1 to 65535), queued as a note of the tune is and in its
  // mode; a length of less than half a tick queues nothing. False, with
  // nothing queued, for a frequency or a length out of range.
  bool Sound(int frequency_hz, double seconds, const TuneWait& wait) override;
  // Silences the output at once and empties the queue.
  void Stop() override;

  // How many sounds wait now; the sounding one has left the queue.
  int Waiting();

 private:
  // Queues the sounds, waiting for room, and in foreground mode until they
  // have played.
  void Queue(const std::vector<TuneSound>& sounds, bool wait_in_foreground, const TuneWait& wait);
  void WaitForRoom(std::unique_lock<std::mutex>& lock, const TuneWait& wait);
  // kPlayerCalls: playback up to now, on the caller's thread.
  void CatchUp();
  // Starts every sound whose start has come, and falls silent at a run's end.
  void PlayDue(std::int64_t now_ns);
  // kOwnThread: the playback thread, with every signal blocked in it.
  void StartPlaybackThread();
  void RunPlayback();

  Clock& clock_;
  ToneOutput& output_;
  const PlaybackTimer timer_;
  TuneSettings settings_;  // the program's thread only

  std::mutex mutex_;
  std::condition_variable wake_playback_;
  std::condition_variable room_;
  TuneQueue queue_;
  bool ending_ = false;
  std::thread playback_;  // last: it starts once everything else is there
};

}  // namespace hairylark
