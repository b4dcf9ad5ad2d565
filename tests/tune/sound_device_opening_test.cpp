// The sound device opened on a thread of its own: the program does not
// wait for it, no sound is lost to it, and the device closes at the end.

#include "hairylark/sound_device_opening.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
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
    released = true;
    release_.set_value();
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
    // The constructor returns while the opening is still held: nothing waits.
    BackgroundOpenedOutput output(opening.Opener());
    EXPECT_FALSE(opening.released);

    // Silence before the device is open does not wait for it. Were it to
    // wait, the watchdog would end the wait, too late.
    std::promise<void> silence_returned;
    std::thread watchdog([&opening, returned = silence_returned.get_future()] {
      if (returned.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        opening.Release();
      }
    });
    output.Silence(0);
    const bool silence_waited = opening.released;
    silence_returned.set_value();
    watchdog.join();
    if (!silence_waited) {
      opening.Release();
    }
    EXPECT_FALSE(silence_waited);

    // The first sound waits for the device and reaches it.
    output.Start(ToneAt(0));
    output.Start(ToneAt(100));
    output.Silence(TicksToNs(200));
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
    output.Start(ToneAt(0));
    output.Silence(0);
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
