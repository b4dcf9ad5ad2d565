// A build without threads (the browser) has no playback thread: its player
// plays on the program's own calls and waits (PlaybackTimer::kPlayerCalls).

#include <stdexcept>

#include "hairylark/tune_player.h"

namespace hairylark {

void TunePlayer::StartPlaybackThread() {
  throw std::logic_error("this build has no threads: tunes play on PlaybackTimer::kPlayerCalls");
}

}  // namespace hairylark
