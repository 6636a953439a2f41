// A long run of random keys through the whole program on the headless console:
// the program must answer every key and end only through its own exits.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "console/terminal/input.h"
#include "shell/shell.h"
#include "support/program.h"

namespace {

// A bracketed paste as a terminal sends it, of text, line breaks and control
// characters, decoded as the terminal backend decodes it. Nothing in it may
// come out as a key.
void random_paste(tb::HeadlessConsole& con, std::mt19937& rng) {
    static const std::string pieces[] = {
        "Иванов", "12",   "3,5",    " ",        "\r\n",   "\n", "\r", "\t", "\x1b", "\a", "\x03",
        "\x7f",   "\x08", "\x1b[B", "\x1b[21~", "\x1bOP", "ў",  "█",  "←",  "♪",    "中", std::string(1, '\0')};
    std::string bytes = "\x1b[200~";
    for (int n = 1 + static_cast<int>(rng() % 8); n > 0; --n) bytes += pieces[rng() % std::size(pieces)];
    bytes += "\x1b[201~";
    tb::InputDecoder d;
    d.feed(bytes);
    d.expire();
    while (auto e = d.next()) {
        ASSERT_NE(e->kind, tb::InputEvent::Key) << "a key came out of a paste";
        if (e->kind == tb::InputEvent::Text) con.key(e->key);
    }
    ASSERT_FALSE(d.in_paste());
}

// Keys as a user's hands produce them: mostly list movement, Enter and typing,
// now and then a function key or Esc.
void random_key(tb::HeadlessConsole& con, std::mt19937& rng) {
    static const unsigned char moves[] = {tb::scan::kUp,   tb::scan::kDown, tb::scan::kHome, tb::scan::kEnd,
                                          tb::scan::kPgUp, tb::scan::kPgDn, tb::scan::kLeft, tb::scan::kRight,
                                          tb::scan::kIns,  tb::scan::kDel};
    static const std::string typed = tbt::cp("0123456789.,- eE+abcИвановЖЁё!\"'");
    int r = static_cast<int>(rng() % 100);
    if (r < 30) {
        con.ext(moves[rng() % std::size(moves)]);
    } else if (r < 50) {
        con.enter();
    } else if (r < 78) {
        con.ch(static_cast<unsigned char>(typed[rng() % typed.size()]));
    } else if (r < 82) {
        con.ch(8);
    } else if (r < 92) {
        static const int fk[] = {1, 2, 3, 10, 10, 4, 9};
        con.fkey(fk[rng() % std::size(fk)]);
    } else if (r < 96) {
        con.esc();
    } else if (r < 98) {
        random_paste(con, rng);
    } else {
        con.ch(static_cast<unsigned char>(rng() % 256));
    }
}

TEST(Soak, HundredThousandRandomKeys) {
    std::string dir = tbt::temp_folder("soak");
    for (const char* f : {"tb-help.dat", "tb-spra.dat", "tb-lect.dat"}) {
        std::filesystem::path src = std::filesystem::path(TB_BUILD_DIR) / f;
        if (std::filesystem::exists(src)) std::filesystem::copy_file(src, std::filesystem::path(dir) / f);
    }
    std::mt19937 rng(20261222);
    constexpr long kKeys = 100000;
    long given = 0;
    int runs = 0;
    while (given < kKeys) {
        tb::HeadlessConsole con(dir);
        con.idle_limit = 10000;
        long batch = std::min(kKeys - given, 5000L);
        for (long i = 0; i < batch; ++i) random_key(con, rng);
        given += static_cast<long>(con.keys_left());  // a paste gives several keys
        auto r = tbt::run_program(con, dir);
        ++runs;
        SCOPED_TRACE("run " + std::to_string(runs));
        // Either the program left through its own exit with status 0, or it was
        // still answering keys when the script ran out.
        if (!r.script_ran_out) {
            EXPECT_EQ(r.status, 0);
            given -= static_cast<long>(con.keys_left());  // unused keys go to the next run
        }
        ASSERT_TRUE(r.log.empty()) << "a run-time error was logged:\n"
                                   << r.log.substr(r.log.size() > 400 ? r.log.size() - 400 : 0);
        ASSERT_TRUE(r.fatal_reports.empty());
    }
    EXPECT_GT(runs, 1);
}

}  // namespace
