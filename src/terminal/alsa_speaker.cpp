#include "terminal/alsa_speaker.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace ashcomb {

namespace {

using Clock = std::chrono::steady_clock;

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

// File descriptor 2 points at /dev/null while one of these lives, for
// library calls that may write to stderr behind our back (while the device
// opens, before the terminal is in full-screen mode).
class StderrSetAside {
public:
    StderrSetAside() : saved_(dup(2)), null_(open("/dev/null", O_WRONLY | O_CLOEXEC)) {
        if (saved_ >= 0 && null_ >= 0) dup2(null_, 2);
    }
    ~StderrSetAside() {
        if (saved_ >= 0) {
            dup2(saved_, 2);
            close(saved_);
        }
        if (null_ >= 0) close(null_);
    }
    StderrSetAside(const StderrSetAside&) = delete;
    StderrSetAside& operator=(const StderrSetAside&) = delete;

private:
    int saved_, null_;
};

// Milliseconds from now until `when`, rounded up, for poll().
int millisecondsUntil(Clock::time_point when) {
    auto left = when - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::min<long long>(ms, 1000000));
}

void drain(int fd) {
    char buf[64];
    while (read(fd, buf, sizeof buf) > 0) {
    }
}

void poke(int fd) {
    char c = 1;
    ssize_t ignored = write(fd, &c, 1);  // a full pipe is readable already
    (void)ignored;
}

Clock::duration seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

}  // namespace

// Everything the audio thread uses. The thread holds its own reference, so
// a thread left behind in a stalled device call never touches freed memory.
struct AlsaSpeaker::Engine {
    struct Tone {
        double hertz;
        double ticks;
    };

    ~Engine();
    bool makePipes();
    bool openDevice();
    void openAndRun();
    void run();
    // false when a stop came while the device had no room
    bool writeFrames(const short* frames, long count);
    bool waitForRoom();
    // Synthesises `count` frames of the tone at `hertz` into buffer,
    // advancing the phase; `fadeFrom`/`fadeLength` shape a fade-out.
    void synthesise(double hertz, long count, long fadeFrom, long fadeLength);
    void soundTone(const Tone& tone);
    void endRun();
    bool pauseUntil(Clock::time_point when);  // false at a stop
    void dropDevice();
    void closeDevice(bool letItPlay);
    void tellCaller() { poke(notifyPipe[1]); }

    // Set before the audio thread starts, then read-only for the caller.
    unsigned rate = kWantedRate;
    long periodFrames = 240;
    Clock::duration lead{};  // how far writing may run ahead of the sound
    int stopPipe[2] = {-1, -1};    // the caller -> the audio thread, in device waits
    int notifyPipe[2] = {-1, -1};  // the audio thread -> the caller
    std::atomic<bool> device{false};

    // The audio thread's own.
    snd_pcm_t* pcm = nullptr;
    double phase = 0;       // in cycles, 0 <= phase < 1
    double runSeconds = 0;  // length of the run's tones so far, exactly
    long runFrames = 0;     // frames of the run written so far
    double lastHertz = 0;
    bool sounding = false;     // a run of tones is under way
    Clock::time_point runEnd{};  // when the last tone written ends
    std::vector<short> buffer;

    // Shared, under the mutex.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Tone> queue;
    unsigned long queued = 0, started = 0;
    bool opened = false;  // the device's open has returned, whatever it gave
    bool finishing = false, stopNow = false, done = false;
};

AlsaSpeaker::Engine::~Engine() {
    if (pcm) snd_pcm_close(pcm);
    for (int fd : {stopPipe[0], stopPipe[1], notifyPipe[0], notifyPipe[1]})
        if (fd >= 0) close(fd);
}

AlsaSpeaker::AlsaSpeaker(int interruptFd, bool (*stop)()) {
    setInterrupt(interruptFd, stop);
    auto engine = std::make_shared<Engine>();
    if (!engine->makePipes()) return;
    snd_lib_error_set_handler(quietAlsa);
    StderrSetAside quiet;
    // The audio thread opens the device (which may wait: a file plugin's
    // FIFO without a reader, a sound server that does not answer) and then
    // plays. No thread of the sound system takes an asynchronous signal:
    // termination, resize and stop signals are all for the main thread,
    // whose waits they interrupt. The mask is set only while the thread is
    // made, so that it and the threads and commands a sound plugin starts
    // inherit it, and the main thread never waits with its signals blocked.
    sigset_t all, old;
    sigfillset(&all);
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP}) sigdelset(&all, s);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    thread_ = std::thread([engine] { engine->openAndRun(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    engine_ = engine;
    Engine& e = *engine;
    // Bounded, and a termination signal ends it: a device that never opens
    // is given up like one that stalls, and the speaker is silent with the
    // same timing.
    if (waitFor([&] { return e.opened; }, Clock::now() + kOpenWait, true) != Waited::ready) {
        giveUp();
        return;
    }
    if (!e.device) {
        thread_.join();
        engine_.reset();
        return;
    }
    rate_ = e.rate;
}

AlsaSpeaker::~AlsaSpeaker() { finish(std::chrono::milliseconds(1500)); }

bool AlsaSpeaker::hasDevice() const { return engine_ && engine_->device.load(); }

void AlsaSpeaker::setInterrupt(int fd, bool (*stop)()) {
    interruptFd_ = stop ? fd : -1;
    interruptStop_ = stop;
}

bool AlsaSpeaker::Engine::makePipes() {
    return pipe2(stopPipe, O_NONBLOCK | O_CLOEXEC) == 0 && pipe2(notifyPipe, O_NONBLOCK | O_CLOEXEC) == 0;
}

// The audio thread: the device's open, told to the caller, then the tones.
void AlsaSpeaker::Engine::openAndRun() {
    const bool ok = openDevice();
    {
        std::lock_guard lock(mutex);
        opened = true;
        done = !ok;
    }
    tellCaller();
    if (ok) run();
}

bool AlsaSpeaker::Engine::openDevice() {
    snd_pcm_t* p = nullptr;
    int err = snd_pcm_open(&p, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (err < 0 || !p) return false;
    auto fail = [&] {
        snd_pcm_close(p);
        return false;
    };
    snd_pcm_hw_params_t* hw;
    snd_pcm_hw_params_alloca(&hw);
    unsigned wantedRate = kWantedRate;
    unsigned periodTime = kPeriodMicroseconds, bufferTime = kBufferMicroseconds;
    int dir = 0;
    // Small explicit buffers: left to itself a sound server's plugin may
    // pick a buffer of seconds, and tones would start long after asked.
    if (snd_pcm_hw_params_any(p, hw) < 0 ||
        snd_pcm_hw_params_set_access(p, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        snd_pcm_hw_params_set_format(p, hw, SND_PCM_FORMAT_S16_LE) < 0 ||
        snd_pcm_hw_params_set_channels(p, hw, 1) < 0 ||
        snd_pcm_hw_params_set_rate_near(p, hw, &wantedRate, &dir) < 0 ||
        snd_pcm_hw_params_set_period_time_near(p, hw, &periodTime, &dir) < 0 ||
        snd_pcm_hw_params_set_buffer_time_near(p, hw, &bufferTime, &dir) < 0 ||
        snd_pcm_hw_params(p, hw) < 0)
        return fail();
    snd_pcm_uframes_t period = 0, bufferSize = 0;
    snd_pcm_hw_params_get_period_size(hw, &period, &dir);
    snd_pcm_hw_params_get_buffer_size(hw, &bufferSize);
    if (wantedRate == 0 || period == 0 || bufferSize == 0) return fail();

    snd_pcm_sw_params_t* sw;
    snd_pcm_sw_params_alloca(&sw);
    // Start as soon as one period is queued, so a lone click sounds at once.
    if (snd_pcm_sw_params_current(p, sw) < 0 ||
        snd_pcm_sw_params_set_start_threshold(p, sw, period) < 0 ||
        snd_pcm_sw_params_set_avail_min(p, sw, period) < 0 || snd_pcm_sw_params(p, sw) < 0)
        return fail();
    // The device stays non-blocking: the audio thread waits for room in
    // poll(), beside the stop pipe.
    pcm = p;
    rate = wantedRate;
    periodFrames = static_cast<long>(period);
    lead = std::chrono::microseconds(static_cast<long long>(bufferSize) * 1000000 / wantedRate);
    device = true;
    return true;
}

// ---- The caller's side ----------------------------------------------------

// Waits until `ready()` holds (asked under the lock), `deadline` passes or,
// when `interruptible`, the interrupt says stop.
template <class Ready>
AlsaSpeaker::Waited AlsaSpeaker::waitFor(Ready ready, Clock::time_point deadline, bool interruptible) {
    Engine& e = *engine_;
    const bool withInterrupt = interruptible && interruptFd_ >= 0;
    for (;;) {
        // Drained before the question, so that news after it wakes poll().
        drain(e.notifyPipe[0]);
        {
            std::lock_guard lock(e.mutex);
            if (ready()) return Waited::ready;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            // Woken long after the deadline, this thread was not running
            // either (the program stopped with Ctrl-Z, a starved machine):
            // the audio thread gets its time again before it counts as stuck.
            if (now - deadline < kStallMargin / 2) return Waited::late;
            deadline = now + kStallMargin;
            continue;
        }
        pollfd fds[2] = {{e.notifyPipe[0], POLLIN, 0}, {interruptFd_, POLLIN, 0}};
        int n = poll(fds, withInterrupt ? 2 : 1, millisecondsUntil(deadline));
        if (n > 0 && withInterrupt && fds[1].revents != 0 && interruptStop_()) return Waited::interrupted;
    }
}

// The silent speaker's wait, for the same timing without a device.
void AlsaSpeaker::pauseUntil(Clock::time_point when) {
    while (Clock::now() < when) {
        pollfd fd = {interruptFd_, POLLIN, 0};
        int n = poll(&fd, interruptFd_ >= 0 ? 1 : 0, millisecondsUntil(when));
        if (n > 0 && interruptStop_()) return;
    }
}

void AlsaSpeaker::play(double hertz, double ticks) {
    if (closed_) return;
    const Clock::duration length = seconds(std::max(ticks, 0.0) / kTicksPerSecond);
    if (engine_) {
        Engine& e = *engine_;
        unsigned long id;
        {
            std::lock_guard lock(e.mutex);
            e.queue.push_back({hertz, ticks});
            id = ++e.queued;
            e.changed.notify_all();
        }
        // The tone starts when the one before it is about to end.
        const Clock::time_point deadline = Clock::now() + previous_ + e.lead + kStallMargin;
        previous_ = length;
        if (waitFor([&] { return e.started >= id; }, deadline, true) != Waited::late) return;
        giveUp();  // and this tone is the first silent one
        silentEnd_ = Clock::now();
    }
    const Clock::time_point start = std::max(Clock::now(), silentEnd_);
    pauseUntil(start);
    silentEnd_ = start + length;
}

void AlsaSpeaker::finish(std::chrono::milliseconds cap) {
    if (closed_) return;
    closed_ = true;
    const Clock::time_point capEnd = Clock::now() + cap;
    if (!engine_) {
        pauseUntil(std::min(silentEnd_, capEnd));
        return;
    }
    Engine& e = *engine_;
    {
        std::lock_guard lock(e.mutex);
        e.finishing = true;
        e.changed.notify_all();
    }
    // The last tone, its fade-out and what the device still holds.
    const Clock::time_point deadline = std::min(capEnd, Clock::now() + previous_ + 2 * e.lead + kStallMargin);
    if (waitFor([&] { return e.done; }, deadline, true) == Waited::ready) {
        thread_.join();
        engine_.reset();
        return;
    }
    stopThread();
}

void AlsaSpeaker::silence() {
    if (closed_) return;
    closed_ = true;
    if (engine_) stopThread();
}

// Tells the audio thread to drop its tones and end, and wakes it.
void AlsaSpeaker::askToStop(Engine& e) {
    {
        std::lock_guard lock(e.mutex);
        e.stopNow = true;
        e.queue.clear();
        e.changed.notify_all();
    }
    poke(e.stopPipe[1]);
}

void AlsaSpeaker::stopThread() {
    Engine& e = *engine_;
    askToStop(e);
    if (waitFor([&] { return e.done; }, Clock::now() + kStopWait, false) == Waited::ready)
        thread_.join();
    else
        thread_.detach();  // held in the device: it keeps the device, and its own state
    engine_.reset();
}

void AlsaSpeaker::giveUp() {
    Engine& e = *engine_;
    askToStop(e);
    // Should the device ever move again, the thread closes it and ends.
    thread_.detach();
    engine_.reset();
}

// ---- The audio thread -------------------------------------------------------

void AlsaSpeaker::Engine::run() {
    std::unique_lock lock(mutex);
    for (;;) {
        if (sounding) {
            // Keep writing no further ahead of the sound than the device
            // buffer holds, so that a tone starts when the one before it is
            // about to end: the caller's timing is the sound's.
            changed.wait_until(lock, runEnd - lead, [&] { return stopNow; });
            if (stopNow) break;
            // Wait for the next tone until the last one is about to run out.
            changed.wait_until(lock, runEnd - std::min<Clock::duration>(lead, kDecisionMargin),
                               [&] { return !queue.empty() || stopNow || finishing; });
            if (stopNow) break;
            if (queue.empty()) {
                lock.unlock();
                endRun();
                lock.lock();
                continue;
            }
        } else {
            changed.wait(lock, [&] { return !queue.empty() || stopNow || finishing; });
            if (stopNow || queue.empty()) break;
        }
        Tone tone = queue.front();
        queue.pop_front();
        ++started;
        tellCaller();
        lock.unlock();
        soundTone(tone);
        lock.lock();
    }
    bool letItPlay = !stopNow;
    lock.unlock();
    // The last tone's own time, for the silent speaker too.
    if (letItPlay && sounding) letItPlay = pauseUntil(runEnd);
    closeDevice(letItPlay);
    lock.lock();
    done = true;
    queue.clear();
    tellCaller();
}

void AlsaSpeaker::Engine::soundTone(const Tone& tone) {
    Clock::time_point now = Clock::now();
    if (!sounding) {
        sounding = true;
        phase = 0;
        runSeconds = 0;
        runFrames = 0;
        runEnd = now;
    }
    // Each tone ends on the frame where the run's exact time ends, so the
    // fractions of frames are carried and a run of 120 clicks of 1/182 s
    // lasts 120/182 s to the frame. (The small allowance keeps an end that
    // falls exactly on a frame from slipping to the one before.)
    runSeconds += std::max(tone.ticks, 0.0) / kTicksPerSecond;
    long endFrame = static_cast<long>(std::floor(runSeconds * rate + 1e-6));
    long frames = std::max(endFrame - runFrames, 0L);
    runFrames += frames;
    Clock::time_point start = std::max(now, runEnd);
    runEnd = start + seconds(static_cast<double>(frames) / rate);
    lastHertz = tone.hertz;
    while (frames > 0 && pcm) {
        long n = std::min(frames, periodFrames);
        synthesise(tone.hertz, n, n, 0);
        if (!writeFrames(buffer.data(), n)) return;
        frames -= n;
    }
}

void AlsaSpeaker::Engine::endRun() {
    // Fade the last tone out over 1 ms, then a period of silence, so the
    // sound ends without a click when the device runs dry.
    sounding = false;
    if (!pcm) return;
    long fade = static_cast<long>(rate) * kFadeMilliseconds / 1000;
    synthesise(lastHertz, fade, 0, fade);
    if (!writeFrames(buffer.data(), fade)) return;
    buffer.assign(static_cast<size_t>(periodFrames), 0);
    writeFrames(buffer.data(), periodFrames);
}

void AlsaSpeaker::Engine::synthesise(double hertz, long count, long fadeFrom, long fadeLength) {
    buffer.assign(static_cast<size_t>(count), 0);
    const double nyquistShare = std::min(kHighestHarmonicShare * rate, kHighestHarmonicHertz);
    const bool audible = hertz >= 20 && hertz < nyquistShare;
    // Odd harmonics k of the square wave with k * hertz below the limit.
    const int harmonics = audible ? static_cast<int>((nyquistShare / hertz + 1) / 2) : 0;
    const double step = hertz / rate;
    constexpr double twoPi = 6.283185307179586;
    for (long i = 0; i < count; ++i) {
        double value = 0;
        if (harmonics > 0) {
            double x = twoPi * phase;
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
        buffer[static_cast<size_t>(i)] = static_cast<short>(std::lround(value * kAmplitude));
        phase += step;
        phase -= std::floor(phase);
    }
}

bool AlsaSpeaker::Engine::writeFrames(const short* frames, long count) {
    while (count > 0 && pcm) {
        snd_pcm_sframes_t n = snd_pcm_writei(pcm, frames, static_cast<snd_pcm_uframes_t>(count));
        if (n == -EAGAIN) {
            if (!waitForRoom()) return false;
            continue;
        }
        if (n < 0) {
            // An underrun between runs of tones is normal: recover quietly.
            if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) dropDevice();  // gone: go on silently
            continue;
        }
        frames += n;
        count -= n;
    }
    return true;
}

bool AlsaSpeaker::Engine::waitForRoom() {
    int count = snd_pcm_poll_descriptors_count(pcm);
    if (count <= 0) {
        dropDevice();
        return true;
    }
    std::vector<pollfd> fds(static_cast<size_t>(count) + 1);
    if (snd_pcm_poll_descriptors(pcm, fds.data(), static_cast<unsigned>(count)) != count) {
        dropDevice();
        return true;
    }
    fds[static_cast<size_t>(count)] = {stopPipe[0], POLLIN, 0};
    for (;;) {
        int n = poll(fds.data(), fds.size(), -1);
        if (n < 0 && errno != EINTR) {
            dropDevice();
            return true;
        }
        if (n <= 0) continue;
        if (fds[static_cast<size_t>(count)].revents != 0) return false;
        unsigned short revents = 0;
        if (snd_pcm_poll_descriptors_revents(pcm, fds.data(), static_cast<unsigned>(count), &revents) < 0 ||
            (revents & (POLLOUT | POLLERR | POLLHUP)) != 0)
            return true;  // room, or an error for the next write to report
    }
}

bool AlsaSpeaker::Engine::pauseUntil(Clock::time_point when) {
    while (Clock::now() < when) {
        pollfd fd = {stopPipe[0], POLLIN, 0};
        if (poll(&fd, 1, millisecondsUntil(when)) > 0) return false;
    }
    return true;
}

void AlsaSpeaker::Engine::dropDevice() {
    snd_pcm_close(pcm);
    pcm = nullptr;
    device = false;
}

void AlsaSpeaker::Engine::closeDevice(bool letItPlay) {
    if (!pcm) return;
    if (letItPlay) {
        // What the device holds is heard to its end (a stop cuts it short).
        snd_pcm_sframes_t delay = 0;
        while (snd_pcm_state(pcm) == SND_PCM_STATE_RUNNING && snd_pcm_delay(pcm, &delay) == 0 && delay > 0)
            if (!pauseUntil(Clock::now() + seconds(static_cast<double>(delay) / rate))) break;
    }
    snd_pcm_drop(pcm);
    dropDevice();
}

}  // namespace ashcomb
