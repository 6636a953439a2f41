// Faults met by the built program in a real terminal: its folder removed under
// it, and a text file of binary garbage shown on the terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "console/cp866.h"
#include "e2e/session.h"
#include "faults/faults.h"

namespace fs = std::filesystem;

namespace {

using e2e::kWait;
using e2e::PtyProgram;

TEST(PtyFaults, TheFolderRemovedUnderTheRunningProgram) {
    if (!PtyProgram::has_screen()) GTEST_SKIP() << "built without libvterm: no terminal screen to read";
    faultt::Place p = faultt::place("faults-pty-folder-gone");
    faultt::copy_text_files(p.cwd);
    auto prog = e2e::start(p.cwd);
    ASSERT_TRUE(e2e::reach_menu(*prog)) << prog->screen_text();
    fs::remove_all(p.cwd);
    prog->write(e2e::bytes_of(e2e::cap("kf1")));
    auto st = prog->wait_exit(kWait);
    ASSERT_TRUE(st.has_value()) << "still running:\n" << prog->screen_text();
    // The help file cannot be created (76), nor can the log: the plain report.
    EXPECT_TRUE(st->exited);
    EXPECT_NE(st->code, 0);
    std::string err = prog->stderr_output();
    EXPECT_NE(err.find("76"), std::string::npos) << err;
    EXPECT_TRUE(e2e::restored(*prog));
    EXPECT_FALSE(e2e::has_text(*prog, "Возникла ошибка")) << "no logged-failure message without a log";
    EXPECT_TRUE(faultt::names(p.outer).empty()) << "something was written beside the removed folder";
}

TEST(PtyFaults, BinaryGarbageInTheLectureShowsAsGlyphsAndKeepsTheScreenWhole) {
    if (!PtyProgram::has_screen()) GTEST_SKIP() << "built without libvterm: no terminal screen to read";
    std::string dir = e2e::folder_with_texts("faults-pty-garbage");
    std::mt19937 rng(1987);
    std::string bytes(71 * 30, '\0');
    for (auto& ch : bytes) ch = static_cast<char>(rng() & 0xFF);
    faultt::write_bytes(dir + "/tb-lect.dat", bytes);

    auto prog = e2e::start(dir);
    ASSERT_TRUE(e2e::reach_menu(*prog)) << prog->screen_text();
    prog->write(e2e::bytes_of(e2e::cap("kf3")));
    ASSERT_TRUE(prog->wait_for([](const PtyProgram& q) { return q.cell(3, 4).text == "╔" && q.row_text(25).find("Esc") != std::string::npos; },
                               kWait))
        << prog->screen_text();
    prog->settle();
    // Each text byte in its cell as its CP866 glyph; the window's frame and the
    // rows around it where they were.
    for (int i = 1; i <= 18; ++i) {
        std::size_t off = static_cast<std::size_t>(i - 1) * 71;
        for (int k = 0; k < 69; ++k) {
            std::string glyph = tb::cp866_to_utf8(bytes.substr(off + static_cast<std::size_t>(k), 1));
            ASSERT_EQ(prog->cell(3 + i, 6 + k).text, glyph)
                << "line " << i << ", byte " << k << " (" << static_cast<int>(static_cast<unsigned char>(bytes[off + k]))
                << ")\n" << prog->screen_text();
        }
        EXPECT_EQ(prog->cell(3 + i, 4).text, "║") << "row " << 3 + i;
    }
    EXPECT_EQ(prog->cell(22, 4).text, "╚");
    EXPECT_NE(prog->row_text(1).find("Дата:"), std::string::npos) << "the screen scrolled";
    prog->write(e2e::bytes_of(e2e::esc()));
    ASSERT_TRUE(prog->wait_for(e2e::menu_shown, kWait)) << prog->screen_text();
    prog->write(e2e::bytes_of(e2e::cap("kf10")));
    auto st = e2e::finish(*prog);
    ASSERT_TRUE(st.has_value());
    EXPECT_EQ(st->code, 0);
}

}  // namespace
