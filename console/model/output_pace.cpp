/*
 * Prices each screen update in PC time and holds the caller back once the unpaid time exceeds the
 * slack.
 */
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
  // Time already past earns no credit, so a pause never lets later updates rush.
  due_ns_ = std::max(due_ns_, now) + PcUpdateCostNs(changes);
  if (due_ns_ - now > kPaceSlackNs) {
    clock_.SleepUntil(due_ns_);
  }
}

}  // namespace hairylark
