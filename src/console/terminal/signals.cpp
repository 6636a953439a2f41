#include "console/terminal/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace tb::sig {

namespace {

int pipe_[2] = {-1, -1};
constexpr int kEnding[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction old_winch, old_cont, old_ending[4];

// Filled before the handlers can run; read only from them.
char restore_bytes[512];
std::size_t restore_len = 0;
termios restore_modes;
std::atomic<bool> armed{false};

void write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void restore_terminal() {
    if (!armed.exchange(false)) return;
    write_all(STDOUT_FILENO, restore_bytes, restore_len);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &restore_modes);
}

void on_winch(int) {
    int e = errno;
    char c = 'W';
    [[maybe_unused]] ssize_t n = ::write(pipe_[1], &c, 1);
    errno = e;
}

void on_ending(int s) {
    restore_terminal();
    ::signal(s, SIG_DFL);
    ::raise(s);  // delivered when the handler returns: the process ends by it
}

}  // namespace

bool install(std::string& why) {
    if (pipe_[0] < 0 && ::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        why = std::string("cannot create a pipe: ") + std::strerror(errno);
        return false;
    }
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sa.sa_handler = on_winch;
    ::sigaction(SIGWINCH, &sa, &old_winch);
    ::sigaction(SIGCONT, &sa, &old_cont);
    sa.sa_handler = on_ending;
    for (int i = 0; i < 4; ++i) sigaddset(&sa.sa_mask, kEnding[i]);
    for (int i = 0; i < 4; ++i) ::sigaction(kEnding[i], &sa, &old_ending[i]);
    return true;
}

void uninstall() {
    ::sigaction(SIGWINCH, &old_winch, nullptr);
    ::sigaction(SIGCONT, &old_cont, nullptr);
    for (int i = 0; i < 4; ++i) ::sigaction(kEnding[i], &old_ending[i], nullptr);
}

int wake_fd() { return pipe_[0]; }

bool take_resize() {
    bool any = false;
    char buf[64];
    for (;;) {
        ssize_t n = ::read(pipe_[0], buf, sizeof buf);
        if (n > 0) {
            any = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return any;
    }
}

void arm_restore(const std::string& bytes, const termios& modes) {
    armed = false;
    // CAN first: it cuts off a control sequence the handler may have interrupted.
    restore_len = 0;
    restore_bytes[restore_len++] = '\x18';
    std::size_t n = std::min(bytes.size(), sizeof restore_bytes - 1);
    std::memcpy(restore_bytes + restore_len, bytes.data(), n);
    restore_len += n;
    restore_modes = modes;
    armed = true;
}

void disarm_restore() { armed = false; }

void restore_now() { restore_terminal(); }

}  // namespace tb::sig
