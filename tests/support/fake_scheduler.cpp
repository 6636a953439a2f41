#include "support/fake_scheduler.h"

#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace cupst {

namespace {

// Serves one connection after another: the start of an answer, then a header
// line that never ends, a byte per interval, until the client goes.
[[noreturn]] void trickle(int listener, int interval_ms) {
    ::signal(SIGPIPE, SIG_IGN);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nX-Slow: ";
    const timespec step{interval_ms / 1000, static_cast<long>(interval_ms % 1000) * 1'000'000L};
    for (;;) {
        int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) {
            if (errno == EINTR) continue;
            ::_exit(1);
        }
        for (std::size_t i = 0;; ++i) {
            char b = i < head.size() ? head[i] : 'a';
            if (::send(c, &b, 1, MSG_NOSIGNAL) != 1) break;
            ::nanosleep(&step, nullptr);
        }
        ::close(c);
    }
}

}  // namespace

FakeScheduler::FakeScheduler(Kind kind, int interval_ms) {
    // A short path: a unix socket's name holds at most 107 bytes.
    char tmpl[] = "/tmp/tb-fake-cups-XXXXXX";
    if (!::mkdtemp(tmpl)) {
        why_ = std::string("no folder for the socket: ") + std::strerror(errno);
        return;
    }
    dir_ = tmpl;
    const std::string path = dir_ + "/s.sock";
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 16) != 0) {
        why_ = std::string("no listening socket: ") + std::strerror(errno);
        return;
    }
    if (kind == Trickle) {
        server_ = ::fork();
        if (server_ < 0) {
            why_ = std::string("no server process: ") + std::strerror(errno);
            return;
        }
        if (server_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            trickle(fd_, interval_ms);
        }
    }
    path_ = path;
}

FakeScheduler::~FakeScheduler() {
    if (server_ > 0) {
        ::kill(server_, SIGKILL);
        int st = 0;
        while (::waitpid(server_, &st, 0) < 0 && errno == EINTR) {}
    }
    if (fd_ >= 0) ::close(fd_);
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}

}  // namespace cupst
