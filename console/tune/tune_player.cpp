/*
 * Interprets tunes into sounds, queues these with their start times and hands each to the tone
 * output when it is due. With kOwnThread a playback thread sleeps until the queue's next event;
 * with kPlayerCalls nothing happens between calls, and the player's methods catch up on what has
 * come due. One mutex guards the queue and ending_, and is released while a caller waits.
 */
#include "hairylark/tune_player.h"

#include <chrono>

namespace hairylark {

namespace {

// Playback takes a sound within microseconds of its start; a producer that
// got there first looks again this often.
constexpr std::chrono::milliseconds kRoomRecheck{1};

std::chrono::steady_clock::time_point MonotonicTimePoint(std::int64_t monotonic_ns) {
  return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(monotonic_ns));
}

}  // namespace

TunePlayer::TunePlayer(Clock& clock, ToneOutput& output, PlaybackTimer timer)
    : clock_(clock), output_(output), timer_(timer) {
  if (timer_ == PlaybackTimer::kOwnThread) {
    StartPlaybackThread();
  }
}

TunePlayer::~TunePlayer() {
  // Stop locks the mutex itself, so it has to come before the block below.
  Stop();
  {
    const std::lock_guard lock(mutex_);
    // Set under the mutex, so that playback cannot miss it between testing ending_ and going to
    // sleep.
    ending_ = true;
  }
  wake_playback_.notify_one();
  if (playback_.joinable()) {
    playback_.join();
  }
}

bool TunePlayer::Play(std::string_view mml, const TuneWait& wait) {
  const TuneScore score = InterpretTune(mml, settings_);
  // A malformed string has its good beginning queued but does not wait for it, even in foreground
  // mode.
  Queue(score.sounds, score.well_formed, wait);
  return score.well_formed;
}

bool TunePlayer::Sound(int frequency_hz, double seconds, const TuneWait& wait) {
  const std::optional<TuneSound> tone = ToneOfLength(frequency_hz, seconds);
  if (!tone) {
    return false;
  }
  // A tone that rounds to 0 ticks succeeds at once, without waiting for sounds still playing.
  if (tone->duration_ticks > 0) {
    Queue({*tone}, /*wait_in_foreground=*/true, wait);
  }
  return true;
}

void TunePlayer::Queue(const std::vector<TuneSound>& sounds, bool wait_in_foreground,
                       const TuneWait& wait) {
  std::unique_lock lock(mutex_);
  for (const TuneSound& sound : sounds) {
    WaitForRoom(lock, wait);
    output_.Queued(queue_.Append(sound, clock_.MonotonicNs(), output_.StartLeadNs()));
    if (timer_ == PlaybackTimer::kPlayerCalls) {
      CatchUp();
    } else if (queue_.Waiting() == 1) {
      wake_playback_.notify_one();  // a new first sound: playback's next moment changed
    }
  }
  if (wait_in_foreground && settings_.mode == TuneMode::kForeground) {
    if (const std::optional<std::int64_t> end_ns = queue_.RunEndNs()) {
      // `wait` runs unlocked so that playback can take sounds meanwhile; if it throws, the sounds
      // stay queued.
      lock.unlock();
      wait(*end_ns);
      lock.lock();
      CatchUp();
    }
  }
}

void TunePlayer::WaitForRoom(std::unique_lock<std::mutex>& lock, const TuneWait& wait) {
  CatchUp();
  while (queue_.Full()) {
    // Room comes when the first waiting sound starts and leaves the queue.
    const std::int64_t leaves_ns = *queue_.NextStartNs();
    lock.unlock();
    wait(leaves_ns);
    lock.lock();
    CatchUp();
    // The moment has come, but the playback thread may not have had the mutex yet: wait_for gives
    // it up for at most 1 ms, then the loop looks again.
    if (timer_ == PlaybackTimer::kOwnThread) {
      room_.wait_for(lock, kRoomRecheck, [this] { return !queue_.Full(); });
    }
  }
}

void TunePlayer::Stop() {
  const std::lock_guard lock(mutex_);
  CatchUp();
  if (const std::optional<std::int64_t> silent_from_ns = queue_.Stop(clock_.MonotonicNs())) {
    output_.Silence(*silent_from_ns);
  }
}

int TunePlayer::Waiting() {
  const std::lock_guard lock(mutex_);
  CatchUp();
  return queue_.Waiting();
}

void TunePlayer::CatchUp() {
  if (timer_ == PlaybackTimer::kPlayerCalls) {
    PlayDue(clock_.MonotonicNs());
  }
}

void TunePlayer::PlayDue(std::int64_t now_ns) {
  bool took = false;
  while (const std::optional<ScheduledSound> due = queue_.TakeDue(now_ns)) {
    output_.Start(*due);
    took = true;
  }
  if (const std::optional<std::int64_t> end_ns = queue_.TakeRunEnd(now_ns)) {
    output_.Silence(*end_ns);
  }
  if (took) {
    room_.notify_one();
  }
}

void TunePlayer::RunPlayback() {
  std::unique_lock lock(mutex_);
  while (!ending_) {
    PlayDue(clock_.MonotonicNs());
    if (const std::optional<std::int64_t> next_ns = queue_.NextEventNs()) {
      // An early wake only runs the loop again, where PlayDue takes nothing before its time.
      wake_playback_.wait_until(lock, MonotonicTimePoint(*next_ns));
    } else {
      wake_playback_.wait(lock);
    }
  }
}

}  // namespace hairylark
