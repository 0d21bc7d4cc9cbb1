#include "console/alsa_speaker.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace ashcomb {

namespace {

constexpr unsigned kWantedRate = 48000;
constexpr unsigned kPeriodMicroseconds = 5000;
constexpr unsigned kBufferMicroseconds = 20000;
constexpr double kAmplitude = 0.25 * 32767;
constexpr double kHighestHarmonicShare = 0.45;  // of the sample rate
constexpr double kHighestHarmonicHertz = 20000;
// The decision whether a run of tones has ended is taken this long before
// its last tone runs out, so that the fade-out is written in time.
constexpr auto kDecisionMargin = std::chrono::milliseconds(2);

void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// Runs `f` with file descriptor 2 pointed at /dev/null, for library calls
// that may write to stderr behind our back. Only called before the audio
// thread exists and before the terminal is in full-screen mode.
template <class F>
auto withoutStderr(F f) {
    int saved = dup(2);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, 2);
    auto result = f();
    if (saved >= 0) {
        dup2(saved, 2);
        close(saved);
    }
    if (null >= 0) close(null);
    return result;
}

}  // namespace

AlsaSpeaker::AlsaSpeaker() {
    if (!openDevice()) lead_ = {};
    // The audio thread takes no asynchronous signal: termination, resize
    // and stop signals are all for the main thread, whose blocked key read
    // they interrupt.
    sigset_t all, old;
    sigfillset(&all);
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP}) sigdelset(&all, s);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    thread_ = std::thread([this] { run(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

AlsaSpeaker::~AlsaSpeaker() { finish(std::chrono::milliseconds(1500)); }

bool AlsaSpeaker::openDevice() {
    snd_lib_error_set_handler(quietAlsa);
    snd_pcm_t* pcm = nullptr;
    int err = withoutStderr([&] {
        return snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    });
    if (err < 0 || !pcm) return false;
    auto fail = [&] {
        snd_pcm_close(pcm);
        return false;
    };
    snd_pcm_hw_params_t* hw;
    snd_pcm_hw_params_alloca(&hw);
    unsigned rate = kWantedRate;
    unsigned periodTime = kPeriodMicroseconds, bufferTime = kBufferMicroseconds;
    int dir = 0;
    // Small explicit buffers: left to itself a sound server's plugin may
    // pick a buffer of seconds, and tones would start long after asked.
    if (snd_pcm_hw_params_any(pcm, hw) < 0 ||
        snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE) < 0 ||
        snd_pcm_hw_params_set_channels(pcm, hw, 1) < 0 ||
        snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, &dir) < 0 ||
        snd_pcm_hw_params_set_period_time_near(pcm, hw, &periodTime, &dir) < 0 ||
        snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &bufferTime, &dir) < 0 ||
        snd_pcm_hw_params(pcm, hw) < 0)
        return fail();
    snd_pcm_uframes_t period = 0, bufferSize = 0;
    snd_pcm_hw_params_get_period_size(hw, &period, &dir);
    snd_pcm_hw_params_get_buffer_size(hw, &bufferSize);
    if (rate == 0 || period == 0 || bufferSize == 0) return fail();

    snd_pcm_sw_params_t* sw;
    snd_pcm_sw_params_alloca(&sw);
    // Start as soon as one period is queued, so a lone click sounds at once.
    if (snd_pcm_sw_params_current(pcm, sw) < 0 ||
        snd_pcm_sw_params_set_start_threshold(pcm, sw, period) < 0 ||
        snd_pcm_sw_params_set_avail_min(pcm, sw, period) < 0 || snd_pcm_sw_params(pcm, sw) < 0)
        return fail();
    if (snd_pcm_nonblock(pcm, 0) < 0) return fail();  // writes wait for room

    pcm_ = pcm;
    rate_ = rate;
    periodFrames_ = static_cast<long>(period);
    lead_ = std::chrono::microseconds(static_cast<long long>(bufferSize) * 1000000 / rate);
    return true;
}

void AlsaSpeaker::play(double hertz, double ticks) {
    std::unique_lock lock(mutex_);
    if (finishing_ || stopNow_ || threadDone_) return;
    queue_.push_back({hertz, ticks});
    unsigned long id = ++queued_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return started_ >= id || stopNow_ || threadDone_; });
}

void AlsaSpeaker::finish(std::chrono::milliseconds cap) {
    if (!thread_.joinable()) return;
    {
        std::unique_lock lock(mutex_);
        finishing_ = true;
        changed_.notify_all();
        if (!changed_.wait_for(lock, cap, [&] { return threadDone_; })) {
            stopNow_ = true;
            changed_.notify_all();
        }
    }
    thread_.join();
}

void AlsaSpeaker::silence() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopNow_ = true;
        queue_.clear();
        changed_.notify_all();
    }
    thread_.join();
}

void AlsaSpeaker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (sounding_) {
            // Keep writing no further ahead of the sound than the device
            // buffer holds, so that a tone starts when the one before it is
            // about to end: the caller's timing is the sound's.
            changed_.wait_until(lock, runEnd_ - lead_, [&] { return stopNow_; });
            if (stopNow_) break;
            // Wait for the next tone until the last one is about to run out.
            changed_.wait_until(lock, runEnd_ - std::min<Clock::duration>(lead_, kDecisionMargin),
                                [&] { return !queue_.empty() || stopNow_ || finishing_; });
            if (stopNow_) break;
            if (queue_.empty()) {
                lock.unlock();
                endRun();
                lock.lock();
                continue;
            }
        } else {
            changed_.wait(lock, [&] { return !queue_.empty() || stopNow_ || finishing_; });
            if (stopNow_ || queue_.empty()) break;
        }
        Tone tone = queue_.front();
        queue_.pop_front();
        ++started_;
        changed_.notify_all();
        lock.unlock();
        soundTone(tone);
        lock.lock();
    }
    bool letItPlay = !stopNow_;
    lock.unlock();
    if (letItPlay && sounding_) {
        // The last tone's own time, for the silent speaker too.
        std::this_thread::sleep_until(runEnd_);
    }
    closeDevice(letItPlay);
    lock.lock();
    threadDone_ = true;
    queue_.clear();
    changed_.notify_all();
}

void AlsaSpeaker::soundTone(const Tone& tone) {
    Clock::time_point now = Clock::now();
    if (!sounding_) {
        sounding_ = true;
        phase_ = 0;
        runSeconds_ = 0;
        runFrames_ = 0;
        runEnd_ = now;
    }
    // Each tone ends on the frame where the run's exact time ends, so the
    // fractions of frames are carried and a run of 120 clicks of 1/182 s
    // lasts 120/182 s to the frame. (The small allowance keeps an end that
    // falls exactly on a frame from slipping to the one before.)
    runSeconds_ += std::max(tone.ticks, 0.0) / kTicksPerSecond;
    long endFrame = static_cast<long>(std::floor(runSeconds_ * rate_ + 1e-6));
    long frames = std::max(endFrame - runFrames_, 0L);
    runFrames_ += frames;
    Clock::time_point start = std::max(now, runEnd_);
    runEnd_ = start + std::chrono::duration_cast<Clock::duration>(
                          std::chrono::duration<double>(static_cast<double>(frames) / rate_));
    lastHertz_ = tone.hertz;
    if (!pcm_) return;
    while (frames > 0) {
        long n = std::min(frames, periodFrames_);
        synthesise(tone.hertz, n, n, 0);
        writeFrames(buffer_.data(), n);
        frames -= n;
    }
}

void AlsaSpeaker::endRun() {
    // Fade the last tone out over 1 ms, then a period of silence, so the
    // sound ends without a click when the device runs dry.
    sounding_ = false;
    if (!pcm_) return;
    long fade = static_cast<long>(rate_) * kFadeMilliseconds / 1000;
    synthesise(lastHertz_, fade, 0, fade);
    writeFrames(buffer_.data(), fade);
    buffer_.assign(static_cast<size_t>(periodFrames_), 0);
    writeFrames(buffer_.data(), periodFrames_);
}

void AlsaSpeaker::synthesise(double hertz, long count, long fadeFrom, long fadeLength) {
    buffer_.assign(static_cast<size_t>(count), 0);
    const double nyquistShare = std::min(kHighestHarmonicShare * rate_, kHighestHarmonicHertz);
    const bool audible = hertz >= 20 && hertz < nyquistShare;
    // Odd harmonics k of the square wave with k * hertz below the limit.
    const int harmonics = audible ? static_cast<int>((nyquistShare / hertz + 1) / 2) : 0;
    const double step = hertz / rate_;
    constexpr double twoPi = 6.283185307179586;
    for (long i = 0; i < count; ++i) {
        double value = 0;
        if (harmonics > 0) {
            double x = twoPi * phase_;
            double s1 = std::sin(x), twoCos2x = 2 * std::cos(2 * x);
            double previous = -s1, current = s1;  // sin(-x), sin(x)
            for (int h = 0; h < harmonics; ++h) {
                value += current / (2 * h + 1);
                double next = twoCos2x * current - previous;  // sin((k + 2) x)
                previous = current;
                current = next;
            }
            value *= 4 / 3.141592653589793;
        }
        if (i >= fadeFrom && fadeLength > 0) {
            double t = static_cast<double>(i - fadeFrom + 1) / static_cast<double>(fadeLength);
            value *= 0.5 * (1 + std::cos(3.141592653589793 * std::min(t, 1.0)));
        }
        buffer_[static_cast<size_t>(i)] = static_cast<short>(std::lround(value * kAmplitude));
        phase_ += step;
        phase_ -= std::floor(phase_);
    }
}

void AlsaSpeaker::writeFrames(const short* frames, long count) {
    while (count > 0 && pcm_) {
        snd_pcm_sframes_t n = snd_pcm_writei(pcm_, frames, static_cast<snd_pcm_uframes_t>(count));
        if (n == -EAGAIN) continue;
        if (n < 0) {
            // An underrun between runs of tones is normal: recover quietly.
            if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) {
                snd_pcm_close(pcm_);  // the device is gone: go on silently
                pcm_ = nullptr;
            }
            continue;
        }
        frames += n;
        count -= n;
    }
}

void AlsaSpeaker::closeDevice(bool letItPlay) {
    if (!pcm_) return;
    if (letItPlay)
        snd_pcm_drain(pcm_);
    else
        snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
}

}  // namespace ashcomb
