/*
 * Reports success for whatever string it gets and makes no sound.
 */
#include "console/tune_player.h"

namespace hairylark {

bool TunePlayer::Play(std::string_view /*mml*/, const TuneWait& /*wait*/) {
  static_cast<void>(clock_);
  return true;
}

void TunePlayer::Stop() {}

}  // namespace hairylark
