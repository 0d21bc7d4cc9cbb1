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
// terminal. The device is opened by the audio thread, and the caller waits
// for it at most kOpenWait: a device whose open never returns (ALSA's file
// plugin writing into a FIFO nobody reads) is given up as a stalled one is,
// and a termination signal ends that wait as it ends a tone's.
//
// A device that stops taking sound (a frozen sound server) never holds the
// caller: every wait has a deadline, the sound queued before the tone plus
// kStallMargin, and past it the speaker gives the device up and goes on
// silently with the same timing. The audio thread waits for the device in
// poll() beside a stop pipe; should a device call block inside alsa-lib all
// the same, that thread is left behind with the device and touches nothing
// of the speaker's.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "console/host.h"  // kTicksPerSecond

namespace ashcomb {

class AlsaSpeaker {
public:
    // Opens the device; interruptFd and stop as for setInterrupt().
    explicit AlsaSpeaker(int interruptFd = -1, bool (*stop)() = nullptr);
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

    // While the device opens, or play() or finish() waits, and `fd` becomes
    // readable, `stop` is asked whether to give up waiting; when it says yes
    // the wait ends at once. (The terminal passes its signal pipe: a
    // termination signal ends a tone's wait.)
    void setInterrupt(int fd, bool (*stop)());

    // Whether sound is going to a device; safe to ask at any time.
    bool hasDevice() const;
    unsigned rate() const { return rate_; }  // frames per second

    static constexpr int kFadeMilliseconds = 1;
    // How late the audio thread may take a tone before the device counts
    // as stalled.
    static constexpr std::chrono::milliseconds kStallMargin{500};
    // How long the device may take to open.
    static constexpr std::chrono::milliseconds kOpenWait{1000};
    // How long silence() waits for the audio thread to let the device go.
    static constexpr std::chrono::milliseconds kStopWait{250};

private:
    struct Engine;  // the audio thread's side, shared with it
    using Clock = std::chrono::steady_clock;
    enum class Waited { ready, late, interrupted };

    template <class Ready>
    Waited waitFor(Ready ready, Clock::time_point deadline, bool interruptible);
    static void askToStop(Engine& e);
    void giveUp();
    void stopThread();
    void pauseUntil(Clock::time_point when);

    std::shared_ptr<Engine> engine_;  // none once the device is closed or given up
    std::thread thread_;
    unsigned rate_ = 48000;
    bool closed_ = false;              // finish() or silence() was called
    Clock::duration previous_{};       // the length of the last tone queued
    Clock::time_point silentEnd_{};    // when the last silent tone ends
    int interruptFd_ = -1;
    bool (*interruptStop_)() = nullptr;
};

}  // namespace ashcomb
