// The command line: the options, the language of the answers, and the built
// program answering --help, --version and a wrong option without taking the
// terminal.
#include <gtest/gtest.h>
#include <termios.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "console/command_line.h"
#include "e2e/session.h"
#include "support/faults.h"
#include "support/program.h"
#include "support/pty.h"

namespace fs = std::filesystem;
using tbt::PtyProgram;

namespace {

tb::Env table_env(const std::map<std::string, std::string>& vars) {
    return [vars](const char* name) -> const char* {
        auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
}

TEST(CommandLine, LanguageOfTheAnswers) {
    struct Case {
        std::map<std::string, std::string> env;
        bool russian;
    };
    const Case cases[] = {
        {{}, false},
        {{{"LANG", "ru_RU.UTF-8"}}, true},
        {{{"LANG", "ru_RU.utf8"}}, true},
        {{{"LANG", "ru_UA.UTF-8"}}, true},
        {{{"LANG", "ru"}}, true},
        {{{"LANG", "ru_RU"}}, true},
        {{{"LANG", "ru_RU.UTF-8@latin"}}, true},
        {{{"LANG", "en_US.UTF-8"}}, false},
        {{{"LANG", "C.UTF-8"}}, false},
        {{{"LANG", "rue_UA.UTF-8"}}, false},  // Rusyn, not Russian
        // Russian text in another code set would show as noise.
        {{{"LANG", "ru_RU.KOI8-R"}}, false},
        {{{"LANG", "ru_RU.CP1251"}}, false},
        // The first one set decides: LC_ALL, then LC_MESSAGES, then LANG.
        {{{"LC_ALL", "C"}, {"LANG", "ru_RU.UTF-8"}}, false},
        {{{"LC_ALL", "ru_RU.UTF-8"}, {"LANG", "en_GB.UTF-8"}}, true},
        {{{"LC_ALL", "ru_RU.UTF-8"}, {"LC_MESSAGES", "C"}}, true},
        {{{"LC_MESSAGES", "ru_RU.UTF-8"}, {"LANG", "C"}}, true},
        {{{"LC_MESSAGES", "de_DE.UTF-8"}, {"LANG", "ru_RU.UTF-8"}}, false},
        // An empty variable is not set.
        {{{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "ru_RU.UTF-8"}}, true},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const auto& [k, v] : c.env) trace += k + "=" + v + " ";
        SCOPED_TRACE(trace);
        EXPECT_EQ(tb::russian_messages(table_env(c.env)), c.russian);
    }
}

TEST(CommandLine, Options) {
    struct Case {
        std::vector<std::string> args;
        bool run;
        int status;
        const char* folder;  // nullptr: none given
        const char* out;     // the answer's first line, "" for none
        const char* err;     // the message, "" for none
    };
    const Case cases[] = {
        {{}, true, 0, nullptr, "", ""},
        {{"-d", "/srv/t"}, true, 0, "/srv/t", "", ""},
        {{"-d/srv/t"}, true, 0, "/srv/t", "", ""},
        {{"--dir", "rel"}, true, 0, "rel", "", ""},
        {{"--dir=/srv/t"}, true, 0, "/srv/t", "", ""},
        {{"--di=/srv/t"}, true, 0, "/srv/t", "", ""},  // a long option's unique beginning
        {{"-d", "a", "-d", "b"}, true, 0, "b", "", ""},
        {{"--help"}, false, 0, nullptr, "Usage: timbral [-d DIR]", ""},
        {{"-h"}, false, 0, nullptr, "Usage: timbral [-d DIR]", ""},
        {{"-d", "x", "--help"}, false, 0, "x", "Usage: timbral [-d DIR]", ""},
        {{"--version"}, false, 0, nullptr, "timbral (TIMBRAL) 3.00", ""},
        {{"-V"}, false, 0, nullptr, "timbral (TIMBRAL) 3.00", ""},
        {{"--bogus"}, false, 2, nullptr, "", "timbral: unknown option '--bogus' (see timbral --help)\n"},
        {{"--bogus=1"}, false, 2, nullptr, "", "timbral: unknown option '--bogus=1' (see timbral --help)\n"},
        {{"-x"}, false, 2, nullptr, "", "timbral: unknown option '-x' (see timbral --help)\n"},
        {{"-Vx"}, false, 0, nullptr, "timbral (TIMBRAL) 3.00", ""},
        {{"-hx"}, false, 0, nullptr, "Usage: timbral [-d DIR]", ""},
        {{"-xV"}, false, 2, nullptr, "", "timbral: unknown option '-x' (see timbral --help)\n"},
        {{"--help=yes"}, false, 2, nullptr, "", "timbral: unknown option '--help=yes' (see timbral --help)\n"},
        {{"-d"}, false, 2, nullptr, "", "timbral: option -d needs a folder name (see timbral --help)\n"},
        {{"--dir"}, false, 2, nullptr, "", "timbral: option --dir needs a folder name (see timbral --help)\n"},
        {{"-d", ""}, false, 2, nullptr, "", "timbral: option -d needs a folder name (see timbral --help)\n"},
        {{"--dir="}, false, 2, nullptr, "", "timbral: option -d needs a folder name (see timbral --help)\n"},
        {{"extra"}, false, 2, nullptr, "", "timbral: unexpected argument 'extra' (see timbral --help)\n"},
        {{"-d", "x", "extra"}, false, 2, nullptr, "", "timbral: unexpected argument 'extra' (see timbral --help)\n"},
        // The options end at the first other word, and "--" ends them too.
        {{"extra", "--help"}, false, 2, nullptr, "", "timbral: unexpected argument 'extra' (see timbral --help)\n"},
        {{"--", "-d"}, false, 2, nullptr, "", "timbral: unexpected argument '-d' (see timbral --help)\n"},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const auto& a : c.args) trace += "[" + a + "] ";
        SCOPED_TRACE(trace);
        std::vector<std::string> words = {"timbral"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        const tb::CommandLine cl =
            tb::read_command_line(static_cast<int>(words.size()), argv.data(), false, "3.00", "/usr/share/timbral");
        EXPECT_EQ(cl.run, c.run);
        EXPECT_EQ(cl.status, c.status);
        EXPECT_EQ(cl.folder.has_value(), c.folder != nullptr);
        if (c.folder && cl.folder) {
            EXPECT_EQ(*cl.folder, c.folder);
        }
        EXPECT_EQ(cl.out.substr(0, cl.out.find('\n')), c.out);
        EXPECT_EQ(cl.err, c.err);
    }
}

TEST(CommandLine, RussianMessagesOfAWrongCommandLine) {
    char w0[] = "timbral", w1[] = "--bogus";
    char* argv[] = {w0, w1, nullptr};
    EXPECT_EQ(tb::read_command_line(2, argv, true, "3.00", "/x").err,
              "timbral: неизвестный параметр «--bogus» (см. timbral --help)\n");
    char w2[] = "-d";
    char* argv2[] = {w0, w2, nullptr};
    EXPECT_EQ(tb::read_command_line(2, argv2, true, "3.00", "/x").err,
              "timbral: параметру -d нужно имя папки (см. timbral --help)\n");
}

// ---- the built program ----

// What the program wrote on the terminal, with the terminal's CR LF as LF.
std::string printed(const PtyProgram& p) {
    std::string s = p.output();
    for (std::size_t i; (i = s.find("\r\n")) != std::string::npos;) s.replace(i, 2, "\n");
    return s;
}

struct Answer {
    const char* name;
    std::vector<std::string> args;
    const char* lang;
    int status;
    std::vector<std::string> out_has;  // lines the answer on standard output holds
    const char* err_has;               // what the one line on standard error holds, "" for none
};

const Answer kAnswers[] = {
    {"help in English",
     {"--help"},
     "en_GB.UTF-8",
     0,
     {"Usage: timbral [-d DIR]", "  -d, --dir=DIR   keep the program's files (texts, error log) in DIR",
      "created on first use, which reads the texts it has no copy of from", TB_INSTALLED_TEXTS ".",
      "More in the manual: man timbral"},
     ""},
    {"help in Russian",
     {"-h"},
     "ru_RU.UTF-8",
     0,
     {"Использование: timbral [-d ПАПКА]", "  -d, --dir=ПАПКА  хранить файлы программы (тексты, журнал ошибок) в ПАПКЕ",
      "Подробнее в руководстве: man timbral"},
     ""},
    {"version in English", {"--version"}, "C", 0, {"timbral (TIMBRAL) " TB_VERSION}, ""},
    {"version in Russian", {"-V"}, "ru_RU.UTF-8", 0, {"timbral (ТИМБРАЛ) " TB_VERSION}, ""},
    {"unknown option in English", {"--bogus"}, "C.UTF-8", 2, {}, "timbral: unknown option '--bogus'"},
    {"unknown option in Russian", {"--bogus"}, "ru_RU.UTF-8", 2, {}, "timbral: неизвестный параметр «--bogus»"},
    {"an argument too many", {"-d", "x", "y"}, "C", 2, {}, "timbral: unexpected argument 'y'"},
};

// The answer, and nothing else: no terminal mode changed, no folder made, in
// the start folder or in the home folder.
TEST(ProgramAnswers, OnItsOwnStreamWithoutTouchingTheTerminal) {
    for (const Answer& c : kAnswers) {
        SCOPED_TRACE(c.name);
        const std::string root = tbt::temp_folder(c.name);
        fs::create_directory(root + "/start");
        fs::create_directory(root + "/home");
        PtyProgram::Options o;
        o.args = c.args;
        o.cwd = root + "/start";
        o.folder_is_cwd = false;
        o.env = {{"HOME", root + "/home"}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", c.lang}};
        o.stderr_apart = true;
        PtyProgram p(o);
        auto st = p.wait_exit(e2e::kWait);
        ASSERT_TRUE(st.has_value()) << "still running:\n" << p.screen_text();
        EXPECT_TRUE(st->exited) << "signal " << st->signal;
        EXPECT_EQ(st->code, c.status);

        const std::string out = printed(p), err = p.stderr_output();
        EXPECT_EQ(out.find('\x1b'), std::string::npos) << "a terminal sequence in: " << out;
        for (const std::string& line : c.out_has) EXPECT_NE(out.find(line + "\n"), std::string::npos) << out;
        if (c.out_has.empty()) {
            EXPECT_EQ(out, "");
        }
        if (*c.err_has) {
            EXPECT_EQ(err.rfind(c.err_has, 0), 0u) << err;
            EXPECT_EQ(err.find('\n'), err.size() - 1) << "not one line: " << err;
        } else {
            EXPECT_EQ(err, "");
        }
        auto modes = p.modes();
        ASSERT_TRUE(modes.has_value());
        EXPECT_EQ(modes->c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
        EXPECT_TRUE(modes->c_iflag & IXON);
        EXPECT_TRUE(faultt::names(root + "/start").empty());
        EXPECT_TRUE(faultt::names(root + "/home").empty());
    }
}

}  // namespace
