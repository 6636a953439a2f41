// The help, reference and lecture files in every bad state a machine leaves them
// in, through the whole program: the viewer opens from the menu, pages to the
// end, closes, and the program leaves through its own exit; or the run-time
// error is logged once and the program ends with status 0. Nothing is written
// outside the program's folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "base/cp866.h"
#include "program/locations.h"
#include "support/faults.h"
#include "texts/text_files.h"

namespace fs = std::filesystem;

namespace {

using tb::HeadlessConsole;

struct Viewer {
    const char* file;
    int fkey;
    int n1, n2;  // the section the viewer shows from the menu
    int rows;    // text rows of its window
};
const Viewer kViewers[] = {
    {"tb-help.dat", 1, 2, 49, 8},
    {"tb-spra.dat", 2, 1, 47, 13},
    {"tb-lect.dat", 3, 1, 526, 18},
};

enum class Fault { Missing, Empty, Truncated, Garbage, Directory, Unreadable, Link, HardLink, DanglingLink, Fifo };

// The run-time error a bad file leads to; 0 when the viewer shows it.
int error_of(Fault f) {
    switch (f) {
        case Fault::Directory:
        case Fault::DanglingLink:
        case Fault::Fifo: return 75;
        case Fault::Unreadable: return 70;
        default: return 0;
    }
}

struct Shown {
    std::vector<std::string> first, last;  // the first page and the page after End
};

bool viewer_shown(const tb::Console& con) { return con.screen.cell(3, 4).ch == 0xC9; }

std::vector<std::string> page_rows(const tb::Console& con, int rows) {
    std::vector<std::string> out;
    for (int r = 4; r < 4 + rows; ++r) out.push_back(con.screen.row_text(r).substr(5, 69));
    return out;
}

// Line k of a section (record n1 + k - 1) as the record reader must give it
// from these file bytes: 69 bytes, zero bytes past the end of the file.
std::string line_from(const std::string& bytes, int recno) {
    std::string out(69, '\0');
    std::size_t off = static_cast<std::size_t>(recno - 1) * 71;
    for (std::size_t i = 0; i < 69 && off + i < bytes.size(); ++i) out[i] = bytes[off + i];
    return out;
}

std::vector<std::string> lines_from(const std::string& bytes, int first_rec, int count) {
    std::vector<std::string> out;
    for (int k = 0; k < count; ++k) out.push_back(line_from(bytes, first_rec + k));
    return out;
}

std::string garbage(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& ch : s) ch = static_cast<char>(rng() & 0xFF);
    return s;
}

// The menu, the viewer's key, End, Esc, then F10 and the key that ends the closing screen.
void script(HeadlessConsole& con, const Viewer& v) {
    tbt::skip_intro(con);
    con.fkey(v.fkey).ext(tb::scan::kEnd).esc().fkey(10);
    tbt::pass_closing(con);
}

struct Outcome {
    tbt::RunResult run;
    std::vector<Shown> shown;  // one per opening of the viewer
    std::vector<int> modes;    // how the file outside was open while it was shown
};

// outside: a file outside the folder whose descriptors are looked at while
// the viewer is shown ("": none).
Outcome run_with(HeadlessConsole& con, const std::string& folder, int rows, const std::string& outside = "") {
    Outcome o;
    bool open = false;
    con.on_poll = [&](HeadlessConsole& c) {
        if (!viewer_shown(c)) {
            open = false;
            return;
        }
        if (!open)
            o.shown.push_back({page_rows(c, rows), {}});
        else
            o.shown.back().last = page_rows(c, rows);
        open = true;
        if (!outside.empty())
            for (int m : faultt::access_modes(outside)) o.modes.push_back(m);
    };
    o.run = tbt::run_program(con, folder);
    return o;
}

// What one bad file must lead to; "" when it did.
std::string check_run(const Viewer& v, Fault f, const faultt::Place& p, const std::string& bytes) {
    HeadlessConsole con(p.cwd);
    script(con, v);
    const bool linked = f == Fault::Link || f == Fault::HardLink;
    Outcome o = run_with(con, p.cwd, v.rows, linked ? p.outer + "/elsewhere.dat" : "");
    const auto& r = o.run;
    if (!r.fatal_reports.empty()) return "plain fatal report: " + r.fatal_reports[0];
    if (r.script_ran_out) return "the program was still waiting for keys";
    if (r.status != 0) return "exit status " + std::to_string(r.status);

    if (int code = error_of(f)) {
        auto lines = faultt::log_lines(r.log);
        if (lines.size() != 57) return "log of " + std::to_string(lines.size()) + " lines, not one record";
        std::string want = tbt::cp("Ошибка N") + " " + std::to_string(code) + " " + tbt::cp("в строке") + " " +
                           std::to_string(tb::loc::kTextLoad) + " ";
        if (lines[54] != want) return "log line 55: " + tb::cp866_to_utf8(lines[54]);
        std::string msg = tbt::cp("Возникла ошибка N ") + " " + std::to_string(code) + "  " + tbt::cp("в строке") +
                          " " + std::to_string(tb::loc::kTextLoad) + " ";
        if (r.final_messages != std::vector<std::string>{msg}) return "no message of error " + std::to_string(code);
        if (!o.shown.empty()) return "a viewer was shown";
        // The screen copied into the record is the menu the viewer was opened from.
        if (tb::cp866_to_utf8(lines[28 + 10]).find("Расчет местной анестезии") == std::string::npos)
            return "the record's screen is not the menu";
        return "";
    }

    if (!r.log.empty()) return "a run-time error was logged:\n" + tb::cp866_to_utf8(r.log.substr(r.log.size() - 200));
    if (o.shown.size() != 1) return "the viewer was shown " + std::to_string(o.shown.size()) + " times";
    int b = v.n2 - v.n1 + 1;
    if (o.shown[0].first != lines_from(bytes, v.n1, v.rows)) return "first page differs";
    if (o.shown[0].last != lines_from(bytes, v.n1 + b - v.rows, v.rows)) return "last page differs";
    // A file outside the folder is read through its link, never open for writing.
    if (linked && o.modes.empty()) return "the file outside was not open while shown";
    for (int m : o.modes)
        if (m != O_RDONLY) return "the file outside was open for writing";
    // A missing file is created empty; any other stays as it was.
    std::string path = p.cwd + "/" + v.file;
    if (!fs::is_regular_file(path)) return "no file " + std::string(v.file) + " after the run";
    if (faultt::read_bytes(path) != bytes) return std::string(v.file) + " was changed";
    return "";
}

TEST(TextFileFaults, EveryBadFileEndsAsTheProgramsRulesSay) {
    struct Case {
        const char* name;
        Fault fault;
    };
    const Case cases[] = {
        {"missing: created empty, blank lines", Fault::Missing},
        {"empty: blank lines", Fault::Empty},
        {"truncated inside a record: the rest blank", Fault::Truncated},
        {"binary garbage: shown byte for byte", Fault::Garbage},
        {"a directory in its place: error 75", Fault::Directory},
        {"unreadable: error 70", Fault::Unreadable},
        {"a link to a file outside the folder: read through it", Fault::Link},
        {"a hard link to a file outside the folder: read through it", Fault::HardLink},
        {"a link to nothing: nothing created outside, error 75", Fault::DanglingLink},
        {"a FIFO the user may only read: no wait for a writer, error 75", Fault::Fifo},
    };
    const bool root = ::geteuid() == 0;
    std::string leftover_log = std::string(TB_BUILD_DIR) + "/tbrl-!!!.err";
    const bool log_beside_tests = fs::exists(leftover_log);
    for (const auto& v : kViewers) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(v.file) + ", " + c.name);
            faultt::Place p = faultt::place("faults-text");
            faultt::copy_text_files(p.cwd);
            std::string path = p.cwd + "/" + v.file;
            std::string bytes;  // the file's contents as the run finds them
            fs::remove(path);
            switch (c.fault) {
                case Fault::Missing: break;
                case Fault::Empty: faultt::write_bytes(path, ""); break;
                case Fault::Truncated:
                    bytes = tbt::records(1, 5) + tbt::rec_text(6).substr(0, 30);
                    faultt::write_bytes(path, bytes);
                    break;
                case Fault::Garbage:
                    bytes = garbage(71 * 40 + 17, static_cast<unsigned>(v.fkey));
                    faultt::write_bytes(path, bytes);
                    break;
                case Fault::Directory: fs::create_directory(path); break;
                case Fault::Unreadable:
                    bytes = tbt::records(1, v.n2);
                    faultt::write_bytes(path, bytes);
                    fs::permissions(path, fs::perms::none);
                    break;
                case Fault::Link:
                    bytes = tbt::records(1, v.n2);
                    faultt::write_bytes(p.outer + "/elsewhere.dat", bytes);
                    fs::create_symlink("../elsewhere.dat", path);
                    break;
                case Fault::HardLink:
                    bytes = tbt::records(1, v.n2);
                    faultt::write_bytes(p.outer + "/elsewhere.dat", bytes);
                    fs::create_hard_link(p.outer + "/elsewhere.dat", path);
                    break;
                case Fault::DanglingLink: fs::create_symlink("../elsewhere.dat", path); break;
                case Fault::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0444), 0); break;
            }
            const auto outer_before = faultt::names(p.outer);
            std::set<std::string> cwd_after = faultt::names(p.cwd);
            cwd_after.insert(v.file + std::string(c.fault == Fault::Directory ? "/" : ""));
            if (error_of(c.fault)) cwd_after.insert("tbrl-!!!.err");

            if (c.fault == Fault::Unreadable || c.fault == Fault::Fifo) {
                // Root opens a FIFO for reading and writing without waiting; a user
                // who may only read it waits for a writer unless the open does not block.
                faultt::hand_over(p.outer);
                EXPECT_EQ(faultt::in_child([&] { return check_run(v, c.fault, p, bytes); }, 10, true), "");
                if (root) {
                    EXPECT_EQ(::access(path.c_str(), F_OK), 0);
                }
            } else {
                EXPECT_EQ(check_run(v, c.fault, p, bytes), "");
            }
            EXPECT_EQ(faultt::names(p.outer), outer_before);
            EXPECT_EQ(faultt::names(p.cwd), cwd_after);
            if (c.fault == Fault::Directory) {
                EXPECT_TRUE(faultt::names(path).empty());
            }
            if (c.fault == Fault::Link || c.fault == Fault::DanglingLink) {
                EXPECT_TRUE(fs::is_symlink(path)) << "the link was replaced";
            }
            if (c.fault == Fault::Fifo) {
                EXPECT_TRUE(fs::is_fifo(path));
            }
            if (!log_beside_tests) {
                EXPECT_FALSE(fs::exists(leftover_log)) << "a log was written beside the tests";
            }
        }
    }
}

}  // namespace
