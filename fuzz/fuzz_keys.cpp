// The key stream driving the whole program on the headless console from start-up.
// The program must answer every key; its only ends are its own exits.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/headless/headless.h"
#include "shell/shell.h"

namespace {

std::string folder() {
    static const std::string dir = [] {
        std::string d = std::filesystem::temp_directory_path() / ("tb-fuzz-keys-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        for (const char* f : {"tb-help.dat", "tb-spra.dat", "tb-lect.dat"}) {
            std::filesystem::path src = std::filesystem::path(TB_BUILD_DIR) / f;
            if (std::filesystem::exists(src))
                std::filesystem::copy_file(src, std::filesystem::path(d) / f,
                                           std::filesystem::copy_options::overwrite_existing);
        }
        return d;
    }();
    return dir;
}

const unsigned char kScans[] = {tb::scan::kUp,
                                tb::scan::kDown,
                                tb::scan::kHome,
                                tb::scan::kEnd,
                                tb::scan::kPgUp,
                                tb::scan::kPgDn,
                                tb::scan::kLeft,
                                tb::scan::kRight,
                                tb::scan::kIns,
                                tb::scan::kDel,
                                59,
                                60,
                                61,
                                62,
                                67,
                                68};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tb::HeadlessConsole con(folder());
    con.idle_limit = 2000;
    // A byte 0xFF takes the next byte as an extended key; every other byte is typed.
    for (std::size_t i = 0; i < size && i < 4000; ++i) {
        if (data[i] == 0xFF && i + 1 < size)
            con.ext(kScans[data[++i] % sizeof kScans]);
        else
            con.ch(data[i]);
    }
    std::filesystem::remove(folder() + "/tbrl-!!!.err");
    try {
        int status = tb::run(con);
        if (status != 0) std::abort();
    } catch (const tb::ScriptExhausted&) {}
    // A logged run-time error on keyboard input alone is a fault of the program.
    if (std::filesystem::exists(folder() + "/tbrl-!!!.err")) std::abort();
    return 0;
}
