// The PC speaker of the Linux console: tones through the console's sound ioctl,
// queued so that they sound one after another while the program goes on.
// Anywhere else (a terminal emulator, ssh) the speaker is silent.
#pragma once

#include <deque>

namespace tb {

class Speaker {
public:
    // fd: the terminal; a speaker only on a virtual console under TERM=linux.
    Speaker(int fd, const char* term);
    ~Speaker();
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    bool present() const { return fd_ >= 0; }
    // A tone sounds or waits: update has something to do.
    bool busy() const { return sounding_ || !queue_.empty(); }
    // Queues a tone of hz for seconds; it starts when the ones before it end.
    void tone(float hz, double seconds, double now);
    // Starts and stops tones as their time comes; returns the seconds until the
    // next change (negative: none pending).
    double update(double now);
    void silence();

private:
    struct Tone {
        float hz;
        double seconds;
    };
    int fd_ = -1;
    std::deque<Tone> queue_;
    double until_ = 0;  // end of the tone sounding now
    bool sounding_ = false;
};

}  // namespace tb
