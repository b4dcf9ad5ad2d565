#include "hairylark/output_pace.h"

#include <algorithm>

namespace hairylark {

std::int64_t PcUpdateCostNs(const ScreenChanges& changes) {
  const int cells =
      std::min(std::max(static_cast<int>(changes.cells.count()), changes.cells_written),
               kPaceMostCellsPerUpdate);
  return kPacePerUpdateNs + cells * kPacePerCellNs;
}

void OutputPace::Pay(const ScreenChanges& changes) {
  if (mode_ == PaceMode::kOff) {
    return;
  }
  const std::int64_t now = clock_.MonotonicNs();
  // The schedule may fall behind by the slack and keep going: a sleep of
  // the pace's own that woke a little late is no idle time, and the
  // lateness of many sleeps must not add up. Behind by more (a key wait),
  // it starts anew.
  due_ns_ = std::max(due_ns_, now - slack_ns_) + PcUpdateCostNs(changes);
  if (due_ns_ - now > slack_ns_) {
    clock_.SleepUntil(due_ns_);
  }
}

}  // namespace hairylark
