// The speaker: square-wave tones on ALSA's default device, played one after
// another by an audio thread of their own.
//
// `play` queues a tone and returns once it has started, so it waits while
// earlier tones still sound: a run of tones takes as long as its tones, and
// a single click costs the caller nothing. Each tone lasts its exact length
// (the fractions of a frame are carried from tone to tone), the waveform is
// band-limited (no harmonics above the device's range, so a 10 kHz click
// does not alias), the phase runs on across tones (no click between them),
// and after the last tone of a run a 1 ms fade-out ends the sound.
//
// When no device opens (no sound card, a server, ssh) the speaker is silent
// but keeps the same timing. alsa-lib's own messages never reach the
// terminal.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

struct _snd_pcm;

namespace ashcomb {

class AlsaSpeaker {
public:
    AlsaSpeaker();
    ~AlsaSpeaker();
    AlsaSpeaker(const AlsaSpeaker&) = delete;
    AlsaSpeaker& operator=(const AlsaSpeaker&) = delete;

    // Duration in clock ticks of 1/18.2 s.
    void play(double hertz, double ticks);

    // Lets the queued tones sound to their end, waiting at most `cap`, then
    // closes the device. Later tones are dropped.
    void finish(std::chrono::milliseconds cap);

    // Stops at once: queued tones are dropped and the device is closed.
    void silence();

    bool hasDevice() const { return pcm_ != nullptr; }
    unsigned rate() const { return rate_; }  // frames per second

    static constexpr double kTicksPerSecond = 18.2;
    static constexpr int kFadeMilliseconds = 1;

private:
    struct Tone {
        double hertz;
        double ticks;
    };
    using Clock = std::chrono::steady_clock;

    bool openDevice();
    void run();
    void writeFrames(const short* frames, long count);
    // Synthesises `count` frames of the tone at `hertz` into buffer_,
    // advancing the phase; `fadeFrom`/`fadeLength` shape a fade-out.
    void synthesise(double hertz, long count, long fadeFrom, long fadeLength);
    void soundTone(const Tone& tone);
    void endRun();
    void closeDevice(bool letItPlay);

    _snd_pcm* pcm_ = nullptr;
    unsigned rate_ = 48000;
    long periodFrames_ = 240;
    Clock::duration lead_{};  // how far writing may run ahead of the sound

    // Audio thread state.
    double phase_ = 0;       // in cycles, 0 <= phase_ < 1
    double runSeconds_ = 0;  // length of the run's tones so far, exactly
    long runFrames_ = 0;     // frames of the run written so far
    double lastHertz_ = 0;
    bool sounding_ = false;  // a run of tones is under way
    Clock::time_point runEnd_{};  // when the last tone written ends
    std::vector<short> buffer_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Tone> queue_;
    unsigned long queued_ = 0, started_ = 0;
    bool finishing_ = false, stopNow_ = false, threadDone_ = false;
    std::thread thread_;
};

}  // namespace ashcomb
