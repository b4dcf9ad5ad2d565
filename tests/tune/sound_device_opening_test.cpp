// The sound device opened on a thread of its own: the program does not
// wait for it, no sound is lost to it, and the device closes at the end.

#include "hairylark/sound_device_opening.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include "hairylark/simulated.h"

namespace hairylark {
namespace {

// A device whose opening holds until the test lets it go.
class HeldOpening {
 public:
  BackgroundOpenedOutput::Opener Opener(bool gives_device = true) {
    return [this, gives_device]() -> std::unique_ptr<ToneOutput> {
      release_.get_future().wait();
      if (!gives_device) {
        return nullptr;
      }
      auto device = std::make_unique<ClosingDevice>(closed);
      device_ = device.get();
      return device;
    };
  }
  void Release() {
    if (!released.exchange(true)) {
      release_.set_value();
    }
  }
  // Whether the action returns while the opening still holds. Were it to
  // wait for the opening, a watchdog lets the opening go after a while so
  // that the action returns, too late.
  bool ReturnsWhileHeld(const std::function<void()>& action) {
    std::promise<void> returned;
    std::thread watchdog([this, done = returned.get_future()] {
      if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        Release();
      }
    });
    action();
    const bool held = !released;
    returned.set_value();
    watchdog.join();
    return held;
  }
  // Read only once the opening has ended.
  const std::vector<RecordedTones::Event>& Events() const { return device_->Events(); }

  std::atomic<bool> released{false};
  std::atomic<bool> closed{false};

 private:
  class ClosingDevice : public RecordedTones {
   public:
    explicit ClosingDevice(std::atomic<bool>& closed) : closed_(closed) {}
    ~ClosingDevice() override { closed_ = true; }

   private:
    std::atomic<bool>& closed_;
  };

  std::promise<void> release_;
  RecordedTones* device_ = nullptr;
};

ScheduledSound ToneAt(std::int64_t start_tick) {
  return ScheduledSound{TuneSound{TuneSoundKind::kTone, 440, 100}, 0, start_tick};
}

TEST(SoundDeviceOpeningTest, TheProgramGoesOnWhileTheDeviceOpensAndNoSoundIsLost) {
  HeldOpening opening;
  {
    // Neither the constructor nor silence before the device is open waits
    // for it.
    std::optional<BackgroundOpenedOutput> output;
    EXPECT_TRUE(opening.ReturnsWhileHeld([&] { output.emplace(opening.Opener()); }));
    EXPECT_TRUE(opening.ReturnsWhileHeld([&] { output->Silence(0); }));
    opening.Release();

    // The first sound waits for the device and reaches it.
    output->Start(ToneAt(0));
    output->Start(ToneAt(100));
    output->Silence(TicksToNs(200));
    const std::vector<RecordedTones::Event>& events = opening.Events();
    ASSERT_EQ(events.size(), 3U);
    EXPECT_EQ(events[0].kind, RecordedTones::Event::Kind::kStart);
    EXPECT_EQ(events[1].sound.start_tick, 100);
    EXPECT_EQ(events[2].kind, RecordedTones::Event::Kind::kSilence);
    EXPECT_EQ(events[2].at_ns, TicksToNs(200));
    EXPECT_FALSE(opening.closed);
  }
  EXPECT_TRUE(opening.closed) << "the device closes with the output";
}

TEST(SoundDeviceOpeningTest, ASoundStartedWhileTheDeviceOpensPlaysOnceItIsOpen) {
  HeldOpening opening;
  BackgroundOpenedOutput output(opening.Opener());
  std::thread playback([&output] { output.Start(ToneAt(7)); });
  opening.Release();
  playback.join();
  ASSERT_EQ(opening.Events().size(), 1U);
  EXPECT_EQ(opening.Events()[0].sound.start_tick, 7);
}

TEST(SoundDeviceOpeningTest, NoDeviceIsSilenceAndAnEndDuringTheOpeningWaitsForIt) {
  HeldOpening none;
  {
    BackgroundOpenedOutput output(none.Opener(/*gives_device=*/false));
    none.Release();
    // Every sound and silence goes nowhere, the later ones too.
    EXPECT_NO_THROW(output.Start(ToneAt(0)));
    EXPECT_NO_THROW(output.Silence(0));
    EXPECT_NO_THROW(output.Start(ToneAt(100)));
  }
  HeldOpening held;
  std::thread releaser;
  {
    BackgroundOpenedOutput output(held.Opener());
    releaser = std::thread([&held] { held.Release(); });
  }  // ends while the device may still be opening: it waits, then closes it
  releaser.join();
  EXPECT_TRUE(held.closed);
}

}  // namespace
}  // namespace hairylark
