// The audio: the tune's sounds on the page's Web Audio clock, each
// scheduled ahead on its tick to the sample and so that it is heard at the
// moment the program starts it, the clock's output latency taken into
// account; the clock suspended while nothing sounds.

// The tune's sounds: square waves at the level of the console's own tone
// output, with a ramp at each end so that they do not click, each
// scheduled so that it is heard when the program starts it: on the audio
// clock, less the time the clock's output takes to reach the speaker.
// The clock renders in large blocks (a latency meant for playback),
// which costs a fraction of the CPU that small ones do. A new run starts
// the latency after the program asks for it, and a little more, so that
// it is scheduled before its first block renders; more again while the
// clock is suspended and must wake first.
const kToneLevel = 6000 / 32768;
const kRampSeconds = 0.002;
const kAudioLatency = 'playback';
const kScheduleMarginMs = 15;
const kWakeMarginMs = 120;
// Until the clock has run and said its latency.
const kLatencyGuessMs = 50;
const kSettleMs = 40;

// The page's audio: one context for every run, started by the first key
// or tap (browsers allow sound only after a gesture). While no tune plays
// it is suspended, as an audio clock that runs renders silence all the
// time.
class PageAudio {
  constructor(enabled) {
    this.enabled = enabled;
    this.context = null;
    this.voices = new Set();
    this.sounds = [];
    this.run = null;
    this.playsUntil = 0;
    this.idleTimer = null;
    this.latencyMs = kLatencyGuessMs;
    this.wokeMs = 0;
    this.clockAhead = null;
  }

  Start() {
    if (!this.enabled) {
      return;
    }
    if (!this.context) {
      this.context = new AudioContext({ latencyHint: kAudioLatency });
      this.context.suspend();
      this.context.addEventListener('statechange', () => this.Running());
    }
  }

  // The time from a sound handed to the clock to the speaker.
  Latency() {
    const context = this.context;
    if (this.Settled()) {
      this.latencyMs = ((context.outputLatency || 0) + (context.baseLatency || 0)) * 1000;
    }
    return this.latencyMs;
  }

  // Whether the clock has run long enough to fill its output and say its
  // latency: until then its present races ahead of what is heard.
  Settled() {
    return this.context.state === 'running' && performance.now() - this.wokeMs > kSettleMs;
  }

  // How long after now the start of a new run can be heard; 0 without
  // audio, whose runs need no lead.
  LeadMs() {
    if (!this.context || this.context.state === 'closed') {
      return 0;
    }
    const running = this.context.state === 'running';
    return this.Latency() + (running ? kScheduleMarginMs : kWakeMarginMs);
  }

  // How far the audio clock is ahead of the page's, in seconds. Its
  // present moves on a block of frames at a time: the largest reading
  // since it woke is the one taken as a block began.
  ReadClock() {
    const ahead = this.context.currentTime - performance.now() / 1000;
    if (this.clockAhead === null || ahead > this.clockAhead) {
      this.clockAhead = ahead;
    }
    return this.clockAhead;
  }

  // The audio clock's time that is heard at a moment of the page's clock.
  ContextTimeHeardAt(performanceMs) {
    return this.ReadClock() + (performanceMs - this.Latency()) / 1000;
  }

  Wake() {
    clearTimeout(this.idleTimer);
    if (this.context.state === 'suspended') {
      this.wokeMs = Infinity;
      this.clockAhead = null;
      this.context.resume().then(() => {
        this.wokeMs = performance.now();
      });
    }
  }

  // The clock runs: the sounds of the run that waited for it go on it,
  // once the clock has moved and knows its latency.
  Running() {
    if (this.context.state !== 'running' || !this.run || this.run.startFrame !== null) {
      return;
    }
    if (!this.Settled()) {
      if (performance.now() > this.wokeMs) {
        this.ReadClock();
      }
      setTimeout(() => this.Running(), 1);
      return;
    }
    this.Place(this.run);
    for (const sound of this.run.waiting) {
      this.Schedule(sound);
    }
    this.run.waiting = [];
  }

  Place(run) {
    const rate = this.context.sampleRate;
    run.startFrame = Math.round(this.ContextTimeHeardAt(run.startMs) * rate);
  }

  // A sound of the run that starts at runStartMs on the page's clock,
  // from one frame to another of the run.
  Sound(runStartMs, startFrame, endFrame, frequencyHz) {
    if (!this.context || this.context.state === 'closed') {
      return;
    }
    this.Wake();
    if (!this.run || this.run.startMs !== runStartMs) {
      this.run = { startMs: runStartMs, startFrame: null, waiting: [] };
      if (this.Settled()) {
        this.Place(this.run);
      } else {
        this.Running();
      }
    }
    const sound = { run: this.run, startFrame, endFrame, frequencyHz };
    if (this.run.startFrame === null) {
      this.run.waiting.push(sound);
    } else {
      this.Schedule(sound);
    }
  }

  Schedule({ run, startFrame, endFrame, frequencyHz }) {
    const rate = this.context.sampleRate;
    // Whole frames of the clock, so that each sound starts on its sample.
    const start = (run.startFrame + startFrame) / rate;
    const end = (run.startFrame + endFrame) / rate;
    this.sounds.push({
      startSeconds: start, frequencyHz, durationSeconds: end - start,
      programMs: run.startMs + (startFrame / rate) * 1000,
      scheduledSeconds: this.context.currentTime,
    });
    this.playsUntil = Math.max(this.playsUntil, end);
    this.SuspendWhenSilent();
    if (frequencyHz === 0) {
      return;
    }
    const oscillator = new OscillatorNode(this.context, { type: 'square', frequency: frequencyHz });
    const gain = new GainNode(this.context, { gain: 0 });
    const ramp = Math.min(kRampSeconds, (end - start) / 2);
    gain.gain.setValueAtTime(0, start);
    gain.gain.linearRampToValueAtTime(kToneLevel, start + ramp);
    gain.gain.setValueAtTime(kToneLevel, end - ramp);
    gain.gain.linearRampToValueAtTime(0, end);
    oscillator.connect(gain).connect(this.context.destination);
    oscillator.start(start);
    oscillator.stop(end);
    const voice = { oscillator, gain, start };
    this.voices.add(voice);
    oscillator.onended = () => {
      gain.disconnect();
      this.voices.delete(voice);
    };
  }

  // Suspends the clock a second after the last sound has ended.
  SuspendWhenSilent() {
    clearTimeout(this.idleTimer);
    const silentIn = this.playsUntil - this.context.currentTime;
    this.idleTimer = setTimeout(() => {
      if (this.voices.size === 0 && this.context.currentTime >= this.playsUntil &&
          !(this.run && this.run.waiting.length > 0)) {
        this.context.suspend();
      }
    }, Math.max(silentIn, 0) * 1000 + 1000);
  }

  // Silence from a moment of the page's clock on: what starts later never
  // sounds, what sounds then is cut short.
  Silence(fromMs) {
    if (!this.context || !this.run) {
      return;
    }
    if (this.run.startFrame === null) {
      this.run.waiting = this.run.waiting.filter(
        (sound) => sound.startFrame / this.context.sampleRate * 1000 < fromMs - this.run.startMs);
      return;
    }
    const at = this.run.startFrame / this.context.sampleRate + (fromMs - this.run.startMs) / 1000;
    this.playsUntil = Math.min(this.playsUntil, at + kRampSeconds);
    this.SuspendWhenSilent();
    this.sounds = this.sounds.filter((sound) => sound.startSeconds < at);
    for (const sound of this.sounds) {
      sound.durationSeconds = Math.min(sound.durationSeconds, at - sound.startSeconds);
    }
    for (const voice of this.voices) {
      if (voice.start >= at) {
        voice.oscillator.stop(at);
        continue;
      }
      const level = voice.gain.gain;
      if (level.cancelAndHoldAtTime) {
        level.cancelAndHoldAtTime(at);
      } else {
        level.cancelScheduledValues(at);
        level.setValueAtTime(kToneLevel, at);
      }
      level.linearRampToValueAtTime(0, at + kRampSeconds);
      voice.oscillator.stop(at + kRampSeconds);
    }
  }

  // A reading of the audio clock against the page's, for the page's
  // scripting interface; null without audio.
  ClockReading() {
    const context = this.context;
    return context ? {
      performanceMs: performance.now(), contextSeconds: context.currentTime,
      outputLatency: context.outputLatency || 0, baseLatency: context.baseLatency || 0,
      state: context.state,
    } : null;
  }
}
