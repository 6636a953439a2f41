#include "console/terminal/printer_cups.h"

#include <cups/cups.h>

#include "console/cp866.h"

namespace tb {

namespace {

// Frees the destination and cancels an unfinished job on every way out, also
// when fail() throws.
struct Job {
    cups_dest_t* dest = nullptr;
    int id = 0;
    bool finished = false;
    ~Job() {
        if (id > 0 && !finished) cupsCancelJob2(CUPS_HTTP_DEFAULT, dest->name, id, 0);
        if (dest) cupsFreeDests(1, dest);
    }
};

bool ipp_ok(ipp_status_t s) { return s <= IPP_STATUS_OK_EVENTS_COMPLETE; }

}  // namespace

// The job goes to the scheduler libcups is set to (CUPS_SERVER, client.conf or
// the local one), as lp(1) sends it.
void cups_print_job(const Console& con, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += cp866_to_utf8(line);
        text += '\n';
    }

    // A scheduler asking for a password gets none: libcups would otherwise ask
    // on the terminal, across the program's screen.
    cupsSetPasswordCB2([](const char*, http_t*, const char*, const char*, void*) -> const char* { return nullptr; },
                       nullptr);
    Job job;
    // The user's default (lpoptions, PRINTER), else the scheduler's. Null also
    // when no scheduler answers.
    job.dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!job.dest) con.fail(err::kDeviceUnavailable);

    const std::string title = cp866_to_utf8("ТИМБРАЛ"_cp);
    job.id = cupsCreateJob(CUPS_HTTP_DEFAULT, job.dest->name, title.c_str(), 0, nullptr);
    if (job.id <= 0) {
        ipp_status_t e = cupsLastError();
        con.fail(e == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ? err::kDeviceUnavailable : err::kDeviceFault);
    }
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, job.dest->name, job.id, title.c_str(), CUPS_FORMAT_TEXT, 1) !=
        HTTP_STATUS_CONTINUE)
        con.fail(err::kDeviceFault);
    if (!text.empty() && cupsWriteRequestData(CUPS_HTTP_DEFAULT, text.data(), text.size()) != HTTP_STATUS_CONTINUE)
        con.fail(err::kDeviceFault);
    if (!ipp_ok(cupsFinishDocument(CUPS_HTTP_DEFAULT, job.dest->name))) con.fail(err::kDeviceFault);
    job.finished = true;
}

}  // namespace tb
