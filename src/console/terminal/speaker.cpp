#include "console/terminal/speaker.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

#include <cmath>
#include <cstring>

namespace tb {

namespace {
constexpr double kPitClock = 1193180.0;  // the timer that drives the speaker
}

Speaker::Speaker(int fd, const char* term) {
    int mode = 0;
    // KDGETMODE answers only on a virtual console; a pty refuses it.
    if (term && std::strcmp(term, "linux") == 0 && ::ioctl(fd, KDGETMODE, &mode) == 0) fd_ = fd;
}

Speaker::~Speaker() { silence(); }

void Speaker::silence() {
    queue_.clear();
    if (fd_ >= 0 && sounding_) ::ioctl(fd_, KIOCSOUND, 0);
    sounding_ = false;
}

void Speaker::tone(float hz, double seconds, double now) {
    if (fd_ < 0 || !(seconds > 0)) return;
    queue_.push_back({hz, seconds});
    update(now);
}

double Speaker::update(double now) {
    if (fd_ < 0) return -1;
    if (sounding_ && now < until_) return until_ - now;
    while (!queue_.empty()) {
        const Tone t = queue_.front();
        queue_.pop_front();
        const double start = sounding_ ? until_ : now;
        if (start + t.seconds <= now) {
            until_ = start + t.seconds;
            continue;  // its time passed unheard
        }
        // Below 19 Hz the divisor no longer fits the timer: a pause instead.
        const long div = std::isfinite(t.hz) && t.hz >= 19 && t.hz <= 20000 ? std::lround(kPitClock / t.hz) : 0;
        ::ioctl(fd_, KIOCSOUND, div);
        sounding_ = true;
        until_ = start + t.seconds;
        return until_ - now;
    }
    if (sounding_) ::ioctl(fd_, KIOCSOUND, 0);
    sounding_ = false;
    return -1;
}

}  // namespace tb
