#include "support/program.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "base/cp866.h"
#include "shell/shell.h"

namespace fs = std::filesystem;

namespace tbt {

namespace {
// Whether every folder above p lets other users pass: tests that drop to an
// ordinary user need that, and a build under root's home (0700) does not give it.
bool others_can_reach(fs::path p) {
    for (p = fs::absolute(p); p.has_relative_path(); p = p.parent_path()) {
        std::error_code ec;
        auto perms = fs::status(p, ec).permissions();
        if (ec || (perms & fs::perms::others_exec) == fs::perms::none) return false;
    }
    return true;
}

fs::path folders_base() {
    static const fs::path base = [] {
        fs::path in_build = fs::path(TB_BUILD_DIR) / "test-folders";
        if (others_can_reach(TB_BUILD_DIR)) return in_build;
        // Beside the system's temporary files instead, one place per build tree.
        return fs::temp_directory_path() /
               ("timbral-test-folders-" + std::to_string(std::hash<std::string>{}(TB_BUILD_DIR)));
    }();
    return base;
}
}  // namespace

std::string temp_folder(const std::string& name) {
    // Under the running test's own name: ctest runs tests side by side, and two
    // tests must never share a folder.
    fs::path p = folders_base();
    if (const auto* t = ::testing::UnitTest::GetInstance()->current_test_info())
        p /= std::string(t->test_suite_name()) + "." + t->name();
    p /= name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
}

std::string program_folder(const std::string& name) {
    std::string dir = temp_folder(name);
    for (const char* f : {"tb-help.dat", "tb-spra.dat", "tb-lect.dat"}) {
        fs::path src = fs::path(TB_BUILD_DIR) / f;
        if (fs::exists(src)) fs::copy_file(src, fs::path(dir) / f);
    }
    return dir;
}

void skip_intro(tb::HeadlessConsole& con) {
    con.ch(' ');  // ends the title at its first key check
    con.ch(' ');  // closes the credits box
}

void pass_closing(tb::HeadlessConsole& con) {
    con.delay(247);  // one poll for each segment's pause
    con.ch(' ');
}

RunResult run_program(tb::HeadlessConsole& con, const std::string& folder) {
    RunResult r;
    try {
        r.status = tb::run(con);
    } catch (const tb::ScriptExhausted&) {
        r.script_ran_out = true;
    }
    std::ifstream in(fs::path(folder) / "tbrl-!!!.err", std::ios::binary);
    if (in) {
        std::ostringstream ss;
        ss << in.rdbuf();
        r.log = ss.str();
    }
    r.jobs = con.jobs;
    r.final_messages = con.final_messages;
    r.fatal_reports = con.fatal_reports;
    r.beeps = con.beeps;
    return r;
}

std::string screen_dump(const tb::Console& con, int page) {
    std::string out = "# glyphs\n";
    for (int r = 1; r <= tb::kRows; ++r) out += tb::cp866_to_utf8(con.screen.row_text(r, page)) + "\n";
    out += "# colours: text colour and background per cell\n";
    static const char* hex = "0123456789abcdef";
    for (int r = 1; r <= tb::kRows; ++r) {
        for (int c = 1; c <= tb::kCols; ++c) {
            auto a = con.screen.cell(r, c, page).attr;
            out += hex[a & 15];
            out += hex[a >> 4];
        }
        out += "\n";
    }
    return out;
}

::testing::AssertionResult matches_golden(const tb::Console& con, const std::string& name, int page) {
    std::string actual = screen_dump(con, page);
    fs::path file = fs::path(TB_SOURCE_DIR) / "tests" / "golden" / (name + ".txt");
    const char* upd = std::getenv("TB_UPDATE_GOLDEN");
    if (upd && std::string(upd) == "1") {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << actual;
        return ::testing::AssertionSuccess();
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return ::testing::AssertionFailure() << "no golden screen " << file;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (ss.str() == actual) return ::testing::AssertionSuccess();
    fs::path out = fs::path(TB_BUILD_DIR) / "golden-actual" / (name + ".txt");
    fs::create_directories(out.parent_path());
    std::ofstream(out, std::ios::binary) << actual;
    // Name the first differing line for the reader.
    std::istringstream a(actual), e(ss.str());
    std::string la, le;
    int line = 0;
    while (true) {
        ++line;
        bool ga = static_cast<bool>(std::getline(a, la)), ge = static_cast<bool>(std::getline(e, le));
        if (!ga && !ge) break;
        if (la != le)
            return ::testing::AssertionFailure()
                   << "screen differs from " << file << " at dump line " << line << "\n  expected: " << le
                   << "\n  actual:   " << la << "\n  (whole screen in " << out << ")";
    }
    return ::testing::AssertionFailure() << "screen differs from " << file;
}

std::string row_utf8(const tb::Console& con, int row, int page) {
    return tb::cp866_to_utf8(con.screen.row_text(row, page));
}

std::string cells_utf8(const tb::Console& con, int row, int col, int len, int page) {
    return tb::cp866_to_utf8(
        con.screen.row_text(row, page).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(len)));
}

std::string cp(const std::string& utf8) { return tb::utf8_to_cp866(utf8); }

}  // namespace tbt
