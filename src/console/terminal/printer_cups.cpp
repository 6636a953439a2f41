#include "console/terminal/printer_cups.h"

// Of the printing library only its declarations: the library itself is loaded
// by the process that prints (below).
#include <cups/cups.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string_view>

#include "base/cp866.h"
#include "console/terminal/signals.h"

namespace tb {

namespace {

using Clock = std::chrono::steady_clock;

// The whole print, from the first connection to the last answer, has one
// deadline. libcups bounds each wait only: every byte that arrives and every
// signal that interrupts a wait (a resize) starts it again, and its timeout
// callback is asked only after a whole wait without a byte, so neither holds a
// deadline against a scheduler that answers a byte at a time or a terminal
// being resized. The exchanges therefore run in a child process, and the
// program's one wait is for the child's answer, against the deadline itself: a
// signal interrupts it without moving it, and past it the child is killed.
// That keeps libcups for the protocol (no HTTP and IPP of our own) and needs no
// thread. Inside the child the waits look at the clock as well, so that a mute
// scheduler is given up and an unfinished job cancelled before the kill.
constexpr auto kDeadline = std::chrono::seconds(5);
// The child stops its exchanges this much before the deadline, to answer.
constexpr auto kAnswerRoom = std::chrono::milliseconds(500);
// The watch of the job ends this much earlier still: room to cancel the job.
constexpr auto kCancelRoom = std::chrono::milliseconds(1000);
// How often a wait for the scheduler looks at the clock, in seconds.
constexpr double kWaitStep = 0.25;
constexpr long kWatchStepNanos = 100'000'000;

bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The printing library's functions the print uses. The library and the thirty
// libraries it brings (encryption, Kerberos, name service, D-Bus) are loaded
// in the child process that prints, not in the program: the program never maps
// them, neither at start-up nor after a report, since the child takes them
// with it when it ends; and loading them, a few milliseconds, counts against
// the print's deadline like any other step.
// clang-format off
#define TB_CUPS_CALLS(X)                                                                                     \
    X(cupsCancelJob2) X(cupsCreateJob) X(cupsDoRequest) X(cupsEncryption) X(cupsFinishDocument)            \
    X(cupsFreeDests) X(cupsGetNamedDest) X(cupsGetOption) X(cupsLastError) X(cupsServer)                    \
    X(cupsSetPasswordCB2) X(cupsStartDocument) X(cupsWriteRequestData) X(httpAssembleURIf) X(httpClose)     \
    X(httpConnect2) X(httpSetTimeout) X(ippAddInteger) X(ippAddString) X(ippAddStrings) X(ippDelete)        \
    X(ippFindAttribute) X(ippGetBoolean) X(ippGetCount) X(ippGetInteger) X(ippGetStatusCode) X(ippGetString) \
    X(ippNewRequest) X(ippPort)
// clang-format on

struct Cups {
#define TB_CUPS_MEMBER(f) decltype(&::f) f = nullptr;
    TB_CUPS_CALLS(TB_CUPS_MEMBER)
#undef TB_CUPS_MEMBER

    // False when the library cannot be loaded or lacks one of the functions.
    // It stays loaded until the process ends.
    bool load(const char* file) {
        void* lib = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
        if (!lib) return false;
        bool all = true;
#define TB_CUPS_BIND(f)                                     \
    f = reinterpret_cast<decltype(&::f)>(::dlsym(lib, #f)); \
    all = all && f;
        TB_CUPS_CALLS(TB_CUPS_BIND)
#undef TB_CUPS_BIND
        return all;
    }
};

bool ipp_ok(ipp_status_t s) { return s <= IPP_STATUS_OK_EVENTS_COMPLETE; }

// One connection to the scheduler; on every way out the unfinished job is
// cancelled (unless the scheduler stopped answering), the destination freed and
// the connection closed.
struct Session {
    explicit Session(const Cups& c) : cups(c) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const Cups& cups;
    http_t* http = nullptr;
    Clock::time_point until;  // no exchange goes on past this
    bool timed_out = false;
    cups_dest_t* dest = nullptr;
    std::string uri;
    int job = 0;
    bool finished = false;

    ~Session() {
        if (http && job > 0 && !finished && !timed_out) cups.cupsCancelJob2(http, dest->name, job, 0);
        if (dest) cups.cupsFreeDests(1, dest);
        if (http) cups.httpClose(http);
    }

    // The code of a failed exchange: no answer in time, or what the scheduler said.
    int failure(int otherwise) const {
        if (timed_out || Clock::now() >= until) return err::kDeviceTimeout;
        return cups.cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ? err::kDeviceUnavailable : otherwise;
    }

    // The response to a request, or null when there was none or it was an error.
    ipp_t* ask(ipp_t* request) {
        ipp_t* r = cups.cupsDoRequest(http, request, "/");
        if (r && !ipp_ok(cups.ippGetStatusCode(r))) {
            cups.ippDelete(r);
            return nullptr;
        }
        return r;
    }

    bool printer(PrinterStatus& p) {
        static const char* const attrs[] = {"printer-state", "printer-state-reasons", "printer-is-accepting-jobs"};
        ipp_t* req = cups.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        cups.ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
        cups.ippAddStrings(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, attrs);
        ipp_t* r = ask(req);
        if (!r) return false;
        p = PrinterStatus{};
        if (auto* a = cups.ippFindAttribute(r, "printer-state", IPP_TAG_ENUM)) p.state = cups.ippGetInteger(a, 0);
        if (auto* a = cups.ippFindAttribute(r, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
            p.accepting = cups.ippGetBoolean(a, 0);
        if (auto* a = cups.ippFindAttribute(r, "printer-state-reasons", IPP_TAG_KEYWORD))
            for (int i = 0; i < cups.ippGetCount(a); ++i)
                if (const char* s = cups.ippGetString(a, i, nullptr)) p.reasons.emplace_back(s);
        cups.ippDelete(r);
        return true;
    }

    // The job's state, 0 when the scheduler gave none.
    int job_state() {
        static const char* const attrs[] = {"job-state"};
        ipp_t* req = cups.ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        cups.ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
        cups.ippAddInteger(req, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
        cups.ippAddStrings(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, attrs);
        ipp_t* r = ask(req);
        if (!r) return 0;
        int st = 0;
        if (auto* a = cups.ippFindAttribute(r, "job-state", IPP_TAG_ENUM)) st = cups.ippGetInteger(a, 0);
        cups.ippDelete(r);
        return st;
    }
};

// The reason keyword without its severity suffix.
std::string_view keyword_of(std::string_view reason) {
    for (std::string_view tail : {"-report", "-warning", "-error"})
        if (ends_with(reason, tail)) return reason.substr(0, reason.size() - tail.size());
    return reason;
}

bool has_reason(const PrinterStatus& p, std::string_view keyword) {
    for (const std::string& r : p.reasons)
        if (keyword_of(r) == keyword) return true;
    return false;
}

// A job that has not got on to its printer by the end of the watch: still in
// the queue (behind a job that does not end, or on a printer that does not
// start it), or taken by a backend that is still trying to reach the device.
// A job at its device is the printer's, however long that takes to print.
bool stalled(int job_state, const PrinterStatus& p) {
    return job_state == IPP_JSTATE_PENDING ||
           (job_state == IPP_JSTATE_PROCESSING && has_reason(p, "connecting-to-device"));
}

}  // namespace

int printer_not_ready(const PrinterStatus& p) {
    bool paper = false, offline = false, fault = false;
    for (const std::string& r : p.reasons) {
        const std::string_view k = keyword_of(r);
        // A printer switched off says so as a report (CUPS's usb, ipp and socket
        // backends) and waits for it to come on: off line whatever the severity.
        if (k == "offline") {
            offline = true;
            continue;
        }
        // Any other report or warning leaves the printer ready.
        if (ends_with(r, "-report") || ends_with(r, "-warning")) continue;
        const bool suffixed = ends_with(r, "-error");
        if (k.empty() || k == "none") continue;
        if (k == "media-empty" || k == "media-needed") {
            paper = true;
        } else if (k == "paused" || k == "moving-to-paused" || k == "timed-out" || k == "shutdown") {
            offline = true;
        } else if (suffixed || k == "other" || k == "media-jam" || k == "door-open" || k == "cover-open" ||
                   k == "toner-empty" || k == "marker-supply-empty" || k == "input-tray-missing" ||
                   k == "output-area-full" || k == "spool-area-full") {
            // Keywords without a suffix that name no fault (a backend connecting,
            // the scheduler's own notes) leave the printer ready.
            fault = true;
        }
    }
    if (paper) return err::kOutOfPaper;
    if (offline || p.state == IPP_PSTATE_STOPPED) return err::kDeviceTimeout;
    if (fault || !p.accepting) return err::kDeviceFault;
    return 0;
}

namespace {

// The print itself, in the child process: 0 when the job is printed or on its
// way at the printer, else the error code. Nothing here may end the process or
// write to the terminal.
int print_text(const std::string& text, Clock::time_point start, const char* library) {
    // No printing library is no printing: the device is unavailable.
    Cups cups;
    if (!cups.load(library)) return err::kDeviceUnavailable;
    // A scheduler asking for a password gets none: libcups would otherwise ask
    // on the terminal, across the program's screen.
    cups.cupsSetPasswordCB2(
        [](const char*, http_t*, const char*, const char*, void*) -> const char* { return nullptr; }, nullptr);
    Session s(cups);
    s.until = start + kDeadline - kAnswerRoom;
    const auto connect_ms = std::chrono::duration_cast<std::chrono::milliseconds>(s.until - Clock::now()).count();
    errno = 0;
    s.http = cups.httpConnect2(cups.cupsServer(), cups.ippPort(), nullptr, AF_UNSPEC, cups.cupsEncryption(), 1,
                               static_cast<int>(connect_ms), nullptr);
    if (!s.http) return errno == ETIMEDOUT ? err::kDeviceTimeout : err::kDeviceUnavailable;
    cups.httpSetTimeout(
        s.http, kWaitStep,
        [](http_t*, void* data) -> int {
            auto* session = static_cast<Session*>(data);
            if (Clock::now() < session->until) return 1;  // wait on
            session->timed_out = true;
            return 0;  // give the exchange up
        },
        &s);

    // The user's default (lpoptions, PRINTER), else the scheduler's.
    s.dest = cups.cupsGetNamedDest(s.http, nullptr, nullptr);
    if (!s.dest) return s.failure(err::kDeviceUnavailable);
    if (const char* u = cups.cupsGetOption("printer-uri-supported", s.dest->num_options, s.dest->options)) {
        s.uri = u;
    } else {
        char buf[HTTP_MAX_URI];
        cups.httpAssembleURIf(HTTP_URI_CODING_ALL, buf, sizeof buf, "ipp", nullptr, "localhost", cups.ippPort(),
                              "/printers/%s", s.dest->name);
        s.uri = buf;
    }

    // A printer that is not ready gets no job: it would wait in the queue while
    // the program carries on as if the report had been printed.
    PrinterStatus ps;
    if (!s.printer(ps)) return s.failure(err::kDeviceFault);
    if (int code = printer_not_ready(ps)) return code;

    const std::string title = cp866_to_utf8("ТИМБРАЛ"_cp);
    s.job = cups.cupsCreateJob(s.http, s.dest->name, title.c_str(), 0, nullptr);
    if (s.job <= 0) return s.failure(err::kDeviceFault);
    if (cups.cupsStartDocument(s.http, s.dest->name, s.job, title.c_str(), CUPS_FORMAT_TEXT, 1) != HTTP_STATUS_CONTINUE)
        return s.failure(err::kDeviceFault);
    if (!text.empty() && cups.cupsWriteRequestData(s.http, text.data(), text.size()) != HTTP_STATUS_CONTINUE)
        return s.failure(err::kDeviceFault);
    if (!ipp_ok(cups.cupsFinishDocument(s.http, s.dest->name))) return s.failure(err::kDeviceFault);

    // The job is watched while the deadline leaves room to cancel it: a printer
    // that fails at once stops the queue or says why, a held job waits for
    // somebody to release it, a job that does not get on would come out some
    // time later, unasked. Each is reported now, and the job cancelled on the
    // way out.
    const auto watch_end = s.until - kCancelRoom;
    for (;;) {
        int st = s.job_state();
        if (st == 0) return s.failure(err::kDeviceFault);
        if (st == IPP_JSTATE_COMPLETED) break;
        if (!s.printer(ps)) return s.failure(err::kDeviceFault);
        if (int code = printer_not_ready(ps)) return code;
        if (st == IPP_JSTATE_HELD || st == IPP_JSTATE_STOPPED || st == IPP_JSTATE_CANCELED || st == IPP_JSTATE_ABORTED)
            return err::kDeviceFault;
        if (Clock::now() >= watch_end) {
            if (stalled(st, ps)) return err::kDeviceTimeout;
            break;
        }
        timespec step{0, kWatchStepNanos};
        nanosleep(&step, nullptr);
    }
    s.finished = true;
    return 0;
}

// The child's answer, or -1 when none came before the deadline. A signal (a
// resize) interrupts the wait but does not move the deadline.
int answer_by(int fd, Clock::time_point deadline) {
    for (;;) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        int n = ::poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) {
            int code = 0;
            ssize_t got;
            do {
                got = ::read(fd, &code, sizeof code);
            } while (got < 0 && errno == EINTR);
            // Ended without an answer: the child died.
            return got == static_cast<ssize_t>(sizeof code) ? code : err::kDeviceFault;
        }
        if (n < 0 || left <= 0) return -1;
    }
}

}  // namespace

// The job goes to the scheduler libcups is set to (CUPS_SERVER, client.conf or
// the local one), as lp(1) sends it.
void cups_print_job(const Console& con, const std::vector<std::string>& lines, const char* library) {
    std::string text;
    for (const std::string& line : lines) {
        text += cp866_to_utf8(line);
        text += '\n';
    }

    const auto start = Clock::now();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) con.fail(err::kDeviceUnavailable);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        con.fail(err::kDeviceUnavailable);
    }
    if (pid == 0) {
        // The child leaves the terminal to the program: its signals act by
        // default (a resize is nothing to it, an interrupt or a stop reaches the
        // program too), and a scheduler that closes the connection is an error.
        ::close(fds[0]);
        sig::uninstall();
        ::signal(SIGPIPE, SIG_IGN);
        int code = print_text(text, start, library);
        [[maybe_unused]] ssize_t n = ::write(fds[1], &code, sizeof code);
        ::_exit(0);
    }
    ::close(fds[1]);
    int code = answer_by(fds[0], start + kDeadline);
    ::close(fds[0]);
    if (code < 0) {
        ::kill(pid, SIGKILL);
        code = err::kDeviceTimeout;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (code) con.fail(code);
}

}  // namespace tb
