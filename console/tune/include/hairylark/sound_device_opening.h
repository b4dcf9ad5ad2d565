#pragma once
// The sound device, opened on a thread of its own. Opening it asks the
// system's sound server, which takes from a few to over a hundred
// milliseconds to answer; a program on the terminal draws its first page
// meanwhile instead of waiting.

#include <functional>
#include <future>
#include <memory>

#include "hairylark/tone_output.h"

namespace hairylark {

class BackgroundOpenedOutput : public ToneOutput {
 public:
  // open runs at once on its own thread; nullptr from it means silence.
  using Opener = std::function<std::unique_ptr<ToneOutput>()>;
  explicit BackgroundOpenedOutput(Opener open);
  // Waits for the opening to end, then closes the device.
  ~BackgroundOpenedOutput() override;

  BackgroundOpenedOutput(const BackgroundOpenedOutput&) = delete;
  BackgroundOpenedOutput& operator=(const BackgroundOpenedOutput&) = delete;

  // A sound that starts before the device is open waits for it.
  void Start(const ScheduledSound& sound) override;
  // Before the device is open nothing has sounded: silence is there already.
  void Silence(std::int64_t from_ns) override;

 private:
  ToneOutput* Device();

  std::future<std::unique_ptr<ToneOutput>> opening_;
  std::unique_ptr<ToneOutput> device_;
  bool opened_ = false;
};

}  // namespace hairylark
