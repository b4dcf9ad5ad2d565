#pragma once
// The sound device, opened on a thread of its own. Opening it asks the
// system's sound server, which takes from a few to over a hundred
// milliseconds to answer; a program on the terminal draws its first page
// meanwhile instead of waiting.

#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "hairylark/tone_output.h"

namespace hairylark {

class BackgroundOpenedOutput : public ToneOutput {
 public:
  // open runs at once on its own thread; nullptr from it means silence.
  using Opener = std::function<std::unique_ptr<ToneOutput>()>;
  explicit BackgroundOpenedOutput(Opener open);
  // Waits for the opening to end, tells the device what was queued before
  // it was open, then closes it.
  ~BackgroundOpenedOutput() override;

  BackgroundOpenedOutput(const BackgroundOpenedOutput&) = delete;
  BackgroundOpenedOutput& operator=(const BackgroundOpenedOutput&) = delete;

  // Told to the device as it is queued once the device is open; what was
  // queued before then, as soon as it is.
  void Queued(const ScheduledSound& sound) override;
  // A sound that starts before the device is open waits for it.
  void Start(const ScheduledSound& sound) override;
  // Before the device is open nothing has sounded: silence is there already.
  void Silence(std::int64_t from_ns) override;

 private:
  ToneOutput* Device();
  bool Opened();

  std::future<std::unique_ptr<ToneOutput>> opening_;
  std::unique_ptr<ToneOutput> device_;
  bool opened_ = false;
  std::vector<ScheduledSound> queued_before_open_;
};

}  // namespace hairylark
