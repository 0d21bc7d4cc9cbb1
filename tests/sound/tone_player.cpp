// Test program for the speaker: through the real ALSA speaker it plays the
// start-up sweep, then (after a pause, so that the sound stops between
// them) a key read of Enter with its click and rising run, then the
// warning buzz of 100 Hz for 2 ticks. Prints "device RATE" when a device
// opened, "silent" when none did.
#include <chrono>
#include <cstdio>
#include <deque>
#include <thread>

#include "character/keys.h"
#include "terminal/alsa_speaker.h"
#include "console/console.h"

namespace {

using namespace ashcomb;

class SpeakerHost final : public Host {
public:
    explicit SpeakerHost(AlsaSpeaker& speaker) : speaker_(speaker) {}
    void present(const Grid&, const CursorState&) override {}
    std::string nextKey(bool) override {
        if (keys_.empty()) return "";
        std::string k = keys_.front();
        keys_.pop_front();
        return k;
    }
    void playTone(double hertz, double ticks) override { speaker_.play(hertz, ticks); }

private:
    AlsaSpeaker& speaker_;
    std::deque<std::string> keys_{"\r"};
};

}  // namespace

int main() {
    AlsaSpeaker speaker;
    SpeakerHost host(speaker);
    Console console(host);
    auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); };
    playSweep(console);
    pause();
    readKey(console);
    pause();
    console.playTone(100, 2);
    bool device = speaker.hasDevice();
    unsigned rate = speaker.rate();
    speaker.finish(std::chrono::seconds(3));
    if (device)
        std::printf("device %u\n", rate);
    else
        std::printf("silent\n");
    return 0;
}
