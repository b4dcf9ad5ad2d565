// The player's own playback thread, on the real machine.

#include "hairylark/signals.h"
#include "hairylark/tune_player.h"

namespace hairylark {

void TunePlayer::StartPlaybackThread() {
  const BlockedSignals blocked;  // signals are for the program's thread
  playback_ = std::thread([this] { RunPlayback(); });
}

}  // namespace hairylark
