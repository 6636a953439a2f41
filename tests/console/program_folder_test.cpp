// The folder the built program keeps its files in, chosen at start-up: as a
// person sees it, in a terminal, with every folder it could have chosen in view.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "e2e/session.h"
#include "support/faults.h"
#include "support/program.h"
#include "support/pty.h"

namespace fs = std::filesystem;
using tbt::PtyProgram;

namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

// The program with its installed texts in the build tree, as the tests' own.
const std::string kProgram = std::string(TB_BUILD_DIR) + "/timbral_test_share";

// Every name below dir, relative to it: folders with a trailing '/', files with
// their size.
std::set<std::string> tree_of(const std::string& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        std::string rel = fs::relative(e.path(), dir).string();
        out.insert(e.is_directory() ? rel + "/" : rel + " " + std::to_string(fs::file_size(e.path())));
    }
    return out;
}

// Every folder a run could choose, side by side in one test folder:
//   start/  the current folder     named/  for -d      var/  for TIMBRAL_DIR
//   home/   HOME                   xdg/    for XDG_DATA_HOME
struct Layout {
    std::string root, start, named, var, home, xdg;

    explicit Layout(const std::string& name) : root(tbt::temp_folder(name)) {
        for (auto [field, sub] :
             {std::pair{&start, "start"}, {&named, "named"}, {&var, "var"}, {&home, "home"}, {&xdg, "xdg"}}) {
            *field = root + "/" + sub;
            fs::create_directory(*field);
        }
    }

    // Each "@/" stands for root + "/".
    std::string at(std::string s) const {
        for (std::size_t i; (i = s.find("@/")) != std::string::npos;) s.replace(i, 1, root);
        return s;
    }

    std::set<std::string> tree() const { return tree_of(root); }

    std::unique_ptr<PtyProgram> start_program(const std::vector<std::string>& args, const Env& env,
                                              const std::string& cwd = "") const {
        PtyProgram::Options o;
        o.program = kProgram;
        for (const auto& a : args) o.args.push_back(at(a));
        o.cwd = cwd.empty() ? start : cwd;
        o.folder_is_cwd = false;
        o.env.push_back({"HOME", home});
        for (const auto& [k, v] : env) o.env.push_back({k, at(v)});
        o.stderr_apart = true;
        return std::make_unique<PtyProgram>(o);
    }
};

void put_help(const std::string& dir) {
    fs::copy_file(fs::path(TB_BUILD_DIR) / "tb-help.dat", fs::path(dir) / "tb-help.dat");
}

std::set<std::string> added(const std::set<std::string>& before, const std::set<std::string>& after) {
    std::set<std::string> out;
    for (const auto& n : after)
        if (!before.count(n)) out.insert(n);
    return out;
}

std::string joined(const std::set<std::string>& names) {
    std::string s;
    for (const auto& n : names) s += "\n  " + n;
    return s.empty() ? " (nothing)" : s;
}

// A folder that cannot be written: as root, whom permissions do not stop, a
// file system mounted read-only on it; otherwise its write permission taken.
class Sealed {
public:
    explicit Sealed(const std::string& dir) : dir_(dir) {
        if (::geteuid() == 0) disk_ = std::make_unique<faultt::Tmpfs>(dir, 256);
    }
    ~Sealed() {
        if (!disk_) fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    }
    Sealed(const Sealed&) = delete;
    Sealed& operator=(const Sealed&) = delete;
    // After what it is to hold was put in.
    ::testing::AssertionResult seal() {
        if (disk_ && !disk_->ok()) return ::testing::AssertionFailure() << disk_->why();
        if (disk_ && !disk_->remount_read_only()) return ::testing::AssertionFailure() << "no read-only remount";
        if (!disk_) fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
        return ::testing::AssertionSuccess();
    }

private:
    std::string dir_;
    std::unique_ptr<faultt::Tmpfs> disk_;
};

// ---- the choice ----

struct Choice {
    const char* name;
    std::vector<std::string> args;
    Env env;
    bool help_in_start;          // the current folder holds tb-help.dat
    bool start_in_installed;     // the program starts in the folder of the installed texts
    std::set<std::string> made;  // what the run adds, relative to the test folder
    bool installed_text;         // F2 shows the installed reference card (else the empty one it made)
};

const std::set<std::string> kUserFolder = {"home/.local/", "home/.local/share/", "home/.local/share/timbral/"};

const Choice kChoices[] = {
    {"-d names the folder", {"-d", "@/named"}, {}, false, false, {"named/tb-spra.dat 0"}, false},
    {"--dir= names the folder", {"--dir=@/named"}, {}, false, false, {"named/tb-spra.dat 0"}, false},
    {"TIMBRAL_DIR names the folder", {}, {{"TIMBRAL_DIR", "@/var"}}, false, false, {"var/tb-spra.dat 0"}, false},
    {"-d wins over TIMBRAL_DIR",
     {"-d", "@/named"},
     {{"TIMBRAL_DIR", "@/var"}},
     false,
     false,
     {"named/tb-spra.dat 0"},
     false},
    {"TIMBRAL_DIR wins over a current folder with texts",
     {},
     {{"TIMBRAL_DIR", "@/var"}},
     true,
     false,
     {"var/tb-spra.dat 0"},
     false},
    {"a current folder holding tb-help.dat", {}, {}, true, false, {"start/tb-spra.dat 0"}, false},
    {"the per-user folder under HOME by default", {}, {}, false, false, kUserFolder, true},
    {"an empty TIMBRAL_DIR names no folder", {}, {{"TIMBRAL_DIR", ""}}, false, false, kUserFolder, true},
    {"the per-user folder in XDG_DATA_HOME", {}, {{"XDG_DATA_HOME", "@/xdg"}}, false, false, {"xdg/timbral/"}, true},
    // Relative to the current folder it would put the folder there.
    {"a relative XDG_DATA_HOME is not taken", {}, {{"XDG_DATA_HOME", "xdg"}}, false, false, kUserFolder, true},
    {"the installed folder as the current one is not chosen", {}, {}, false, true, kUserFolder, true},
};

TEST(FolderChoice, FilesGoToTheChosenFolderAndNowhereElse) {
    for (const Choice& c : kChoices) {
        SCOPED_TRACE(c.name);
        Layout l(c.name);
        if (c.help_in_start) put_help(l.start);
        const auto before = l.tree();
        const auto installed_before = tree_of(TB_TEST_SHARE);

        auto p = l.start_program(c.args, c.env, c.start_in_installed ? TB_TEST_SHARE : "");
        p->write(" ");
        ASSERT_TRUE(e2e::reach_menu(*p)) << p->screen_text() << p->stderr_output();
        // The reference card: a missing tb-spra.dat is made where the program keeps its files.
        p->write(tbt::xterm_key("kf2"));
        ASSERT_TRUE(p->wait_for([](const PtyProgram& q) { return !e2e::menu_shown(q); }, e2e::kWait))
            << p->screen_text();
        p->settle(300);
        const std::string first_line = e2e::record_utf8("tb-spra.dat", 1);
        ASSERT_FALSE(first_line.empty());
        EXPECT_EQ(e2e::has_text(*p, first_line), c.installed_text) << p->screen_text();

        const auto made = added(before, l.tree());
        EXPECT_EQ(made, c.made) << "made:" << joined(made);
        EXPECT_TRUE(added(l.tree(), before).empty()) << "a name went away";
        // Folders the program makes are the user's alone.
        for (const auto& n : made) {
            if (n.back() == '/') {
                EXPECT_EQ(fs::status(l.root + "/" + n).permissions() & fs::perms::all, fs::perms::owner_all) << n;
            }
        }
        EXPECT_EQ(tree_of(TB_TEST_SHARE), installed_before);
        EXPECT_EQ(p->stderr_output(), "");
    }
}

// ---- folders that cannot be used ----

struct Refusal {
    const char* name;
    std::vector<std::string> args;
    Env env;
    const char* sealed;                         // the folder that cannot be written, relative; "" for none
    std::function<void(const Layout&)> put_in;  // what lies there (in the sealed folder before it is sealed)
    const char* named;                          // the folder the message names
};

const Refusal kRefusals[] = {
    {"-d a folder that does not exist", {"-d", "@/missing"}, {}, "", nullptr, "@/missing"},
    {"-d a file",
     {"-d", "@/start/file"},
     {},
     "",
     [](const Layout& l) { faultt::write_bytes(l.start + "/file", "x"); },
     "@/start/file"},
    {"-d a folder that cannot be written", {"-d", "@/named"}, {}, "named", nullptr, "@/named"},
    {"TIMBRAL_DIR a folder that does not exist", {}, {{"TIMBRAL_DIR", "@/missing"}}, "", nullptr, "@/missing"},
    {"TIMBRAL_DIR a folder that cannot be written", {}, {{"TIMBRAL_DIR", "@/var"}}, "var", nullptr, "@/var"},
    {"a current folder with texts that cannot be written",
     {},
     {},
     "start",
     [](const Layout& l) { put_help(l.start); },
     "@/start"},
    {"a home that cannot hold the per-user folder", {}, {}, "home", nullptr, "@/home/.local/share/timbral"},
    {"an XDG_DATA_HOME that cannot hold it", {}, {{"XDG_DATA_HOME", "@/xdg"}}, "xdg", nullptr, "@/xdg/timbral"},
    {"a per-user folder that cannot be written",
     {},
     {},
     "home/.local/share/timbral",
     nullptr,
     "@/home/.local/share/timbral"},
    {"a per-user folder in the place of a file",
     {},
     {{"XDG_DATA_HOME", "@/xdg"}},
     "",
     [](const Layout& l) { faultt::write_bytes(l.xdg + "/timbral", "x"); },
     "@/xdg/timbral"},
};

// Told in one line before the screen is taken, with status 1, and nothing made.
void expect_refused(const Layout& l, PtyProgram& p, const std::set<std::string>& before, const std::string& named) {
    auto st = p.wait_exit(e2e::kWait);
    ASSERT_TRUE(st.has_value()) << "still running:\n" << p.screen_text();
    EXPECT_TRUE(st->exited && st->code == 1) << "exit " << st->code << ", signal " << st->signal;
    EXPECT_EQ(p.output(), "") << "the program wrote on the terminal";
    auto modes = p.modes();
    ASSERT_TRUE(modes.has_value());
    EXPECT_EQ(modes->c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
    EXPECT_TRUE(modes->c_iflag & IXON);
    const std::string err = p.stderr_output();
    EXPECT_EQ(err.rfind("timbral: ", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "not one line: " << err;
    const std::string real = fs::weakly_canonical(named).string();
    EXPECT_TRUE(err.find(named) != std::string::npos || err.find(real) != std::string::npos)
        << "does not name " << named << ": " << err;
    EXPECT_EQ(l.tree(), before);
}

TEST(FolderRefused, StatusOneAndNothingMade) {
    for (const Refusal& c : kRefusals) {
        SCOPED_TRACE(c.name);
        Layout l(c.name);
        std::unique_ptr<Sealed> sealed;
        if (*c.sealed) {
            fs::create_directories(l.root + "/" + c.sealed);
            sealed = std::make_unique<Sealed>(l.root + "/" + c.sealed);
        }
        if (c.put_in) c.put_in(l);
        if (sealed) {
            ASSERT_TRUE(sealed->seal());
        }
        const auto before = l.tree();
        auto p = l.start_program(c.args, c.env);
        expect_refused(l, *p, before, l.at(c.named));
    }
}

// The per-user folder and those above it are made one by one: when one of them
// cannot be made, those made before it go again.
TEST(FolderMadeHalfWay, IsTakenAwayAgain) {
    if (::geteuid() != 0) GTEST_SKIP() << "a file system with room for one folder needs root";
    Layout l("half-way");
    faultt::Tmpfs disk(l.xdg, 256, 2);  // its own root and one folder
    ASSERT_TRUE(disk.ok()) << disk.why();
    const auto before = l.tree();
    auto p = l.start_program({}, {{"XDG_DATA_HOME", "@/xdg/data"}});
    expect_refused(l, *p, before, l.xdg + "/data/timbral");
}

// ---- the per-user folder's texts and log ----

// The record file with its first record's text replaced.
std::string with_first_line(const std::string& file, const std::string& utf8) {
    std::string bytes = faultt::read_bytes(std::string(TB_BUILD_DIR) + "/" + file);
    std::string line = tbt::cp(utf8);
    line.resize(69, ' ');
    bytes.replace(0, 69, line);
    return bytes;
}

TEST(UserFolder, ReadsTheInstalledTextsAndPrefersTheUsersOwnCopy) {
    Layout l("own-copy");
    const std::string mine = l.home + "/.local/share/timbral";
    fs::create_directories(mine);
    faultt::write_bytes(mine + "/tb-spra.dat", with_first_line("tb-spra.dat", "МОЯ СПРАВКА"));
    const auto before = l.tree();

    auto p = l.start_program({}, {});
    p->write(" ");
    ASSERT_TRUE(e2e::reach_menu(*p)) << p->screen_text() << p->stderr_output();
    ASSERT_TRUE(e2e::play(*p, {{{e2e::cap("kf2")}, "МОЯ СПРАВКА"}}));
    p->write("\x1b");
    ASSERT_TRUE(p->wait_for(e2e::menu_shown, e2e::kWait)) << p->screen_text();
    // The menu's help, records 2 to 49, from the installed file.
    ASSERT_TRUE(e2e::play(*p, {{{e2e::cap("kf1")}, e2e::record_utf8("tb-help.dat", 2)}}));
    EXPECT_EQ(l.tree(), before) << "made:" << joined(added(before, l.tree()));
}

TEST(UserFolder, TheErrorLogIsWrittenThere) {
    Layout l("log-there");
    const std::string mine = l.home + "/.local/share/timbral";
    fs::create_directories(mine + "/tb-lect.dat");  // F3 fails on it
    auto p = l.start_program({}, {});
    p->write(" ");
    ASSERT_TRUE(e2e::reach_menu(*p)) << p->screen_text() << p->stderr_output();
    p->write(tbt::xterm_key("kf3"));
    auto st = p->wait_exit(e2e::kWait);
    ASSERT_TRUE(st.has_value()) << "still running:\n" << p->screen_text();
    EXPECT_TRUE(st->exited && st->code == 0);
    const std::string log = faultt::read_bytes(mine + "/tbrl-!!!.err");
    EXPECT_NE(log.find(tbt::cp("Ошибка N")), std::string::npos) << log;
    EXPECT_TRUE(faultt::names(l.start).empty()) << "the start folder got" << joined(faultt::names(l.start));
}

}  // namespace
